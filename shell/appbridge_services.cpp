// The controller's shell services: the tray icon and its notices, auto-start
// at sign-in and the page's switches for both, renderer crash recovery, and
// the start-up checks that keep a window from staying invisible.

#include "appbridge.h"

#include "app/renderrecovery.h"
#include "app/settings.h"
#include "app/traycontroller.h"
#include "core/opacity.h"
#include "mainwindowview.h"
#include "shellswitches.h"
#include "webbridge.h"
#include "window/overlaywindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kVisibilityCheckMs = 5000;
constexpr int kSlowOverlayMs = 12000;
constexpr int kMinVisibleSide = 48;
constexpr double kMinVisibleOpacity = 0.29;

} // namespace

// ---- Tray icon ----

void AppBridge::createTray()
{
    m_tray = std::make_unique<TrayController>();
    connect(m_tray.get(), &TrayController::showMainRequested, this, &AppBridge::showMainWindow);
    connect(m_tray.get(), &TrayController::showOverlayRequested, this, &AppBridge::showOverlay);
    connect(m_tray.get(), &TrayController::quitRequested, this, &AppBridge::quit);
    m_tray->showAtStart();
    if (!trayIconEnabled()) {
        m_tray->setVisibleChecked(false);
        if (m_mainWindow)
            m_mainWindow->setCloseHidesToTray(false);
    } else if (!m_tray->isVisible()) {
        // Starting the program again still brings the main window back.
        qInfo() << "no notification area: the main window is reached by starting the program again";
    }
}

void AppBridge::showTrayNotice(const QString &title, const QString &text)
{
    if (m_tray)
        m_tray->showNotice(title, text);
    else
        qInfo() << "tray notice:" << title << text;
}

bool AppBridge::trayVisible() const
{
    return m_tray && m_tray->isVisible();
}

// ---- The page's tray and auto-start switches ----

void AppBridge::createSwitches()
{
    ShellSwitches::Tray tray;
    tray.present = [this] { return m_tray != nullptr; };
    tray.setVisible = [this](bool visible) { return m_tray && m_tray->setVisibleChecked(visible); };
    m_switches = std::make_unique<ShellSwitches>(*m_keeper, std::move(tray));
    connect(m_switches.get(), &ShellSwitches::trayIconChanged, this, [this](bool enabled) {
        if (m_mainWindow)
            m_mainWindow->setCloseHidesToTray(enabled);
    });
}

bool AppBridge::trayIconEnabled() const { return m_switches->trayIconEnabled(); }
bool AppBridge::autoStartRegistered() const { return m_switches->autoStartRegistered(); }
void AppBridge::followPageSettings(const QJsonObject &snapshot) { m_switches->followPage(snapshot); }
bool AppBridge::autoStartCheckDue() { return m_switches->autoStartCheckDue(); }
void AppBridge::checkAutoStartExternalChange() { m_switches->checkAutoStartExternalChange(); }

// ---- Renderer crashes ----

