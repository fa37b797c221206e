// The controller's shell services: the tray icon and its notices, auto-start
// at sign-in and the page's switches for both, renderer crash recovery, and
// the start-up checks that keep a window from staying invisible.

#include "appbridge.h"

#include "app/renderrecovery.h"
#include "app/settings.h"
#include "app/traycontroller.h"
#include "mainsurface.h"
#include "pagepush.h"
#include "shellswitches.h"
#include "startupchecks.h"
#include "webbridge.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

// ---- Tray icon ----

void AppBridge::createTray()
{
    // finishSurfaces can be reached from the card's reveal and again from the fallback timer; its
    // null test on m_tray keeps these signals from being connected twice.
    m_tray = std::make_unique<TrayController>();
    connect(m_tray.get(), &TrayController::showMainRequested, this, &AppBridge::showMainWindow);
    connect(m_tray.get(), &TrayController::showOverlayRequested, this, &AppBridge::showOverlay);
    connect(m_tray.get(), &TrayController::quitRequested, this, &AppBridge::quit);
    connect(m_tray.get(), &TrayController::settingsRequested, this, &AppBridge::openSettings);
    m_tray->showAtStart();
    // The saved switch is applied after the icon's start. With the icon switched off, closing the
    // main window must not hide it to the tray, where nothing would be left to bring it back.
    if (!trayIconEnabled()) {
        m_tray->setVisibleChecked(false);
        m_main->setCloseHidesToTray(false);
    } else if (!m_tray->isVisible()) {
        // Starting the program again still brings the main window back.
        qInfo() << "no notification area: the main window is reached by starting the program again";
    }
}

void AppBridge::showTrayNotice(const QString &title, const QString &text)
{
    // Before createTray has run, the notice goes to the log instead of being lost.
    if (m_tray)
        m_tray->showNotice(title, text);
    else
        qInfo() << "tray notice:" << title << text;
}

bool AppBridge::trayVisible() const
{
    // False while there is no tray yet, as well as while its icon is hidden.
    return m_tray && m_tray->isVisible();
}

// ---- The page's tray and auto-start switches ----

void AppBridge::createSwitches()
{
    // The switches get callbacks instead of the tray: each call tests m_tray at that moment, so it
    // does not matter which of the two is made first. Without a tray, setVisible reports false.
    ShellSwitches::Tray tray;
    tray.present = [this] { return m_tray != nullptr; };
    tray.setVisible = [this](bool visible) { return m_tray && m_tray->setVisibleChecked(visible); };
    m_switches = std::make_unique<ShellSwitches>(*m_keeper, std::move(tray));
    connect(m_switches.get(), &ShellSwitches::trayIconChanged, this,
            [this](bool enabled) { m_main->setCloseHidesToTray(enabled); });
}

// These forwards use m_switches without a test, so createSwitches must have run before createTray
// or createMainSurface, which both ask trayIconEnabled.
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
    // A callback and not a value, because the tray can be made or hidden after this point.
    m_recovery->setNoticesVisible([this] { return trayVisible(); });
    connect(m_recovery.get(), &RenderRecovery::noticeRequested, this, &AppBridge::showTrayNotice);
    // A name that belongs to neither surface gives a null bridge, and the request is dropped.
    connect(m_recovery.get(), &RenderRecovery::reloadRequested, this, [this](const QString &surface) {
        if (WebBridge *bridge = bridgeFor(surface))
            emit bridge->reloadRequested(bridge->surface());
    });
    connect(m_recovery.get(), &RenderRecovery::restartLaunched, this, [this] {
        // The replacement waits for this process to let go of the instance.
        m_shuttingDown = true;
        // Queued, so that the RenderRecovery code that sent the signal returns first. The flag set
        // above already stops finishSurfaces, ensureMainSurface and onRenderCrash in the meantime.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

void AppBridge::onRenderCrash(const QString &surface, int status, int code)
{
    // During a quit, the end of a renderer must not lead to a reload or a restart.
    if (m_shuttingDown || !m_recovery)
        return;
    if (surfaces::fromName(surface) == Surface::Main) {
        m_main->pageEnded();
        m_mainPush->cancel();   // the reloaded page starts on the latest document
    }
    m_recovery->onRenderCrash(surface, status, code);
}

void AppBridge::reloadIfGivenUp(Surface surface)
{
    // showOverlay and showMainWindow ask this as they open their window, so opening it is what
    // gives a page that recovery had given up on another load.
    if (!m_recovery || !m_recovery->takeManualReload(surfaces::name(surface)))
        return;
    if (WebBridge *bridge = bridgeFor(surface))
        emit bridge->reloadRequested(bridge->surface());
}

// ---- Start-up checks ----

std::unique_ptr<StartupChecks> AppBridge::makeStartupChecks()
{
    // The card is dereferenced here, so m_card must be made before the checks.
    return std::make_unique<StartupChecks>(
        *m_card, [this] { showMainWindow(); }, [this] { return m_shuttingDown; },
        [this](const QString &title, const QString &text) { showTrayNotice(title, text); });
}

void AppBridge::scheduleStartupChecks()
{
    m_startupChecks->schedule();
}
