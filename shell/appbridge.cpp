#include "appbridge.h"

#include "app/clock.h"
#include "app/settings.h"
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

    const core::WindowPreferences prefs = core::StateStore::probeWindowPreferences(bytes);
    if (prefs.pinnedFound)
        m_alwaysOnTop = prefs.pinned;
    if (prefs.opacityFound)
        m_overlayOpacity = clampOpacity(prefs.opacity);

    qInfo() << "state loaded:" << bytes.size() << "bytes from" << m_store->filePath()
            << "pinned:" << m_alwaysOnTop << "opacity:" << m_overlayOpacity;

    // An empty or unreadable document starts like a first run (the store keeps an
    // unreadable file aside before anything replaces it).
    if (!QJsonDocument::fromJson(bytes).isObject()) {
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