void AppBridge::createRenderRecovery()
{
    m_recovery = std::make_unique<RenderRecovery>(m_clock, m_softwareRenderActive,
                                                  softwareRenderFlagPath());
    m_recovery->setSilentStart(m_silentStart);
    m_recovery->setNoticesVisible([this] { return trayVisible(); });
    connect(m_recovery.get(), &RenderRecovery::noticeRequested, this, &AppBridge::showTrayNotice);
    connect(m_recovery.get(), &RenderRecovery::reloadRequested, this, [this](const QString &surface) {
        if (WebBridge *bridge = bridgeFor(surface))
            emit bridge->reloadRequested(bridge->surface());
    });
    connect(m_recovery.get(), &RenderRecovery::restartLaunched, this, [this] {
        // The replacement waits for this process to let go of the instance.
        m_shuttingDown = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

void AppBridge::onRenderCrash(const QString &surface, int status, int code)
{
    if (m_shuttingDown || !m_recovery)
        return;
    m_recovery->onRenderCrash(surface, status, code);
}

void AppBridge::reloadIfGivenUp(Surface surface)
{
    if (!m_recovery || !m_recovery->takeManualReload(surfaces::name(surface)))
        return;
    if (WebBridge *bridge = bridgeFor(surface))
        emit bridge->reloadRequested(bridge->surface());
}

// ---- Start-up checks ----

void AppBridge::scheduleStartupChecks()
{
    QTimer::singleShot(kVisibilityCheckMs, this, &AppBridge::startupVisibilityCheck);
    QTimer::singleShot(kSlowOverlayMs, this, &AppBridge::overlaySlowNotice);
    if (m_overlayWindow && m_overlayWindow->status() == QQuickView::Error)
        QTimer::singleShot(0, this, &AppBridge::qmlLoadFailedNotice);
}

void AppBridge::startupVisibilityCheck()
{
    OverlayWindow *w = m_overlayWindow.get();
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!w || !primary || m_shuttingDown)
        return;
    const bool revealed = m_overlayShow.revealed;
    const bool visible = w->isVisible();
    const double opacity = w->opacity();
    const QRect rect = w->windowRect();
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(rect);
        onScreen = onScreen || (shared.width() >= kMinVisibleSide && shared.height() >= kMinVisibleSide);
    }
    if (revealed && visible && onScreen && opacity >= kMinVisibleOpacity) {
        qInfo() << "startup visibility ok: overlay" << rect << "opacity" << opacity;
        return;
    }
    if (!m_overlayShow.ready) {
        qWarning() << "startup visibility check deferred: overlay page not ready";
        return;
    }

    const QSize size = geometry::cardSizeFor(m_window.form, m_window.expandedCardSize)
        + QSize(2 * geometry::kShadowMargin, 2 * geometry::kShadowMargin);
    const QPoint position = geometry::defaultOverlayCorner(primary->availableGeometry(), size);
    m_overlayShow.revealed = true;
    w->setInputTransparent(false);
    w->resizeTo(size);
    w->moveTo(position);
    w->setOpacity(opacity::clampPercent(m_overlayOpacity) / 100.0);
    w->show();
    w->raise();
    w->reassertZOrder();
    w->setDockMode(m_window.dockMode);
    m_window.anchor = {position, true};
    m_lastTopLeft = position;
    saveNativeState();
    qWarning() << "startup fallback applied: revealed" << revealed << "visible" << visible
               << "onScreen" << onScreen << "opacity" << opacity << "->" << w->windowRect()
               << "mode" << m_window.form << "dock" << m_window.dockMode;

    if (!w->isVisible() && m_mainWindow) {
        if (!m_mainShow.revealed)
            armFirstFrameReveal(Surface::Main);
        m_mainWindow->show();
        bringToFront(m_mainWindow.get());
        qWarning() << "startup fallback: overlay still hidden, main window forced visible";
    }
}

void AppBridge::overlaySlowNotice()
{
    if (m_overlayShow.ready || m_shuttingDown)
        return;
    qWarning() << "startup fallback: overlay page not ready in 12s, keeping main hidden";
    showTrayNotice(pickText(QStringLiteral("悬浮窗加载较慢"),
                            QStringLiteral("Floating window is slow to load")),
                   pickText(QStringLiteral("可稍候，或从托盘「显示悬浮窗」重试。"),
                            QStringLiteral("Wait a moment, or use \"Show floating window\" from "
                                           "the tray to retry.")));
}

void AppBridge::qmlLoadFailedNotice()
{
    showTrayNotice(pickText(QStringLiteral("界面加载失败"), QStringLiteral("Interface failed to load")),
                   pickText(QStringLiteral("页面资源缺失或损坏，请重新安装应用；详细原因见 todo.log。"),
                            QStringLiteral("Page resources are missing or damaged. Reinstall the "
                                           "app; see todo.log for details.")));
}
