// The controller's side of the main window and the pages: the two bridges,
// the main window and its reveal, window requests from the pages, a surface
// becoming ready, the snapshot channel.

#include "appbridge.h"

#include "app/renderrecovery.h"
#include "app/settings.h"
#include "mainwindowview.h"
#include "pagescripts.h"
#include "webbridge.h"
#include "window/overlaywindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlError>
#include <QScreen>
#include <QTimer>

namespace {

const char kOverlay[] = "overlay";
const char kMain[] = "main";
const char kPageHostScene[] = "qrc:/ui/qml/WebHost.qml";
const QSize kMainSize(960, 640);
const QSize kMainMinimumSize(760, 520);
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
    m_overlayBridge = std::make_unique<WebBridge>(this, QString::fromLatin1(kOverlay));
    m_mainBridge = std::make_unique<WebBridge>(this, QString::fromLatin1(kMain));
}

WebBridge *AppBridge::bridgeFor(const QString &surface) const
{
    if (surface == QLatin1String(kOverlay))
        return m_overlayBridge.get();
    if (surface == QLatin1String(kMain))
        return m_mainBridge.get();
    return nullptr;
}

bool AppBridge::mainShellCard() const
{
    return !isWindows11();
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
    if (surface == QLatin1String(kOverlay)) {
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
            qWarning().noquote() << name << "QML error:" << error.toString();
    } else {
        qInfo().noquote() << name << "QML loaded:" << view.source().toString();
    }
}

void AppBridge::createSurfaces()
{
    createOverlaySurface();
    if (m_mainSurfaceEnabled)
        createMainSurface();
    const bool failed = m_overlayWindow->status() == QQuickView::Error
        || (m_mainWindow && m_mainWindow->status() == QQuickView::Error);
    if (failed)
        qCritical() << "QML load failed, interface may stay blank";
}

void AppBridge::createMainSurface()
{
    m_mainWindow = std::make_unique<MainWindowView>();
    MainWindowView *w = m_mainWindow.get();
    w->setInitialProperties({{QStringLiteral("surfaceName"), QString::fromLatin1(kMain)}});
    w->rootContext()->setContextProperty(QStringLiteral("appBridge"), this);
    w->rootContext()->setContextProperty(QStringLiteral("webBridge"), m_mainBridge.get());
    w->setSource(QUrl(QString::fromLatin1(kPageHostScene)));
    logViewStatus(*w, kMain);

    // Bounded by the work area, centred in it and kept inside it.
    const QRect area = workArea();
    const QSize size = kMainSize.boundedTo(area.size());
    w->setMinimumSize(kMainMinimumSize.boundedTo(size));
    w->resize(size);
    const QPoint centred = area.center() - QPoint(size.width() / 2, size.height() / 2);
    w->setPosition(qMax(area.left(), qMin(area.right() + 1 - size.width(), centred.x())),
                   qMax(area.top(), qMin(area.bottom() + 1 - size.height(), centred.y())));

    w->setCloseHidesToTray(m_trayIconEnabled);
    w->setOpacity(0);
    qInfo() << "main window kept hidden at startup";

    connect(w, &MainWindowView::hiddenToTray, this, [] { qInfo() << "main window hidden to tray"; });
    connect(w, &MainWindowView::closeToQuit, this, &AppBridge::quit);
}

