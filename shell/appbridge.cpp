#include "appbridge.h"

#include "app/clock.h"
#include "app/settings.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "platform/terminationwatcher.h"
#include "state/statestore.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QtGlobal>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace {

const char kWebChannelScript[] = ":/qtwebchannel/qwebchannel.js";

QString readResourceText(const char *path)
{
    // The client script is a resource of the web channel library, which registers
    // it only once loaded: use one of its symbols so the link keeps the library.
    if (!QWebChannel::staticMetaObject.className())
        return {};
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "cannot read" << path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

double clampOpacity(double percent)
{
    return qBound(30.0, percent, 100.0);
}

} // namespace

AppBridge::AppBridge(QObject *parent)
    : AppBridge(Clock::system(), parent)
{
}

AppBridge::AppBridge(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_webChannelScript(readResourceText(kWebChannelScript))
{
}

AppBridge::~AppBridge()
{
    flushPendingState();
    logStateCounters("shutdown");
    m_terminationWatcher.reset();
    m_model.reset();
    m_store.reset();
}

void AppBridge::start()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app.ico")));

    const QString flagPath = softwareRenderFlagPath();
    m_softwareRenderActive = QFileInfo::exists(flagPath);
    if (m_softwareRenderActive)
        qInfo() << "software rendering fallback active (flag:" << flagPath << ")";

    m_store = std::make_unique<core::StateStore>(dataDir(), m_clock);
    connect(m_store.get(), &core::StateStore::written, this, [this] { logStateCounters("write"); });

    // An ordinary stop (service manager, terminal, logout) saves like a quit.
    m_terminationWatcher = std::make_unique<TerminationWatcher>();
    connect(m_terminationWatcher.get(), &TerminationWatcher::terminationRequested, this,
            [this](int signalNumber) {
                qInfo() << "termination signal received:" << signalNumber;
                quit();
            });
#if QT_CONFIG(sessionmanager)
    // The desktop session may end the process right after asking it to save.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
            qInfo() << "session ending: saving state";
            flushPendingState();
        });
    }
#endif

    const QByteArray bytes = m_store->load();
    m_stateText = QString::fromUtf8(bytes);
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    const bool usable = parsed.isObject();
    m_state = parsed.object();

    const core::WindowPreferences prefs = core::StateStore::probeWindowPreferences(bytes);
    if (prefs.pinnedFound)
        m_alwaysOnTop = prefs.pinned;
    if (prefs.opacityFound)
        m_overlayOpacity = clampOpacity(prefs.opacity);

    restoreNativeState(m_state);
    if (usable)
        storeState();   // the document now carries the registry's truth and fresh "_native"

    qInfo() << "state loaded:" << bytes.size() << "bytes from" << m_store->filePath()
            << "pinned:" << m_alwaysOnTop << "opacity:" << m_overlayOpacity;

    m_model = std::make_unique<OverlayController>(*this, m_clock,
                                                  appLanguage() == QLatin1String("en"));

    // An empty or unreadable document starts like a first run (the store keeps an
    // unreadable file aside before anything replaces it).
    if (!usable) {
        qInfo() << "first run: showing main window once for the welcome guide";
        QTimer::singleShot(0, this, &AppBridge::showMainWindow);
    }

    qInfo() << "shell started";
}

void AppBridge::showMainWindow()
{
    // The main window arrives with the page host; until then there is nothing to show.
}

void AppBridge::quit()
{
    qInfo() << "quit requested";
    m_shuttingDown = true;
    logStateCounters("quit");
    flushPendingState();
    QCoreApplication::quit();
}

void AppBridge::flushPendingState()
{
    if (m_store)
        m_store->flush();
}

void AppBridge::logStateCounters(const char *reason) const
{
    const int writes = m_store ? m_store->writeCount() : 0;
    qInfo().noquote() << QStringLiteral("state counters (%1): reports %2 broadcasts %3 writes %4 "
                                        "identical-skipped %5")
                             .arg(QLatin1String(reason))
                             .arg(m_reports)
                             .arg(m_broadcasts)
                             .arg(writes)
                             .arg(m_identicalSkipped);
}

QString AppBridge::stateText() const
{
    if (m_stateTextStale) {
        m_stateText = QString::fromUtf8(QJsonDocument(m_state).toJson(QJsonDocument::Compact));
        m_stateTextStale = false;
    }
    return m_stateText;
}

