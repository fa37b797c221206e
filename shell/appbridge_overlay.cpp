// The controller's side of the floating card's window: the card surface it
// owns, and what it asks of the rest of the program.

#include "appbridge.h"

#include "cardsurface.h"
#include "mainsurface.h"
#include "model/overlaycontroller.h"
#include "pagescripts.h"
#include "platform/windowmanager.h"
#include "webbridge.h"
#include "window/overlaywindow.h"

#include <QTimer>

std::unique_ptr<CardSurface> AppBridge::makeCardSurface()
{
    auto card = std::make_unique<CardSurface>(CardSurface::Hooks{
        [this] { return m_overlayOpacity; },
        [this] { return m_shuttingDown; },
        [this] { saveNativeState(); },
        [this](const QString &form) { saveOverlayMode(form); },
    });
    CardSurface *c = card.get();
    connect(c, &CardSurface::formChanged, this, &AppBridge::overlayModeChanged);
    connect(c, &CardSurface::cardSizeChanged, this, &AppBridge::overlayCardSizeChanged);
    // Made during the reveal delay, the main window's web engine held the
    // reveal up by about 100 ms: the rest of the start follows the card.
    connect(c, &CardSurface::revealed, this,
            [this] { QTimer::singleShot(0, this, &AppBridge::finishSurfaces); });
    connect(c, &CardSurface::sceneFailed, this, &AppBridge::showMainWindow);
    connect(c, &CardSurface::placedAgain, this, [this] {
        if (m_overlayBridge)
            emit m_overlayBridge->reloadRequested(m_overlayBridge->surface());
    });
    connect(c, &CardSurface::displayChanged, this, [this] { m_main->clampToScreens(); });
    return card;
}

const geometry::WindowMemory &AppBridge::windowMemory() const
{
    return m_card->memory();
}

OverlayWindow *AppBridge::overlayWindow() const
{
    return m_card->window();
}

void AppBridge::createOverlaySurface()
{
    m_card->create(m_overlayScene,
                   {{QStringLiteral("appBridge"), QVariant::fromValue<QObject *>(this)},
                    {QStringLiteral("webBridge"), QVariant::fromValue<QObject *>(m_overlayBridge.get())},
                    {QStringLiteral("overlay"), QVariant::fromValue<QObject *>(m_model.get())}},
                   compositing());
    // An overlay page tells a native drag's release from a click by this mark.
    const auto markNativeDrag = [this] {
        if (m_overlayBridge)
            m_overlayBridge->runScript(QString::fromLatin1(pagescripts::kNativeDragMarker));
    };
    OverlayWindow *w = m_card->window();
    connect(w, &OverlayWindow::nativeDragStarted, this, markNativeDrag);
    connect(w, &OverlayWindow::nativeDragMoved, this, markNativeDrag);
}

void AppBridge::showOverlay()
{
    if (!m_card->window())
        return;
    reloadIfGivenUp(Surface::Overlay);
    m_card->show();
}

void AppBridge::hideOverlay()
{
    m_card->hide();
}

void AppBridge::requestOverlayMode(Surface surface, const QString &form)
{
    if (surface == Surface::Overlay)
        m_card->requestForm(form);
}

void AppBridge::watchDisplayChanges()
{
    m_card->watchDisplayChanges();
}

bool AppBridge::compositing() const
{
    return !m_compositor || m_compositor->isRunning();
}

// Without a compositing manager the windows' see-through margins would show
// black: both windows follow it, in place (the card does not move).
void AppBridge::followCompositor(bool running)
{
    qInfo() << "compositing manager running:" << running;
    m_card->setCompositing(running);
    m_main->setCompositing(running);
}
