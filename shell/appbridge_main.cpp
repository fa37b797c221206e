// The controller's side of the main window and the pages: the two bridges,
// the main surface, window requests from the pages, a surface becoming ready,
// the snapshot channel.

#include "appbridge.h"

#include "account/authcore.h"
#include "app/renderrecovery.h"
#include "app/settings.h"
#include "cardsurface.h"
#include "mainsurface.h"
#include "mainwindowview.h"
#include "pagepush.h"
#include "pagescripts.h"
#include "startupchecks.h"
#include "webprofile.h"
#include "webbridge.h"
#include "window/overlaywindow.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

#include <utility>

void AppBridge::createBridges()
{
    m_overlayBridge = std::make_unique<WebBridge>(this, Surface::Overlay);
    m_mainBridge = std::make_unique<WebBridge>(this, Surface::Main);
    m_mainPush = std::make_unique<PagePush>([this] { return m_keeper->document(); },
                                            [this](const QString &script) {
                                                if (!pageReady(Surface::Main))
                                                    return;
                                                m_mainBridge->runScript(script);
                                                m_keeper->countBroadcast();
                                            });
}

WebBridge *AppBridge::bridgeFor(const QString &surface) const
{
    const std::optional<Surface> named = surfaces::fromName(surface);
    return named ? bridgeFor(*named) : nullptr;
}

WebBridge *AppBridge::bridgeFor(Surface surface) const
{
    return surface == Surface::Overlay ? m_overlayBridge.get() : m_mainBridge.get();
}

bool AppBridge::mainShellCard() const
{
    return !isWindows11();
}

double AppBridge::mainShadowMargin() const
{
    return MainWindowView::kShadowMargin;
}

double AppBridge::mainCardRadius() const
{
    return MainWindowView::kCardRadius;
}