void AppBridge::restoreNativeState(const QJsonObject &document)
{
    m_autoStartRegistered = platform::autostartRegistered(appRegistryName());

    const QJsonObject win = document.value(QLatin1String("win")).toObject();
    const QString mode = win.value(QLatin1String("mode")).toString();
    if (mode == QLatin1String("expanded") || mode == QLatin1String("narrow")
        || mode == QLatin1String("capsule"))
        m_overlayMode = mode;
    if (win.value(QLatin1String("capsule")).isBool())
        m_capsuleEnabled = win.value(QLatin1String("capsule")).toBool();
    if (document.value(QLatin1String("trayIcon")).isBool())
        m_trayIconEnabled = document.value(QLatin1String("trayIcon")).toBool();

    const QJsonObject overlay = document.value(QLatin1String("_native"))
                                    .toObject()
                                    .value(QLatin1String("overlay"))
                                    .toObject();
    m_storedNativeOverlay = overlay;
    if (overlay.value(QLatin1String("capsule")).isBool())
        m_capsuleEnabled = overlay.value(QLatin1String("capsule")).toBool();

    QString dock = overlay.value(QLatin1String("dockMode")).toString();
    if (dock.isEmpty())
        dock = win.value(QLatin1String("dock")).toString();
    if (dock != QLatin1String("top") && dock != QLatin1String("desktop")
        && dock != QLatin1String("normal"))
        dock = m_alwaysOnTop ? QStringLiteral("top") : QStringLiteral("normal");
    m_dockMode = dock;
    m_alwaysOnTop = dock == QLatin1String("top");

    m_state.remove(QLatin1String("_native"));
    if (!m_state.isEmpty()) {
        m_state.insert(QLatin1String("autoStart"), m_autoStartRegistered);
        m_stateTextStale = true;
    }

    qInfo() << "native state: autoStart(registry)" << m_autoStartRegistered << "tray"
            << m_trayIconEnabled << "mode" << m_overlayMode << "capsule" << m_capsuleEnabled
            << "dock" << m_dockMode << "overlayPos" << "none";
}

QJsonObject AppBridge::buildNativeState() const
{
    // Positions and sizes come from the overlay window; until it exists, the
    // ones found at start are kept as they were.
    QJsonObject overlay = m_storedNativeOverlay;
    overlay.remove(QLatin1String("lastExpandedX"));
    overlay.remove(QLatin1String("lastExpandedY"));
    overlay.insert(QLatin1String("mode"), m_overlayMode);
    overlay.insert(QLatin1String("capsule"), m_capsuleEnabled);
    overlay.insert(QLatin1String("dockMode"), m_dockMode);
    return QJsonObject{{QLatin1String("overlay"), overlay}};
}

void AppBridge::normalize(QJsonObject &document) const
{
    const QJsonValue autoStart = document.value(QLatin1String("autoStart"));
    if (autoStart.isBool() && autoStart.toBool() != m_autoStartRegistered)
        document.insert(QLatin1String("autoStart"), m_autoStartRegistered);

    QJsonObject win = document.value(QLatin1String("win")).toObject();
    win.insert(QLatin1String("mode"), m_overlayMode);
    win.insert(QLatin1String("dock"), m_dockMode);
    win.insert(QLatin1String("capsule"), m_capsuleEnabled);
    win.insert(QLatin1String("opacity"), m_overlayOpacity);
    win.remove(QLatin1String("pinned"));
    document.insert(QLatin1String("win"), win);

    for (const char *key : {"dialog", "undo", "highlight", "capture", "auth", "reportFlash",
                            "pendingDelReport"})
        document.remove(QLatin1String(key));
}

void AppBridge::acceptFromCard(const QJsonObject &document)
{
    QJsonObject doc = document;
    doc.remove(QLatin1String("_native"));
    normalize(doc);
    if (doc == m_state)
        return;
    m_state = doc;
    m_stateTextStale = true;
    storeState();
}

QByteArray AppBridge::storedBytes() const
{
    QJsonObject doc = m_state;
    doc.insert(QLatin1String("_native"), buildNativeState());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

void AppBridge::storeState()
{
    // Made when the store writes: a burst of edits serialises the document once.
    if (m_store)
        m_store->saveDeferred([this] { return storedBytes(); });
}

void AppBridge::showTrayNotice(const QString &title, const QString &text)
{
    qInfo() << "tray notice:" << title << text;
}

double AppBridge::applyOverlayOpacity(double percent)
{
    m_overlayOpacity = clampOpacity(percent);
    return m_overlayOpacity;
}

void AppBridge::setCapsuleEnabled(bool enabled)
{
    if (m_capsuleEnabled == enabled)
        return;
    m_capsuleEnabled = enabled;
    acceptFromCard(m_state);
    if (m_model)
        m_model->load(m_state);
}

void AppBridge::setDockMode(const QString &mode)
{
    const QString dock = (mode == QLatin1String("desktop") || mode == QLatin1String("normal"))
        ? mode
        : QStringLiteral("top");
    if (m_dockMode == dock)
        return;
    m_dockMode = dock;
    m_alwaysOnTop = dock == QLatin1String("top");
    acceptFromCard(m_state);
    if (m_model)
        m_model->load(m_state);
}

// The overlay window's commands arrive with the window; until then the card's
// requests have nothing to act on.
void AppBridge::beginOverlayDrag() {}
void AppBridge::collapseOverlay() {}
void AppBridge::collapseOverlayToNarrow() {}
void AppBridge::expandOverlay() {}
void AppBridge::closeOverlay() {}
void AppBridge::openAuth() {}

void AppBridge::openMain() { showMainWindow(); }
void AppBridge::openSettings() { showMainWindow(); }
void AppBridge::quitApp() { quit(); }
