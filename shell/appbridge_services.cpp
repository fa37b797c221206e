// The controller's shell services: the tray icon and its notices, auto-start
// at sign-in and the page's switches for both, renderer crash recovery, and
// the start-up checks that keep a window from staying invisible.

#include "appbridge.h"

#include "app/renderrecovery.h"
#include "app/settings.h"
#include "app/traycontroller.h"
#include "mainsurface.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "startupchecks.h"
#include "webbridge.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

namespace {

constexpr int kAutoStartCheckTicks = 12;   // of the 400 ms snapshot timer: 4.8 s

} // namespace

// ---- Tray icon ----

void AppBridge::createTray()
{
    m_tray = std::make_unique<TrayController>();
    connect(m_tray.get(), &TrayController::showMainRequested, this, &AppBridge::showMainWindow);
    connect(m_tray.get(), &TrayController::showOverlayRequested, this, &AppBridge::showOverlay);
    connect(m_tray.get(), &TrayController::quitRequested, this, &AppBridge::quit);
    m_tray->showAtStart();
    if (!m_trayIconEnabled) {
        m_tray->setVisibleChecked(false);
        m_main->setCloseHidesToTray(false);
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

// The page's tray switch, seen in its snapshots: the native value wins at
// first, later changes are the user's and are applied.
void AppBridge::followPageTrayIcon(bool value)
{
    const PageSwitch::Step step =
        m_traySwitch.follow(value, m_trayIconEnabled, m_tray && stateHasLists());
    if (step == PageSwitch::Step::NativeWins)
        keepTrayValue();
    if (step != PageSwitch::Step::Apply)
        return;
    if (m_tray && m_tray->setVisibleChecked(value)) {
        m_trayIconEnabled = value;
        m_main->setCloseHidesToTray(value);
        setDocumentFlag(QStringLiteral("trayIcon"), value);
        qInfo() << "tray icon" << (value ? "shown" : "hidden");
        return;
    }
    if (m_tray)
        m_tray->setVisibleChecked(m_trayIconEnabled);
    qWarning() << "tray visibility change failed, keeping" << m_trayIconEnabled;
    keepTrayValue();
}

// The page's save may already have put its value into the document: the kept
// value goes back in before the page is sent it, or its switch would not
// return and the next start would follow the page.
void AppBridge::keepTrayValue()
{
    setDocumentFlag(QStringLiteral("trayIcon"), m_trayIconEnabled);
    pushStateToSurface(Surface::Main);
}

bool AppBridge::stateHasLists() const
{
    return !m_state.value(QLatin1String("lists")).toObject().isEmpty();
}

void AppBridge::setDocumentFlag(const QString &key, bool value)
{
    if (m_state.isEmpty())
        return;
    const QJsonValue current = m_state.value(key);
    if (current.isBool() && current.toBool() == value)
        return;
    m_state.insert(key, value);
    m_stateTextStale = true;
    saveNativeState();
    if (m_model)
        m_model->load(m_state);
}

// ---- Auto-start ----

bool AppBridge::setAutoStartRegistered(bool on)
{
    return platform::setAutostartRegistered(appRegistryName(), on, programFilePath(),
                                            appDisplayName());
}

void AppBridge::followPageAutoStart(bool value)
{
    const PageSwitch::Step step =
        m_autoStartSwitch.follow(value, m_autoStartRegistered, stateHasLists());
    if (step == PageSwitch::Step::NativeWins) {
        qInfo() << "auto-start page shows" << value << "registry" << m_autoStartRegistered
                << "-> align page";
        pushStateToSurface(Surface::Main);
    }
    if (step != PageSwitch::Step::Apply)
        return;
    if (setAutoStartRegistered(value)) {
        m_autoStartRegistered = value;
        setDocumentFlag(QStringLiteral("autoStart"), value);
        qInfo() << "auto-start applied:" << value << "value:"
                << platform::autostartExec(programFilePath());
        return;
    }
    qWarning() << "auto-start registry write failed, keeping" << m_autoStartRegistered;
    pushStateToSurface(Surface::Main);
}

void AppBridge::checkAutoStartExternalChange()
{
    const bool current = platform::autostartRegistered(appRegistryName());
    if (current == m_autoStartRegistered)
        return;
    qInfo() << "auto-start changed externally:" << current;
    m_autoStartRegistered = current;
    if (m_state.isEmpty())
        return;
    m_state.insert(QLatin1String("autoStart"), current);
    m_stateTextStale = true;
    saveNativeState();
    pushStateToSurface(Surface::Main);
}

void AppBridge::followPageSettings(const QJsonObject &snapshot)
{
    const QJsonValue tray = snapshot.value(QLatin1String("trayIcon"));
    if (tray.isBool())
        followPageTrayIcon(tray.toBool());
    const QJsonValue autoStart = snapshot.value(QLatin1String("autoStart"));
    if (autoStart.isBool())
        followPageAutoStart(autoStart.toBool());
}

bool AppBridge::autoStartCheckDue()
{
    return ++m_snapshotTicks % kAutoStartCheckTicks == 0;
}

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

std::unique_ptr<StartupChecks> AppBridge::makeStartupChecks()
{
    return std::make_unique<StartupChecks>(
        *m_card, *m_main, [this] { return m_shuttingDown; },
        [this](const QString &title, const QString &text) { showTrayNotice(title, text); });
}

void AppBridge::scheduleStartupChecks()
{
    m_startupChecks->schedule();
}