void AppBridge::setCurrentPage(const QString &page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

QUrl AppBridge::pageUrl(const QString &surface) const
{
    QString query;
    if (surfaces::fromName(surface) == Surface::Overlay) {
        query = QStringLiteral("surface=overlay");
    } else {
        query = QStringLiteral("surface=main");
        if (mainShellCard())
            query += QStringLiteral("&shell=card");
    }
    if (demoSeedEnabled())
        query += QStringLiteral("&demo=1");
    QUrl url = m_pageDocument;
    url.setQuery(query);
    return url;
}

// The card comes first: the tray is made once the card is revealed (see
// makeCardSurface), at the first-frame timeout when it never draws, or at once
// when its scene cannot load. The main window and its web engine wait for
// their first need.
void AppBridge::createSurfaces()
{
    createOverlaySurface();
    if (m_card->window()->status() == QQuickView::Error) {
        qCritical() << "QML load failed, interface may stay blank";
        finishSurfaces();
        return;
    }
    QTimer::singleShot(FirstFrameReveal::kTimeoutMs, this, &AppBridge::finishSurfaces);
}

void AppBridge::finishSurfaces()
{
    if (m_shuttingDown)
        return;   // the fallback timer may fire during a quit
    if (!m_tray) {
        createTray();
        if (!m_storeNotice.isEmpty())
            showTrayNotice(m_storeNotice.title, m_storeNotice.trayText());
    }
    if (std::exchange(m_welcomePending, false))
        showMainWindow();
    else if (!m_storeNotice.isEmpty() || !m_saveNotice.isEmpty())
        ensureMainSurface();   // the page tells of it whenever it is opened
}

std::unique_ptr<MainSurface> AppBridge::makeMainSurface()
{
    auto main = std::make_unique<MainSurface>([this] { return m_shuttingDown; }, this);
    // What the page would lose is what its latest snapshot said it holds.
    main->letHiddenPageGo(pageDiscardMs(), [this] { return m_pageHoldsUnsent; });
    connect(main.get(), &MainSurface::closeToQuit, this, &AppBridge::quit);
    connect(main.get(), &MainSurface::screenChanged, this, [this] { m_card->followDisplayChange(); });
    // A hidden page shows nothing: it is pushed to less often.
    connect(main.get(), &MainSurface::shownChanged, this, [this](bool shown) {
        if (m_mainPush)
            m_mainPush->setPageShown(shown);
    });
    return main;
}

MainWindowView *AppBridge::mainWindow() const
{
    return m_main->window();
}

void AppBridge::ensureMainSurface()
{
    if (m_main->window() || !m_surfacesEnabled || !m_mainSurfaceEnabled || m_shuttingDown)
        return;
    // The profile outlives a page that was let go: it is set up once.
    if (!std::exchange(m_webProfileReady, true)) {
        webprofile::tune();
        qInfo() << "webengine profile tuned: spellcheck/pdf/newwindow/fullscreen/screencapture off";
        const QString version = QCoreApplication::applicationVersion().isEmpty()
            ? appVersion() : QCoreApplication::applicationVersion();
        webprofile::installDocumentCreationScripts(m_webChannelScript, appLanguage(), version);
        webprofile::installDocumentReadyScript(m_softwareRenderActive);
    }
    createMainSurface();
    if (m_main->window()->status() == QQuickView::Error) {
        qCritical() << "QML load failed, interface may stay blank";
        QTimer::singleShot(0, m_startupChecks.get(), &StartupChecks::qmlLoadFailedNotice);
    }
}

void AppBridge::createMainSurface()
{
    m_main->create({},
                   {{QStringLiteral("appBridge"), QVariant::fromValue<QObject *>(this)},
                    {QStringLiteral("webBridge"), QVariant::fromValue<QObject *>(m_mainBridge.get())}},
                   compositing(), trayIconEnabled());
}

void AppBridge::showMainWindow()
{
    ensureMainSurface();
    if (!m_main->window())
        return;
    reloadIfGivenUp(Surface::Main);
    if (m_mainPush)
        m_mainPush->setPageShown(true);   // what it is owed reaches it before it is seen
    m_main->show();
    if (OverlayWindow *card = m_card->window(); card && card->isVisible())
        card->reassertZOrder();   // a pinned card stays above the main window
    m_main->bringToFront();
}

bool AppBridge::pageReady(Surface surface) const
{
    return (surface == Surface::Overlay ? m_card->reveal() : m_main->reveal()).isReady();
}

void AppBridge::showWindow(Surface surface)
{
    if (surface == Surface::Overlay)
        showOverlay();
    else
        showMainWindow();
}

void AppBridge::closeWindow(Surface surface)
{
    if (surface == Surface::Overlay)
        hideOverlay();
    else
        m_main->close();
}

void AppBridge::minimizeWindow(Surface surface)
{
    if (surface == Surface::Overlay)
        hideOverlay();
    else
        m_main->minimize();
}

void AppBridge::beginWindowDrag(Surface surface)
{
    if (surface == Surface::Overlay)
        m_card->beginDrag();
    else
        m_main->beginDrag();
}

void AppBridge::openSettings()
{
    showMainWindow();
    if (!m_mainBridge)
        return;
    if (pageReady(Surface::Main))
        m_mainBridge->openSettings();
    else
        m_pendingOpenSettings = true;   // delivered when the page reports ready
}

void AppBridge::openAuth()
{
    showMainWindow();
    if (!m_mainBridge)
        return;
    if (pageReady(Surface::Main))
        m_mainBridge->openAuth();
    else
        m_pendingOpenAuth = true;   // a page made just now is not listening yet
}

void AppBridge::surfaceLoaded(const QString &surface)
{
    // Any other name has no bridge: ignored.
    if (const std::optional<Surface> named = surfaces::fromName(surface))
        surfaceLoaded(*named);
}

void AppBridge::surfaceLoaded(Surface surface)
{
    WebBridge *bridge = bridgeFor(surface);
    if (!bridge)
        return;
    const bool overlay = surface == Surface::Overlay;
    if (overlay)
        m_card->setReady();
    else
        m_main->setReady();
    if (m_recovery)
        m_recovery->surfaceReady(surfaces::name(surface));
    if (!overlay)
        m_mainPush->cancel();   // the page takes the latest document now
    const QString text = stateText();
    qInfo() << "page surface ready:" << surfaces::name(surface) << "injected state bytes:"
            << text.size();

    bridge->stateLoaded(text);
    bridge->applyDockMode(dockMode());
    bridge->applyOpacity(m_overlayOpacity);
    if (m_auth)
        bridge->applyAuth(m_auth->authJson());
    // Whenever the main page loads in this run it is told about data.json.
    if (!overlay && !m_storeNotice.isEmpty())
        bridge->applyNotice(m_storeNotice.pageJson());
    if (!overlay && !m_saveNotice.isEmpty())
        bridge->applyNotice(m_saveNotice.pageJson());
    if (!overlay && std::exchange(m_pendingOpenSettings, false))
        bridge->openSettings();
    if (!overlay && std::exchange(m_pendingOpenAuth, false))
        bridge->openAuth();
    if (overlay) {
        bridge->runScript(QString::fromLatin1(pagescripts::kCapsuleClickFallback));
        bridge->runScript(QString::fromLatin1(pagescripts::kNativeShadowPatch));
    }
}

void AppBridge::snapshotTick()
{
    // Every twelfth tick also looks for auto-start changes made outside the program.
    if (autoStartCheckDue())
        checkAutoStartExternalChange();
    if (pageReady(Surface::Overlay) && !m_nativeOverlay && m_overlayBridge)
        m_overlayBridge->runScript(QString::fromLatin1(pagescripts::kSnapshot));
    askMainSnapshot();
}

void AppBridge::askMainSnapshot()
{
    if (pageReady(Surface::Main) && m_mainBridge)
        m_mainBridge->runScript(QString::fromLatin1(pagescripts::kSnapshot));
}

void AppBridge::onPageSnapshot(Surface surface, const QString &json)
{
    const QJsonObject snapshot = QJsonDocument::fromJson(json.toUtf8()).object();
    if (snapshot.isEmpty())
        return;
    if (!m_snapshotSeen) {
        m_snapshotSeen = true;
        qInfo() << "page snapshot channel ready:" << surfaces::name(surface) << json;
    }
    if (surface == Surface::Overlay) {
        // An overlay page's own card form and collapse target.
        const QJsonValue capsule = snapshot.value(QLatin1String("capsule"));
        if (capsule.isBool() && m_card->setCapsuleEnabled(capsule.toBool()))
            saveNativeState();
        const QString mode = snapshot.value(QLatin1String("mode")).toString();
        if (!mode.isEmpty())
            m_card->applyForm(mode);
    } else {
        followPageSettings(snapshot);
        m_pageHoldsUnsent = snapshot.value(QLatin1String("unsent")).toBool();
    }
}

