// The controller's side of the floating card's window: creation and first
// reveal, forms and places, user resizes, resting positions, screens.

#include "appbridge.h"

#include "mainwindowview.h"
#include "model/overlaycontroller.h"
#include "pagescripts.h"
#include "platform/windowmanager.h"
#include "webbridge.h"
#include "window/overlaywindow.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlError>
#include <QScreen>
#include <QTimer>

namespace {

const char kOverlay[] = "overlay";
const char kOverlayScene[] = "qrc:/ui/qml/OverlayCard.qml";
constexpr int kModeSettleGuardMs = 700;
constexpr int kResizeSettleGuardMs = 500;

struct Screens
{
    QList<geometry::ScreenInfo> list;
    int primary = 0;
};

Screens currentScreens()
{
    Screens s;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen *screen = screens.at(i);
        s.list.append({screen->name(), screen->geometry(), screen->availableGeometry()});
        if (screen == primary)
            s.primary = i;
    }
    return s;
}

QString screenName(const Screens &s, const QRect &rect)
{
    const int i = geometry::screenForRect(s.list, s.primary, rect);
    return i >= 0 ? s.list.at(i).name : QStringLiteral("-");
}

} // namespace

// The card scene's C++ types (ui/), made by Qt for the scenes' module; a static
// link keeps them only when something calls this.
void qml_register_types_ui();

void AppBridge::createOverlaySurface()
{
    static const bool sceneTypes = (qml_register_types_ui(), true);
    Q_UNUSED(sceneTypes);
    // The card's text is drawn as the desktop draws text: sharper than
    // distance fields at the card's small, never scaled sizes, and quicker
    // to prepare for the first frame.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    // In the page's typeface (web/css/base.css): Noto Sans CJK where it is
    // installed, else the desktop's own.
    QFont font = QGuiApplication::font();
    font.setFamilies(QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("PingFang SC"),
                                 QStringLiteral("Microsoft YaHei")}
                     + font.families());
    QGuiApplication::setFont(font);
    m_overlayWindow = std::make_unique<OverlayWindow>();
    OverlayWindow *w = m_overlayWindow.get();
    w->setShadowMargin(geometry::kShadowMargin);
    w->setCompositing(compositing());
    w->setInitialProperties({{QStringLiteral("surfaceName"), surfaces::name(Surface::Overlay)}});
    w->rootContext()->setContextProperty(QStringLiteral("appBridge"), this);
    w->rootContext()->setContextProperty(QStringLiteral("webBridge"), m_overlayBridge.get());
    w->rootContext()->setContextProperty(QStringLiteral("overlay"), m_model.get());
    // A card remembered on a larger screen still has to fit this one.
    const Screens screens = currentScreens();
    if (m_window.expandedCardSize.isValid() && !m_window.expandedCardSize.isEmpty())
        m_window.expandedCardSize = geometry::clampCardSize(
            screens.list, screens.primary, QRect(), m_window.expandedCardSize);
    const QRect rect =
        geometry::overlayPlacement(screens.list, screens.primary, QCursor::pos(), m_window);
    w->setOverlayMode(m_window.form);
    w->setWindowGeometry(rect);
    m_lastTopLeft = rect.topLeft();
    if (!m_window.anchor.known)
        m_window.anchor = {rect.topLeft(), true};

    // Present but invisible and click-through until its first frame is shown.
    w->setOpacity(0);
    w->show();
    w->setInputTransparent(true);
    w->setAlwaysOnTop(m_alwaysOnTop);
    armFirstFrameReveal(Surface::Overlay);

    // The scene is made after the window is shown: the window manager maps
    // the window meanwhile, and the first frame follows as soon as it exists.
    w->setSource(m_overlayScene.isEmpty() ? QUrl(QString::fromLatin1(kOverlayScene)) : m_overlayScene);
    logViewStatus(*w, kOverlay);
    connect(w, &QQuickView::statusChanged, this, [this, w](QQuickView::Status status) {
        if (status != QQuickView::Error || m_shuttingDown)
            return;
        logViewStatus(*w, kOverlay);
        qCritical() << "overlay QML failed, falling back to main window";
        m_overlayShow.ready = true;
        m_overlayShow.frameSwapped = true;
        maybeReveal(Surface::Overlay);
        showMainWindow();
    });

    connect(w, &OverlayWindow::settled, this, &AppBridge::onOverlaySettled);
    connect(w, &OverlayWindow::tapped, this, &AppBridge::onOverlayTapped);
    connect(w, &OverlayWindow::resizeStarted, this, [this] { m_settleGuard = true; });
    connect(w, &OverlayWindow::userResized, this, [this](const QSize &cardSize) {
        if (m_window.form == QLatin1String(geometry::kExpanded))
            applyUserCardSize(cardSize);
    });
    // An overlay page tells a native drag's release from a click by this mark.
    const auto markNativeDrag = [this] {
        if (m_overlayBridge)
            m_overlayBridge->runScript(QString::fromLatin1(pagescripts::kNativeDragMarker));
    };
    connect(w, &OverlayWindow::nativeDragStarted, this, markNativeDrag);
    connect(w, &OverlayWindow::nativeDragMoved, this, markNativeDrag);
}

