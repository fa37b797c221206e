// The controller's side of the main window and the pages: the two bridges,
// the main window and its reveal, window requests from the pages, a surface
// becoming ready, the snapshot channel.

#include "appbridge.h"

#include "app/renderrecovery.h"
#include "app/settings.h"
#include "mainwindowview.h"
#include "pagescripts.h"
#include "webprofile.h"
#include "webbridge.h"
#include "window/overlaywindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlError>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace {

const char kPageHostScene[] = "qrc:/ui/qml/WebHost.qml";
constexpr int kRevealDelayMs = 120;
constexpr int kFirstFrameTimeoutMs = 4000;

// The available area of the screen under the pointer, else of the primary one.
QRect workArea()
{
    if (const QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen->availableGeometry();
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return QRect(0, 0, 1280, 720);
}

} // namespace

void AppBridge::createBridges()
{
    m_overlayBridge = std::make_unique<WebBridge>(this, Surface::Overlay);
    m_mainBridge = std::make_unique<WebBridge>(this, Surface::Main);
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

void AppBridge::logViewStatus(const QQuickView &view, const char *name)
{
    if (view.status() == QQuickView::Error) {
        for (const QQmlError &error : view.errors())
            qWarning() << QLatin1String(name) << "QML error:" << error.toString();
    } else {
        qInfo() << QLatin1String(name) << "QML loaded:" << view.source().toString();
    }
}

// The card comes first: the tray and the main window (with its web engine)
// are made once the card is on screen (see revealOverlay), at the first-frame
// timeout when it never draws, or at once when its scene cannot load.
void AppBridge::createSurfaces()
{
    createOverlaySurface();
    if (m_overlayWindow->status() == QQuickView::Error) {
        qCritical() << "QML load failed, interface may stay blank";
        finishSurfaces();
        return;
    }
    QTimer::singleShot(kFirstFrameTimeoutMs, this, &AppBridge::finishSurfaces);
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
    ensureMainSurface();
    if (std::exchange(m_welcomePending, false))
        showMainWindow();
}

void AppBridge::ensureMainSurface()
{
    if (m_mainWindow || !m_surfacesEnabled || !m_mainSurfaceEnabled || m_shuttingDown)
        return;
    webprofile::tune();
    qInfo() << "webengine profile tuned: spellcheck/pdf/newwindow/fullscreen/screencapture off";
    const QString version = QCoreApplication::applicationVersion().isEmpty()
        ? appVersion() : QCoreApplication::applicationVersion();
    webprofile::installDocumentCreationScripts(m_webChannelScript, appLanguage(), version);
    webprofile::installDocumentReadyScript(m_softwareRenderActive);
    createMainSurface();
    if (m_mainWindow->status() == QQuickView::Error) {
        qCritical() << "QML load failed, interface may stay blank";
        QTimer::singleShot(0, this, &AppBridge::qmlLoadFailedNotice);
    }
}

void AppBridge::createMainSurface()
{
    m_mainWindow = std::make_unique<MainWindowView>();
    MainWindowView *w = m_mainWindow.get();
    w->setInitialProperties({{QStringLiteral("surfaceName"), surfaces::name(Surface::Main)}});
    w->rootContext()->setContextProperty(QStringLiteral("appBridge"), this);
    w->rootContext()->setContextProperty(QStringLiteral("webBridge"), m_mainBridge.get());
    w->setSource(QUrl(QString::fromLatin1(kPageHostScene)));
    logViewStatus(*w, "main");

    const geometry::MainPlacement placement = geometry::mainWindowPlacement(workArea());
    w->setMinimumSize(placement.minimumSize);
    w->resize(placement.geometry.size());
    w->setPosition(placement.geometry.topLeft());

    w->setCloseHidesToTray(trayIconEnabled());
    w->setCompositing(compositing());
    w->setOpacity(0);
    qInfo() << "main window kept hidden at startup";

    connect(w, &MainWindowView::hiddenToTray, this, [] { qInfo() << "main window hidden to tray"; });
    connect(w, &MainWindowView::closeToQuit, this, &AppBridge::quit);
    connect(w, &QWindow::screenChanged, this, &AppBridge::onDisplayEnvironmentChanged);
}

void AppBridge::showMainWindow()
{
    ensureMainSurface();
    MainWindowView *w = m_mainWindow.get();
    if (!w)
        return;
    reloadIfGivenUp(Surface::Main);
    if (!m_mainShow.revealed) {
        w->setOpacity(0);
        armFirstFrameReveal(Surface::Main);
    }
    w->show();
    // Until its first frame is revealed, the invisible window lets clicks through.
    setMainInputTransparent(w, !m_mainShow.revealed);
    if (m_overlayWindow && m_overlayWindow->isVisible())
        m_overlayWindow->reassertZOrder();   // a pinned card stays above the main window
    bringToFront(w);
}

void AppBridge::bringToFront(QWindow *window)
{
    if (!window || !window->handle())
        return;
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    // The window manager decides; asking it to activate is what a taskbar click does.
    window->requestActivate();
}

// Both windows are shown at opacity 0 and revealed only after their first
// frame and their content's ready report, so that no empty window flashes;
// one that draws but never reports is revealed after 4 s all the same.
AppBridge::FirstFrame &AppBridge::firstFrame(Surface surface)
{
    return surface == Surface::Overlay ? m_overlayShow : m_mainShow;
}

QQuickWindow *AppBridge::windowOf(Surface surface) const
{
    if (surface == Surface::Overlay)
        return m_overlayWindow.get();
    return m_mainWindow.get();
}

void AppBridge::armFirstFrameReveal(Surface surface)
{
    QQuickWindow *window = windowOf(surface);
    FirstFrame &state = firstFrame(surface);
    if (!window || state.armed)
        return;
    state.armed = true;
    connect(window, &QQuickWindow::frameSwapped, this, [this, surface] {
        FirstFrame &s = firstFrame(surface);
        if (s.frameSwapped)
            return;
        s.frameSwapped = true;
        maybeReveal(surface);
    });
    QTimer::singleShot(kFirstFrameTimeoutMs, this, [this, surface] {
        const FirstFrame &s = firstFrame(surface);
        if (s.revealed || m_shuttingDown)
            return;
        if (s.frameSwapped)
            revealSurface(surface);
        else
            qWarning() << "first-frame timeout without any swapped frame:" << surfaces::name(surface);
    });
    qInfo() << "first-frame reveal armed:" << surfaces::name(surface);
}

void AppBridge::maybeReveal(Surface surface)
{
    const FirstFrame &state = firstFrame(surface);
    if (state.revealed || !state.frameSwapped || !state.ready)
        return;
    QTimer::singleShot(kRevealDelayMs, this, [this, surface] {
        if (!m_shuttingDown)
            revealSurface(surface);
    });
}

void AppBridge::revealSurface(Surface surface)
{
    FirstFrame &state = firstFrame(surface);
    QQuickWindow *window = windowOf(surface);
    if (!window || state.revealed)
        return;
    state.revealed = true;
    disconnect(window, &QQuickWindow::frameSwapped, this, nullptr);
    if (surface == Surface::Overlay)
        revealOverlay();
    else
        revealMain();
}

void AppBridge::revealMain()
{
    MainWindowView *w = m_mainWindow.get();
    if (!w)
        return;
    setMainInputTransparent(w, false);
    w->setOpacity(1);
    qInfo() << "first frame revealed:" << QLatin1String("main") << "opacity:" << 100
            << "topmost:" << false << "dock:" << QLatin1String("-");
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
    else if (m_mainWindow)
        m_mainWindow->close();   // hides to the tray or quits
}

void AppBridge::minimizeWindow(Surface surface)
{
    if (surface == Surface::Overlay)
        hideOverlay();
    else if (m_mainWindow)
        m_mainWindow->showMinimized();
}

void AppBridge::beginWindowDrag(Surface surface)
{
    if (surface == Surface::Overlay) {
        if (m_overlayWindow)
            m_overlayWindow->beginNativeDrag();
    } else if (m_mainWindow && !m_mainWindow->startSystemMove()) {
        qWarning() << "beginWindowDrag: startSystemMove failed for" << surfaces::name(surface);
    }
}

void AppBridge::openSettings()
{
    showMainWindow();
    if (!m_mainBridge)
        return;
    if (m_mainShow.ready)
        m_mainBridge->openSettings();
    else
        m_pendingOpenSettings = true;   // delivered when the page reports ready
}

void AppBridge::openAuth()
{
    showMainWindow();
    if (m_mainBridge)
        m_mainBridge->openAuth();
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
    firstFrame(surface).ready = true;
    if (m_recovery)
        m_recovery->surfaceReady(surfaces::name(surface));
    const QString text = stateText();
    qInfo() << "page surface ready:" << surfaces::name(surface) << "injected state bytes:"
            << text.size();

    bridge->stateLoaded(text);
    bridge->applyDockMode(m_window.dockMode);
    bridge->applyOpacity(m_overlayOpacity);
    // The account state follows once there is an account core.
    // Whenever the main page loads in this run it is told about data.json.
    if (!overlay && !m_storeNotice.isEmpty())
        bridge->applyNotice(m_storeNotice.pageJson());
    if (!overlay && !m_saveNotice.isEmpty())
        bridge->applyNotice(m_saveNotice.pageJson());
    if (!overlay && m_pendingOpenSettings) {
        m_pendingOpenSettings = false;
        bridge->openSettings();
    }
    if (overlay) {
        bridge->runScript(QString::fromLatin1(pagescripts::kCapsuleClickFallback));
        bridge->runScript(QString::fromLatin1(pagescripts::kNativeShadowPatch));
    }
    maybeReveal(surface);
}

void AppBridge::snapshotTick()
{
    // Every twelfth tick also looks for auto-start changes made outside the program.
    if (autoStartCheckDue())
        checkAutoStartExternalChange();
    if (m_overlayShow.ready && !m_nativeOverlay && m_overlayBridge)
        m_overlayBridge->runScript(QString::fromLatin1(pagescripts::kSnapshot));
    if (m_mainShow.ready && m_mainBridge)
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
        if (capsule.isBool() && capsule.toBool() != m_window.capsuleEnabled) {
            m_window.capsuleEnabled = capsule.toBool();
            saveNativeState();
        }
        const QString mode = snapshot.value(QLatin1String("mode")).toString();
        if (!mode.isEmpty() && mode != m_window.form)
            applyOverlayMode(mode);
    } else {
        followPageSettings(snapshot);
    }
}