void AppBridge::showMainWindow()
{
    MainWindowView *w = m_mainWindow.get();
    if (!w)
        return;
    reloadIfGivenUp(QString::fromLatin1(kMain));
    if (!m_mainRevealed) {
        w->setOpacity(0);
        armMainReveal();
    }
    w->show();
    // Until its first frame is revealed, the invisible window lets clicks through.
    setMainInputTransparent(w, !m_mainRevealed);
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

// Shown only after its first frame and its page's ready report, so that no
// empty window flashes; a window that draws but whose page never reports is
// shown after 4 s all the same. (The start-up checks that back this up come
// with the tray.)
void AppBridge::armMainReveal()
{
    if (!m_mainWindow || m_mainRevealArmed)
        return;
    m_mainRevealArmed = true;
    connect(m_mainWindow.get(), &QQuickWindow::frameSwapped, this, [this] {
        if (m_mainFrameSwapped)
            return;
        m_mainFrameSwapped = true;
        maybeRevealMain();
    });
    QTimer::singleShot(kFirstFrameTimeoutMs, this, [this] {
        if (m_mainRevealed || m_shuttingDown)
            return;
        if (m_mainFrameSwapped)
            revealMain();
        else
            qWarning() << "first-frame timeout without any swapped frame:" << kMain;
    });
    qInfo() << "first-frame reveal armed:" << kMain;
}

void AppBridge::maybeRevealMain()
{
    if (m_mainRevealed || !m_mainFrameSwapped || !m_mainReady)
        return;
    QTimer::singleShot(kRevealDelayMs, this, [this] {
        if (!m_shuttingDown)
            revealMain();
    });
}

void AppBridge::revealMain()
{
    MainWindowView *w = m_mainWindow.get();
    if (!w || m_mainRevealed)
        return;
    m_mainRevealed = true;
    disconnect(w, &QQuickWindow::frameSwapped, this, nullptr);
    setMainInputTransparent(w, false);
    w->setOpacity(1);
    qInfo() << "first frame revealed:" << kMain << "opacity:" << 100 << "topmost:" << false
            << "dock:" << "-";
}

void AppBridge::showWindow(const QString &surface)
{
    if (surface == QLatin1String(kOverlay))
        showOverlay();
    else if (surface == QLatin1String(kMain))
        showMainWindow();
    else
        qWarning() << "showWindow: unknown surface" << surface;
}

void AppBridge::closeWindow(const QString &surface)
{
    if (surface == QLatin1String(kOverlay)) {
        hideOverlay();
    } else if (surface == QLatin1String(kMain)) {
        if (m_mainWindow)
            m_mainWindow->close();   // hides to the tray or quits
    } else {
        qWarning() << "closeWindow: unknown surface" << surface;
    }
}

void AppBridge::minimizeWindow(const QString &surface)
{
    if (surface == QLatin1String(kOverlay)) {
        hideOverlay();
    } else if (surface == QLatin1String(kMain)) {
        if (m_mainWindow)
            m_mainWindow->showMinimized();
    } else {
        qWarning() << "minimizeWindow: unknown surface" << surface;
    }
}

void AppBridge::beginWindowDrag(const QString &surface)
{
    if (surface == QLatin1String(kOverlay)) {
        if (m_overlayWindow)
            m_overlayWindow->beginNativeDrag();
    } else if (surface == QLatin1String(kMain)) {
        if (m_mainWindow && !m_mainWindow->startSystemMove())
            qWarning() << "beginWindowDrag: startSystemMove failed for" << surface;
    } else {
        qWarning() << "beginWindowDrag: unknown surface" << surface;
    }
}

void AppBridge::openSettings()
{
    showMainWindow();
    if (!m_mainBridge)
        return;
    if (m_mainReady)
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
    WebBridge *bridge = bridgeFor(surface);
    if (!bridge)
        return;
    const bool overlay = surface == QLatin1String(kOverlay);
    (overlay ? m_overlayReady : m_mainReady) = true;
    if (m_recovery)
        m_recovery->surfaceReady(surface);
    const QString text = stateText();
    qInfo() << "page surface ready:" << surface << "injected state bytes:" << text.size();

    bridge->stateLoaded(text);
    bridge->applyDockMode(m_window.dockMode);
    bridge->applyOpacity(m_overlayOpacity);
    // The account state follows once there is an account core.
    if (!overlay && m_pendingOpenSettings) {
        m_pendingOpenSettings = false;
        bridge->openSettings();
    }
    if (overlay) {
        bridge->runScript(QString::fromLatin1(pagescripts::kCapsuleClickFallback));
        bridge->runScript(QString::fromLatin1(pagescripts::kNativeShadowPatch));
        maybeRevealOverlay();
    } else {
        maybeRevealMain();
    }
}

void AppBridge::snapshotTick()
{
    // Every twelfth tick also looks for auto-start changes made outside the program.
    if (autoStartCheckDue())
        checkAutoStartExternalChange();
    if (m_overlayReady && !m_nativeOverlay && m_overlayBridge)
        m_overlayBridge->runScript(QString::fromLatin1(pagescripts::kSnapshot));
    if (m_mainReady && m_mainBridge)
        m_mainBridge->runScript(QString::fromLatin1(pagescripts::kSnapshot));
}

void AppBridge::onPageSnapshot(const QString &surface, const QString &json)
{
    const QJsonObject snapshot = QJsonDocument::fromJson(json.toUtf8()).object();
    if (snapshot.isEmpty())
        return;
    if (!m_snapshotSeen) {
        m_snapshotSeen = true;
        qInfo().noquote() << "page snapshot channel ready:" << surface << json;
    }
    if (surface == QLatin1String(kOverlay)) {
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