void AppBridge::revealOverlay()
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w)
        return;
    w->setInputTransparent(false);
    w->setOpacity(m_overlayOpacity / 100.0);
    w->reassertZOrder();
    w->setDockMode(m_window.dockMode);
    qInfo() << "first frame revealed:" << QLatin1String(kOverlay) << "opacity:" << m_overlayOpacity
            << "topmost:" << w->alwaysOnTop() << "dock:" << m_window.dockMode;
    // Made during the reveal delay, the main window's web engine held the
    // reveal up by about 100 ms: the rest of the start follows the card.
    QTimer::singleShot(0, this, &AppBridge::finishSurfaces);
}

void AppBridge::showOverlay()
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w)
        return;
    reloadIfGivenUp(Surface::Overlay);
    if (!w->showOverlayWindow()) {
        // A new native window (or a lost docking): place and dock it again.
        w->resizeTo(geometry::windowSizeFor(m_window.form, m_window.expandedCardSize));
        w->moveTo(m_window.anchor.point);
        clampOverlayToScreen();
        w->setDockMode(m_window.dockMode);
        if (m_overlayBridge)
            emit m_overlayBridge->reloadRequested(m_overlayBridge->surface());
    }
    w->raise();
    w->reassertZOrder();
    w->requestActivate();
}

void AppBridge::hideOverlay()
{
    if (m_overlayWindow)
        m_overlayWindow->hide();
}

void AppBridge::requestOverlayMode(Surface surface, const QString &form)
{
    if (surface == Surface::Overlay && m_overlayWindow && m_overlayShow.ready)
        applyOverlayMode(form);
}

void AppBridge::holdSettleGuard(int ms)
{
    m_settleGuard = true;
    QTimer::singleShot(ms, this, [this] { m_settleGuard = false; });
}

void AppBridge::applyOverlayMode(const QString &form)
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w || !geometry::isForm(form) || form == m_window.form)
        return;
    m_settleGuard = true;
    const Screens screens = currentScreens();
    geometry::OverlayModeRequest request;
    request.form = form;
    request.windowRect = w->windowRect();
    request.memory = m_window;
    request.screens = screens.list;
    request.primary = screens.primary;
    const std::optional<geometry::OverlayModePlan> plan = geometry::planOverlayMode(request);
    if (!plan)
        return;
    m_window = plan->memory;
    m_window.form = form;
    w->setOverlayMode(form);
    w->setWindowGeometry(plan->target);
    clampOverlayToScreen();
    w->requestUpdate();
    m_lastTopLeft = w->windowRect().topLeft();

    saveNativeState();
    saveOverlayMode(form);
    emit overlayModeChanged();
    qInfo() << "overlay mode applied:" << form << "size:" << w->windowRect().size()
            << "pos:" << w->windowRect().topLeft() << "anchor:" << m_window.anchor.point;
    holdSettleGuard(kModeSettleGuardMs);
}

void AppBridge::clampOverlayToScreen()
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w)
        return;
    const Screens screens = currentScreens();
    const std::optional<QPoint> to =
        geometry::clampOverlayToScreen(screens.list, screens.primary, w->windowRect());
    if (!to)
        return;
    w->moveTo(*to);
    m_lastTopLeft = *to;
    const QPoint card = *to + QPoint(geometry::kShadowMargin, geometry::kShadowMargin);
    qInfo() << "overlay clamped to" << card << "on screen"
            << screenName(screens, geometry::cardRect(w->windowRect()));
}

