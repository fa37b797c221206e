#include "appbridge.h"

#include "account/authcore.h"
#include "app/logfile.h"
#include "app/renderrecovery.h"
#include "app/settings.h"
#include "app/traycontroller.h"
#include "burstmemory.h"
#include "cardsurface.h"
#include "core/clock.h"
#include "core/opacity.h"
#include "model/documentrules.h"
#include "mainsurface.h"
#include "pagepush.h"
#include "model/overlaycontroller.h"
#include "shellswitches.h"
#include "startupchecks.h"
#include "webbridge.h"
#include "window/fontwarmup.h"
#include "platform/freedmemory.h"
#include "platform/terminationwatcher.h"
#include "platform/windowmanager.h"
#include "state/statestore.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTimer>
#include <QWebChannel>
#include <QtGlobal>

#include <cstdio>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace {

const char kWebChannelScript[] = ":/qtwebchannel/qwebchannel.js";
const char kPageDocument[] = "qrc:/web/index.html";
constexpr int kSnapshotIntervalMs = 400;

QString readResourceText(const char *path)
{
    // The client script is a resource of the web channel library, which registers
    // it only once loaded: use one of its symbols so the link keeps the library.
    if (!QWebChannel::staticMetaObject.className())
        return {};
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot read" << QLatin1String(path);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

AppBridge::AppBridge(QObject *parent)
    : AppBridge(Clock::system(), parent)
{
}

AppBridge::AppBridge(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_card(makeCardSurface())
    , m_main(makeMainSurface())
    , m_startupChecks(makeStartupChecks())
    , m_pageDocument(QString::fromLatin1(kPageDocument))
    , m_currentPage(QStringLiteral("list"))
    , m_webChannelScript(readResourceText(kWebChannelScript))
{
    createKeeper();
    createSwitches();
}

AppBridge::~AppBridge()
{
    flushPendingState();
    if (m_auth)
        m_auth->shutdown();   // its timers and requests end before anything goes
    m_keeper->logCounters("shutdown");
    m_mainPush.reset();   // first: its sending asks the main surface and the keeper
    m_tray.reset();
    m_snapshotTimer.reset();
    m_recovery.reset();
    m_terminationWatcher.reset();
    m_startupChecks.reset();
    m_main.reset();
    m_card.reset();
    m_compositor.reset();
    m_auth.reset();
    m_mainBridge.reset();
    m_overlayBridge.reset();
    m_model.reset();
    m_store.reset();
}

void AppBridge::start()
{
    std::unique_ptr<FontWarmUp> fontWarmUp;
    if (m_surfacesEnabled)
        fontWarmUp = std::make_unique<FontWarmUp>();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app.ico")));

    const QString flagPath = softwareRenderFlagPath();
    m_softwareRenderActive = QFileInfo::exists(flagPath);
    if (m_softwareRenderActive)
        qInfo() << "software rendering fallback active (flag:" << flagPath << ")";
    createRenderRecovery();

    m_store = std::make_unique<core::StateStore>(dataDir(), m_clock);
    m_keeper->setStore(m_store.get());
    connect(m_store.get(), &core::StateStore::writeFailed, this, &AppBridge::followWriteFailure);
    connect(m_store.get(), &core::StateStore::writeRecovered, this, &AppBridge::followWriteFailure);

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

    const core::LoadResult loaded = m_store->load();
    m_storeNotice = storeNoticeFor(loaded);
    const QByteArray &bytes = loaded.bytes;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
    const bool usable = parsed.isObject();
    // Tasks the card cannot read would be gone with the first write: the
    // file is kept as it is first.
    if (loaded.mended)
        m_storeNotice = partlyUnreadableNotice(loaded.keptPath, m_store->writePath());
    else if (usable && docrules::hasUnreadableTasks(parsed.object()))
        m_storeNotice = partlyUnreadableNotice(m_store->keepCopyAside(bytes), m_store->writePath());

    const core::WindowPreferences prefs = core::StateStore::probeWindowPreferences(bytes);
    if (prefs.pinnedFound)
        m_alwaysOnTop = prefs.pinned;
    if (prefs.opacityFound)
        m_overlayOpacity = opacity::clampPercent(prefs.opacity);

    restoreNativeState(parsed.object());
    m_keeper->load(parsed, bytes);

    qInfo() << "state loaded:" << bytes.size() << "bytes from" << m_store->filePath()
            << "pinned:" << m_alwaysOnTop << "opacity:" << m_overlayOpacity;

    createBridges();

    m_model = std::make_unique<OverlayController>(*this, this, m_clock,
                                                  appLanguage() == QLatin1String("en"));

    if (m_surfacesEnabled) {
        m_compositor = std::make_unique<platform::wm::CompositorWatch>();
        connect(m_compositor.get(), &platform::wm::CompositorWatch::runningChanged, this,
                &AppBridge::followCompositor);
        createSurfaces();
        // Behind the card's window: the account core's first question to the
        // Secret Service costs its first frame nothing.
        QTimer::singleShot(0, this, &AppBridge::createAuth);
        scheduleStartupChecks();
        watchDisplayChanges();
    } else {
        createAuth();
    }

    m_snapshotTimer = std::make_unique<QTimer>();
    m_snapshotTimer->setInterval(kSnapshotIntervalMs);
    connect(m_snapshotTimer.get(), &QTimer::timeout, this, &AppBridge::snapshotTick);
    m_snapshotTimer->start();

    // An empty or unusable document starts like a first run (the store has kept
    // an unreadable file aside, or left one it must not touch); the main window
    // then tells why instead of only welcoming.
    if (!usable) {
        qInfo() << "first run: showing main window once for the welcome guide";
        m_welcomePending = true;   // once the card is on screen
    }

    qInfo() << "shell started";
}

void AppBridge::quit()
{
    qInfo() << "quit requested";
    m_shuttingDown = true;
    if (m_recovery)
        m_recovery->setShuttingDown();
    saveNativeState();
    m_keeper->logCounters("quit");
    flushPendingState();
    if (m_auth)
        m_auth->shutdown();
    if (m_tray)
        m_tray->hide();
    QCoreApplication::quit();
}

void AppBridge::flushPendingState()
{
    if (m_store)
        m_store->flush();
}

// Until a write succeeds the user sees why none does, on the card and the
// main page, and hears of it once from the tray. The log may sit on the disk
// that refuses the writes: standard error hears of it too.
void AppBridge::followWriteFailure()
{
    const bool wasFailing = !m_saveNotice.isEmpty();
    m_saveNotice = saveFailureNotice(m_store->failure(), m_store->writePath());
    emit saveNoticeChanged();
    if (m_mainBridge && pageReady(Surface::Main))
        m_mainBridge->applyNotice(m_saveNotice.pageJson());
    else if (!m_saveNotice.isEmpty() && m_tray)
        ensureMainSurface();   // the page takes the notice once it has loaded
    if (!m_saveNotice.isEmpty() && !wasFailing)
        showTrayNotice(m_saveNotice.title, m_saveNotice.trayText());
    if (logfile::installed()) {
        const QString line = m_saveNotice.isEmpty()
            ? QStringLiteral("state store: saving again after failure")
            : QStringLiteral("state store: changes are not being saved: ") + m_store->failure();
        std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    }
}

// ---- The document ----

void AppBridge::createKeeper()
{
    DocumentKeeper::NativeSide native;
    native.autoStartRegistered = [this] { return autoStartRegistered(); };
    native.window = [this] {
        const geometry::WindowMemory &memory = windowMemory();
        return DocumentKeeper::WindowFacts{memory.form, memory.dockMode, memory.capsuleEnabled,
                                           overlayOpacity()};
    };
    native.nativeState = [this] { return buildNativeState(); };
    m_keeper = std::make_unique<DocumentKeeper>(std::move(native));
    connect(m_keeper.get(), &DocumentKeeper::changed, this, &AppBridge::followDocument);
    connect(m_keeper.get(), &DocumentKeeper::pageOwed, this, &AppBridge::pushStateToSurface);
    // The trim walks the whole heap: a worker does it.
    m_burstMemory = std::make_unique<BurstMemory>(
        [] { QThreadPool::globalInstance()->start(&platform::returnFreedMemory); });
}

// The keeper has stored the change; the card's model and the pages follow it
// here, and only here.
void AppBridge::followDocument(DocumentKeeper::Origin origin)
{
    m_burstMemory->noteChange();
    if (m_model && DocumentKeeper::reloadsModel(origin))
        m_model->load(m_keeper->document());
    for (const Surface page : {Surface::Overlay, Surface::Main})
        if (DocumentKeeper::reachesPage(origin, page))
            pushStateToSurface(page);
}

void AppBridge::restoreNativeState(const QJsonObject &document)
{
    m_switches->restore(document);
    m_card->restore(geometry::restoreNativeState(document, m_alwaysOnTop));
    const geometry::WindowMemory &window = windowMemory();
    m_alwaysOnTop = window.dockMode == QLatin1String(geometry::kDockTop);

    auto log = qInfo();
    log << "native state: autoStart(registry)" << autoStartRegistered() << "tray"
        << trayIconEnabled() << "mode" << window.form << "capsule" << window.capsuleEnabled
        << "dock" << window.dockMode << "overlayPos";
    if (window.saved.known)
        log << window.saved.point;
    else
        log << "none";
}

QJsonObject AppBridge::buildNativeState() const
{
    return m_card->nativeState();
}

void AppBridge::acceptFromCard(const QJsonObject &document)
{
    m_keeper->acceptFromCard(document);
}

void AppBridge::acceptFromPage(Surface surface, const QString &json)
{
    m_keeper->acceptFromPage(surface, json);
    // The held document keeps the native switch values (auto-start, tray
    // icon) until the page's snapshot applies its own; a push made before that
    // would turn the page's switch back. Asked for now, the snapshot runs in
    // the page ahead of any push made after the save.
    if (surface == Surface::Main)
        askMainSnapshot();
}

// The card is the native scene: only the main page takes documents. A page
// not ready yet gets the document when it loads.
void AppBridge::pushStateToSurface(Surface surface)
{
    if (surface == Surface::Main && m_mainPush && pageReady(surface))
        m_mainPush->schedule();
}

void AppBridge::windowSettingsChanged()
{
    m_keeper->followWindowSettings();
}

// The card's places and size go into "_native"; the document itself is unchanged.
void AppBridge::saveNativeState()
{
    if (!m_store || !m_keeper->hasDocument())
        return;
    m_card->recordFormPosition();
    m_keeper->store();
}

void AppBridge::saveOverlayMode(const QString &form)
{
    saveNativeState();
    m_keeper->setForm(form);
}

void AppBridge::setOverlayOpacity(double percent)
{
    const double a = opacity::clampPercent(percent);
    if (qFuzzyCompare(a, m_overlayOpacity))
        return;
    m_overlayOpacity = a;
    m_card->applyOpacity(a);
    for (WebBridge *bridge : {m_overlayBridge.get(), m_mainBridge.get()})
        if (bridge)
            bridge->applyOpacity(a);
    emit overlayOpacityChanged();
}

double AppBridge::applyOverlayOpacity(double percent)
{
    setOverlayOpacity(percent);
    return m_overlayOpacity;
}

void AppBridge::setAlwaysOnTop(bool onTop)
{
    setDockMode(QString::fromLatin1(onTop ? geometry::kDockTop : geometry::kDockNormal));
}

void AppBridge::setCapsuleEnabled(bool enabled)
{
    if (m_card->setCapsuleEnabled(enabled))
        windowSettingsChanged();
}

void AppBridge::setDockMode(const QString &mode)
{
    const bool changed = m_card->setDockMode(mode);
    const QString dock = dockMode();
    m_alwaysOnTop = dock == QLatin1String(geometry::kDockTop);
    if (!changed)
        return;
    windowSettingsChanged();
    for (WebBridge *bridge : {m_overlayBridge.get(), m_mainBridge.get()})
        if (bridge)
            bridge->applyDockMode(dock);
    emit alwaysOnTopChanged();
    emit dockModeChanged();
    qInfo() << "dock mode applied:" << dock;
}

// The overlay window's commands arrive with the window; until then the card's
// requests have nothing to act on.
void AppBridge::beginOverlayDrag() { beginWindowDrag(Surface::Overlay); }
void AppBridge::collapseOverlay()
{
    requestOverlayMode(Surface::Overlay, QString::fromLatin1(
        capsuleEnabled() ? geometry::kCapsule : geometry::kNarrow));
}
void AppBridge::collapseOverlayToNarrow()
{
    requestOverlayMode(Surface::Overlay, QString::fromLatin1(geometry::kNarrow));
}
void AppBridge::expandOverlay()
{
    requestOverlayMode(Surface::Overlay, QString::fromLatin1(geometry::kExpanded));
}
void AppBridge::closeOverlay() { hideOverlay(); }
void AppBridge::openMain() { showMainWindow(); }
void AppBridge::quitApp() { quit(); }
