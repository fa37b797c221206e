/*
 * Keeps one window on the desktop layer by setting window manager states and checking them against
 * a timer. mount() applies the states, records the host and window manager they were given to, and
 * starts the watchdog; each tick then detects a lost window, a changed window manager or a hidden
 * window. unmount() and the failure paths go through dropMount(), so the mounted flag, the
 * recorded ids and the watchdog change together. A second, single-shot timer ends the short
 * refusal of focus that follows a re-show.
 */
#include "desktoplayer.h"

#include "platform/windowmanager.h"

#include <QDebug>
#include <QWindow>

namespace desktopzorder {

namespace wm = platform::wm;

DesktopLayer::DesktopLayer(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_watchdog(new QTimer(this))
    , m_focusGuard(new QTimer(this))
{
    m_watchdog->setObjectName(QStringLiteral("watchdog"));
    m_watchdog->setInterval(kWatchdogMs);
    connect(m_watchdog, &QTimer::timeout, this, &DesktopLayer::watchdogTick);

    m_focusGuard->setObjectName(QStringLiteral("focusGuard"));
    m_focusGuard->setSingleShot(true);
    m_focusGuard->setInterval(kFocusGuardMs);
    connect(m_focusGuard, &QTimer::timeout, this, &DesktopLayer::releaseFocus);
}

DesktopLayer::~DesktopLayer()
{
    // This path still calls the hooks and emits mountedChanged(false), so what the hooks reach
    // must outlive this object.
    if (m_mounted)
        unmount();
    else
        m_watchdog->stop();
    // Needed for a layer that was dropped by a failed mount() while the focus guard was still
    // running; after unmount() it does nothing.
    releaseFocus();
}

QWindow *DesktopLayer::window() const
{
    return m_hooks.window ? m_hooks.window() : nullptr;
}

bool DesktopLayer::windowAlive(QWindow *window) const
{
    // A QWindow can outlive its native window, so the pointer alone proves nothing: the platform
    // handle and the window system are asked too.
    return window && window->handle() && wm::nativeWindowExists(window);
}

QRect DesktopLayer::currentGeometry() const
{
    if (m_hooks.geometry)
        return m_hooks.geometry();
    QWindow *w = window();
    return w ? w->geometry() : QRect();
}

// Qt re-sends its own above/below states whenever the window's flags change,
// so the stay-on-bottom hint is set too: a later flag change (click-through,
// focus) then keeps the window below instead of dropping it to the normal layer.
bool DesktopLayer::applyDesktopStates(QWindow *window)
{
    Qt::WindowFlags flags = window->flags();
    flags &= ~Qt::WindowStaysOnTopHint;
    flags |= Qt::WindowStaysOnBottomHint;
    if (flags != window->flags())
        window->setFlags(flags);

    // Each result is kept in its own variable so that all four states are requested even when an
    // early one is refused.
    const bool notAbove = wm::setAbove(window, false);
    const bool below = wm::setBelow(window, true);
    const bool sticky = wm::setOnAllDesktops(window, true);
    const bool skipped = wm::setSkipTaskbarAndPager(window, true);
    return notAbove && below && sticky && skipped;
}

void DesktopLayer::clearDesktopStates(QWindow *window)
{
    if (!window)
        return;
    // The Qt flag is cleared before the native check because it stays on the QWindow after its
    // native window is gone.
    if (window->flags() & Qt::WindowStaysOnBottomHint)
        window->setFlag(Qt::WindowStaysOnBottomHint, false);
    if (!windowAlive(window))
        return;
    wm::setBelow(window, false);
    wm::setOnAllDesktops(window, false);
    wm::setSkipTaskbarAndPager(window, false);
}

// Back to "not mounted" without touching the window (it failed or is gone).
void DesktopLayer::dropMount()
{
    m_mounted = false;
    m_host = 0;
    m_windowManager = 0;
    m_watchdog->stop();
}

bool DesktopLayer::mount()
{
    QWindow *w = window();
    // winId() creates the native window when there is none yet, which the windowAlive() check
    // further down relies on.
    if (!w || w->winId() == 0)
        return false;

    const quintptr host = wm::desktopHost();
    if (host == 0) {
        qWarning() << "desktop host not found, keep normal layer";
        // Only a repeated mount() has states to take back here; a window not yet mounted was not
        // touched.
        if (m_mounted)
            clearDesktopStates(w);
        dropMount();
        emit mountedChanged(false);
        return false;
    }
    if (!windowAlive(w))
        return false;

    const QRect rect = currentGeometry();
    if (!applyDesktopStates(w)) {
        qWarning() << "desktop layer states refused, keep normal layer";
        // Some of the states may have been accepted before one was refused, so all are taken back.
        clearDesktopStates(w);
        dropMount();
        emit mountedChanged(false);
        return false;
    }

    m_host = host;
    m_windowManager = wm::windowManagerId();
    // Set before ensureShown(), which does nothing while the layer is not mounted.
    m_mounted = true;
    if (m_hooks.restyle)
        m_hooks.restyle();
    if (m_hooks.update)
        m_hooks.update();
    ensureShown();
    m_watchdog->start();
    qInfo() << "desktop layer mounted at" << rect << "host" << host;
    emit mountedChanged(true);
    emit hostChanged(host);
    return true;
}

void DesktopLayer::unmount()
{
    if (!m_mounted) {
        m_watchdog->stop();
        return;
    }
    const QRect rect = currentGeometry();
    // Dropped first, so the watchdog is stopped and the hooks called below already see an
    // unmounted layer.
    dropMount();
    releaseFocus();
    clearDesktopStates(window());
    if (m_hooks.update)
        m_hooks.update();
    qInfo() << "desktop layer unmounted at" << rect;
    emit mountedChanged(false);
}

bool DesktopLayer::ensureShown()
{
    QWindow *w = window();
    if (!m_mounted || !windowAlive(w))
        return false;
    // A window the application itself wants hidden is left alone; only one hidden by the window
    // manager is shown again.
    const bool meantVisible = m_hooks.isVisible ? m_hooks.isVisible() : w->isVisible();
    if (!meantVisible || !wm::isHiddenByWindowManager(w))
        return true;

    // The window manager answers a re-show by activating the window; it must
    // not take the focus from whatever the user works in.
    holdFocus(w);
    wm::reshow(w);
    qInfo() << "desktop layer window re-shown (hidden by host or shell)";
    if (m_hooks.update)
        m_hooks.update();
    return true;
}

void DesktopLayer::holdFocus(QWindow *window)
{
    // The flag is taken only if the window accepted focus before; otherwise someone else set it,
    // and releaseFocus() must not clear it.
    if (!m_focusHeld && !(window->flags() & Qt::WindowDoesNotAcceptFocus)) {
        window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        m_focusHeld = true;
    }
    if (m_focusHeld)
        m_focusGuard->start();
}

void DesktopLayer::releaseFocus()
{
    m_focusGuard->stop();
    if (!m_focusHeld)
        return;
    m_focusHeld = false;
    if (QWindow *w = window())
        w->setFlag(Qt::WindowDoesNotAcceptFocus, false);
}

bool DesktopLayer::moveTo(const QPoint &topLeft)
{
    QWindow *w = window();
    if (!m_mounted || !windowAlive(w))
        return false;
    w->setPosition(topLeft);
    return true;
}

bool DesktopLayer::setGeometry(const QRect &rect)
{
    QWindow *w = window();
    if (!m_mounted || !windowAlive(w))
        return false;
    w->setGeometry(rect);
    if (m_hooks.update)
        m_hooks.update();
    return true;
}

bool DesktopLayer::resize(const QSize &size)
{
    QWindow *w = window();
    if (!m_mounted || !windowAlive(w))
        return false;
    w->resize(size);
    if (m_hooks.update)
        m_hooks.update();
    return true;
}

QRect DesktopLayer::mountedRect() const
{
    // Empty when not mounted, even though the window may well have a geometry.
    return m_mounted ? currentGeometry() : QRect();
}

void DesktopLayer::watchdogTick()
{
    if (!m_mounted) {
        m_watchdog->stop();
        return;
    }
    QWindow *w = window();
    // The window hook may return null here or a window without its native part; releaseFocus() and
    // clearDesktopStates() accept both.
    if (!windowAlive(w)) {
        qWarning() << "desktop layer window lost while mounted";
        dropMount();
        // The flags outlive the native window: a new one must not start below
        // or refusing focus unless it is mounted again.
        releaseFocus();
        clearDesktopStates(w);
        emit mountedChanged(false);
        emit hostLost();
        return;
    }

    const quintptr host = wm::desktopHost();
    if (host == 0)
        return;   // no window manager this moment (being replaced): try next tick

    const quintptr windowManager = wm::windowManagerId();
    if (host != m_host || windowManager != m_windowManager) {
        // Another window manager took over; it keeps no promise made to the last.
        qInfo() << "desktop host changed, re-attach window";
        if (!applyDesktopStates(w)) {
            qWarning() << "re-attach to desktop host failed";
            // The recorded ids stay as they were, so the next tick sees the difference again and
            // retries.
            return;
        }
        m_host = host;
        m_windowManager = windowManager;
        if (m_hooks.restyle)
            m_hooks.restyle();
        if (m_hooks.update)
            m_hooks.update();
        ensureShown();
        emit hostChanged(host);
        return;
    }
    // Same host and manager: all that can be wrong is that the window was hidden.
    ensureShown();
}

} // namespace desktopzorder