void AppBridge::applyUserCardSize(const QSize &cardSize)
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w)
        return;
    const Screens screens = currentScreens();
    const geometry::UserCardSize user = geometry::userCardSize(
        screens.list, screens.primary, w->windowRect(), cardSize, m_window.expandedCardSize);
    m_settleGuard = true;
    if (user.adopt) {
        m_window.expandedCardSize = user.size;
        if (user.resize)
            w->resizeTo(user.size + QSize(2 * geometry::kShadowMargin, 2 * geometry::kShadowMargin));
        clampOverlayToScreen();
        m_window.anchor = {w->windowRect().topLeft(), true};
        emit overlayCardSizeChanged();
        qInfo() << "overlay resized by user, card:" << user.size;
    }
    m_lastTopLeft = w->windowRect().topLeft();
    saveNativeState();
    holdSettleGuard(kResizeSettleGuardMs);
}

void AppBridge::onOverlaySettled()
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w || !w->isVisible() || m_settleGuard || w->isManualResizing() || w->isInSizeMove())
        return;
    if (m_window.form == QLatin1String(geometry::kExpanded)
        && w->cardSize() != geometry::cardSizeFor(m_window.form, m_window.expandedCardSize)) {
        applyUserCardSize(w->cardSize());
        return;
    }
    if (w->windowRect().topLeft() != m_lastTopLeft) {
        clampOverlayToScreen();
        m_window.anchor = {w->windowRect().topLeft(), true};
        m_lastTopLeft = w->windowRect().topLeft();
    }
    saveNativeState();
}

void AppBridge::onOverlayTapped()
{
    if (m_window.form != QLatin1String(geometry::kNarrow)
        && m_window.form != QLatin1String(geometry::kCapsule))
        return;
    const QString from = m_window.form;
    applyOverlayMode(QString::fromLatin1(geometry::kExpanded));
    saveOverlayMode(QString::fromLatin1(geometry::kExpanded));
    qInfo() << "native tap expands overlay from" << from << "pos:"
            << (m_overlayWindow ? m_overlayWindow->windowRect().topLeft() : QPoint());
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
    if (m_overlayWindow)
        m_overlayWindow->setCompositing(running);
    if (m_mainWindow)
        m_mainWindow->setCompositing(running);
}

void AppBridge::watchDisplayChanges()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &AppBridge::onDisplayEnvironmentChanged);
        connect(screen, &QScreen::availableGeometryChanged, this,
                &AppBridge::onDisplayEnvironmentChanged);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                &AppBridge::onDisplayEnvironmentChanged);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        onDisplayEnvironmentChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &AppBridge::onDisplayEnvironmentChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this,
            &AppBridge::onDisplayEnvironmentChanged);
    if (m_overlayWindow)
        connect(m_overlayWindow.get(), &QWindow::screenChanged, this,
                &AppBridge::onDisplayEnvironmentChanged);
}

void AppBridge::onDisplayEnvironmentChanged()
{
    OverlayWindow *w = m_overlayWindow.get();
    if (!w)
        return;
    const QScreen *primary = QGuiApplication::primaryScreen();
    qInfo() << "display environment changed: screens" << QGuiApplication::screens().size()
            << "primary" << (primary ? primary->name() : QStringLiteral("-")) << "primaryAvailable"
            << (primary ? primary->availableGeometry() : QRect());
    const Screens screens = currentScreens();
    if (m_window.expandedCardSize.isValid() && !m_window.expandedCardSize.isEmpty())
        m_window.expandedCardSize = geometry::clampCardSize(
            screens.list, screens.primary, w->windowRect(), m_window.expandedCardSize);
    w->resizeTo(geometry::windowSizeFor(m_window.form, m_window.expandedCardSize));
    w->requestUpdate();
    clampOverlayToScreen();
    m_window.anchor = {w->windowRect().topLeft(), true};
    clampMainWindowToScreen();
    saveNativeState();
}

void AppBridge::clampMainWindowToScreen()
{
    MainWindowView *w = m_mainWindow.get();
    if (!w)
        return;
    const Screens screens = currentScreens();
    const std::optional<geometry::MainClamp> clamp =
        geometry::clampMainWindow(screens.list, screens.primary, w->geometry());
    if (!clamp)
        return;
    w->setGeometry(clamp->geometry);
    qInfo() << "main window clamped to" << clamp->geometry << "in" << clamp->area;
}
