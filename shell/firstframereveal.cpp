/*
 * Two reports, a swapped frame and readiness, may come in either order and meet in maybeReveal(),
 * which starts the delay that ends in reveal(). show() arms the watch and its timeout once;
 * rewind() clears it all for another window.
 */
#include "firstframereveal.h"

#include <QQuickWindow>

FirstFrameReveal::FirstFrameReveal(Surface surface, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_surface(surface)
    , m_hooks(std::move(hooks))
    , m_revealTimer(this)
    , m_timeoutTimer(this)
{
    m_revealTimer.setObjectName(QStringLiteral("revealTimer"));
    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(kRevealDelayMs);
    connect(&m_revealTimer, &QTimer::timeout, this, [this] {
        if (!m_hooks.stopped())
            reveal();
    });
    m_timeoutTimer.setObjectName(QStringLiteral("firstFrameTimeout"));
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer.setInterval(kTimeoutMs);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &FirstFrameReveal::onTimeout);
}

void FirstFrameReveal::show(QQuickWindow &window)
{
    if (m_revealed) {
        window.show();
        return;
    }
    window.setOpacity(0);
    window.show();
    m_hooks.passInput(true);
    arm(window);
}

void FirstFrameReveal::arm(QQuickWindow &window)
{
    if (m_armed)
        return;
    m_armed = true;
    m_window = &window;
    // With a threaded render loop the signal comes from the render thread; the automatic
    // connection queues it to this object's thread.
    m_frames = connect(&window, &QQuickWindow::frameSwapped, this, &FirstFrameReveal::frameSwapped);
    m_timeoutTimer.start();
    qInfo() << "first-frame reveal armed:" << surfaces::name(m_surface);
}

void FirstFrameReveal::frameSwapped()
{
    if (m_frameSwapped)
        return;
    m_frameSwapped = true;
    maybeReveal();
}

void FirstFrameReveal::setReady()
{
    m_ready = true;
    maybeReveal();
}

void FirstFrameReveal::maybeReveal()
{
    // A report repeated during the delay must not restart it.
    if (!m_revealed && m_frameSwapped && m_ready && !m_revealTimer.isActive())
        m_revealTimer.start();
}

void FirstFrameReveal::onTimeout()
{
    if (m_revealed || m_hooks.stopped())
        return;
    // Readiness is not asked for here: a frame at 3950 ms starts a delay due at 4070, yet the
    // window is revealed at 4000 and the later timer finds m_revealed set.
    if (m_frameSwapped)
        reveal();
    else
        qWarning() << "first-frame timeout without any swapped frame:" << surfaces::name(m_surface);
}

void FirstFrameReveal::reveal()
{
    if (!m_window || m_revealed)
        return;
    stopWatching();
    m_hooks.passInput(false);
    emit revealed();
}

void FirstFrameReveal::forceReveal()
{
    stopWatching();
    m_hooks.passInput(false);
}

void FirstFrameReveal::stopWatching()
{
    // Set before revealed() is emitted, so a show() called from its slot shows the window plainly.
    m_revealed = true;
    disconnect(m_frames);
}

void FirstFrameReveal::rewind()
{
    // A timer left running from the old window could reveal the next one too early.
    m_revealTimer.stop();
    m_timeoutTimer.stop();
    disconnect(m_frames);
    m_window = nullptr;
    m_armed = m_frameSwapped = m_ready = m_revealed = false;
}
