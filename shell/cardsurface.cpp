/*
 * Owns the floating card's window and the remembered state that places it. create() reads that
 * memory, so anything restored must be in it beforehand; it shows the window invisible and
 * click-through, and the first-frame reveal then applies opacity and docking. Later form changes,
 * user resizes, drags and display changes take their sizes and positions from the geometry
 * functions, update m_memory and save it through the hooks. m_settleGuard and m_lastTopLeft are
 * shared by these paths and keep the program's own moves from being taken for the user's.
 */
#include "cardsurface.h"

#include "core/opacity.h"
#include "displayscreens.h"
#include "viewstatus.h"
#include "window/overlaywindow.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

const char kOverlay[] = "overlay";
const char kCardScene[] = "qrc:/ui/qml/OverlayCard.qml";
// How long, in milliseconds, onSettled stays quiet after a form change; a resize by the user uses
// the shorter time below.
constexpr int kModeSettleGuardMs = 700;
constexpr int kResizeSettleGuardMs = 500;

} // namespace

// The card scene's C++ types (ui/), made by Qt for the scenes' module; a static
// link keeps them only when something calls this.
void qml_register_types_ui();

// The reveal is built from m_hooks.stopped, so m_hooks must stay declared before m_reveal in the
// class.
CardSurface::CardSurface(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_reveal(Surface::Overlay,
               {[this](bool on) {
                    // The window is made later, in create(), so the callback has to allow for its
                    // absence.
                    if (m_window)
                        m_window->setInputTransparent(on);
                },
                m_hooks.stopped},
               this)
{
    connect(&m_reveal, &FirstFrameReveal::revealed, this, &CardSurface::onRevealed);
}

// Defined here, where OverlayWindow is a complete type, as destroying the window through its smart
// pointer requires.
CardSurface::~CardSurface() = default;

void CardSurface::create(const QUrl &scene, const QList<QQmlContext::PropertyPair> &context,
                         bool compositing)
{
    // The static makes the registration run once, however often create() is called; the comma
    // expression gives it a value to hold.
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
    m_window = std::make_unique<OverlayWindow>();
    OverlayWindow *w = m_window.get();
    w->setShadowMargin(geometry::kShadowMargin);
    w->setCompositing(compositing);
    // Initial properties and context must be in place before setSource below, so that the scene
    // finds them when it is first evaluated.
    w->setInitialProperties({{QStringLiteral("surfaceName"), surfaces::name(Surface::Overlay)}});
    w->rootContext()->setContextProperties(context);
    // A card remembered on a larger screen still has to fit this one.
    const DisplayScreens screens = currentScreens();
    // The window has no position yet, so an empty rectangle is passed; followDisplayChange passes
    // the real one. An unset size is left alone.
    if (m_memory.expandedCardSize.isValid() && !m_memory.expandedCardSize.isEmpty())
        m_memory.expandedCardSize = geometry::clampCardSize(
            screens.list, screens.primary, QRect(), m_memory.expandedCardSize);
    const QRect rect =
        geometry::overlayPlacement(screens.list, screens.primary, QCursor::pos(), m_memory);
    w->setOverlayMode(m_memory.form);
    w->setWindowGeometry(rect);
    // onSettled compares with this point, so the first placement does not look like a drag.
    m_lastTopLeft = rect.topLeft();
    // With no remembered anchor, the computed position becomes the anchor; a known one is kept
    // even if the placement differs from it.
    if (!m_memory.anchor.known)
        m_memory.anchor = {rect.topLeft(), true};

    // Present but invisible and click-through until its first frame is shown.
    m_reveal.show(*w);
    // Only the window level is set this early; the docking itself waits for onRevealed.
    w->setAlwaysOnTop(m_memory.dockMode == QLatin1String(geometry::kDockTop));

    // The scene is made after the window is shown: the window manager maps
    // the window meanwhile, and the first frame follows as soon as it exists.
    w->setSource(scene.isEmpty() ? QUrl(QString::fromLatin1(kCardScene)) : scene);
    logViewStatus(*w, kOverlay);
    // Connected after setSource, so this handles errors that come later; AppBridge::createSurfaces
    // tests the status itself for one that is already there.
    connect(w, &QQuickView::statusChanged, this, [this, w](QQuickView::Status status) {
        if (status != QQuickView::Error || m_hooks.stopped())
            return;
        logViewStatus(*w, kOverlay);
        qCritical() << "overlay QML failed, falling back to main window";
        // A failed scene reports neither readiness nor a frame, so both are reported for it here.
        // sceneFailed then makes the controller open the main window.
        m_reveal.setReady();
        m_reveal.frameSwapped();
        emit sceneFailed();
    });

    connect(w, &OverlayWindow::settled, this, &CardSurface::onSettled);
    connect(w, &OverlayWindow::tapped, this, &CardSurface::onTapped);
    // Raised as soon as the resize starts, so that a settled signal in the middle of it is not
    // handled as a move.
    connect(w, &OverlayWindow::resizeStarted, this, [this] { m_settleGuard = true; });
    connect(w, &OverlayWindow::userResized, this, [this](const QSize &cardSize) {
        if (m_memory.form == QLatin1String(geometry::kExpanded))
            applyUserCardSize(cardSize);
    });
}

// Catches up on what applyOpacity and setDockMode leave undone before the reveal. The signal goes
// out last because the controller continues its start from it, with the card already in place.
void CardSurface::onRevealed()
{
    OverlayWindow *w = m_window.get();
    const double opacity = m_hooks.opacityPercent();
    w->setOpacity(opacity / 100.0);
    w->reassertZOrder();
    w->setDockMode(m_memory.dockMode);
    qInfo() << "first frame revealed:" << QLatin1String(kOverlay) << "opacity:" << opacity
            << "topmost:" << w->alwaysOnTop() << "dock:" << m_memory.dockMode;
    emit revealed();
}

void CardSurface::show()
{
    OverlayWindow *w = m_window.get();
    if (!w)
        return;
    if (!w->showOverlayWindow()) {
        // A new native window (or a lost docking): place and dock it again.
        w->resizeTo(geometry::windowSizeFor(m_memory.form, m_memory.expandedCardSize));
        w->moveTo(m_memory.anchor.point);
        // The anchor may lie outside the present screens, so the clamp has to follow the move.
        clampToScreen();
        w->setDockMode(m_memory.dockMode);
        // The controller answers this by asking for a reload of the overlay page.
        emit placedAgain();
    }
    w->raise();
    w->reassertZOrder();
    w->requestActivate();
}

void CardSurface::hide()
{
    if (m_window)
        m_window->hide();
}

void CardSurface::beginDrag()
{
    if (m_window)
        m_window->beginNativeDrag();
}

// Requests passed on from a page count only once the surface is ready. applyForm has no such test,
// since taps and page snapshots go to it directly.
void CardSurface::requestForm(const QString &form)
{
    if (m_window && m_reveal.isReady())
        applyForm(form);
}

// The window manager may report a change made by the program some time later; until the timer
// ends, onSettled ignores such reports. The timer is bound to this object and is dropped if the
// card goes first.
void CardSurface::holdSettleGuard(int ms)
{
    m_settleGuard = true;
    QTimer::singleShot(ms, this, [this] { m_settleGuard = false; });
}

// An unknown form or the current one is ignored, so a page that repeats its mode in every snapshot
// causes no work and no saves.
void CardSurface::applyForm(const QString &form)
{
    OverlayWindow *w = m_window.get();
    if (!w || !geometry::isForm(form) || form == m_memory.form)
        return;
    m_settleGuard = true;
    const DisplayScreens screens = currentScreens();
    // The plan is made from the window's present rectangle, the memory and the screens. It gives
    // back the new memory together with the target rectangle, so the two are taken over as a pair.
    geometry::OverlayModeRequest request;
    request.form = form;
    request.windowRect = w->windowRect();
    request.memory = m_memory;
    request.screens = screens.list;
    request.primary = screens.primary;
    const std::optional<geometry::OverlayModePlan> plan = geometry::planOverlayMode(request);
    if (!plan)
        return;
    m_memory = plan->memory;
    // Set after the plan's memory is taken over, so the new form holds whatever that memory
    // contained.
    m_memory.form = form;
    w->setOverlayMode(form);
    w->setWindowGeometry(plan->target);
    clampToScreen();
    w->requestUpdate();
    // Read back from the window, because the clamp may have shifted it away from the plan's
    // target.
    m_lastTopLeft = w->windowRect().topLeft();

    m_hooks.saveNativeState();
    m_hooks.saveOverlayMode(form);
    emit formChanged();
    qInfo() << "overlay mode applied:" << form << "size:" << w->windowRect().size()
            << "pos:" << w->windowRect().topLeft() << "anchor:" << m_memory.anchor.point;
    // The 700 ms count from the end of the change, not from its start.
    holdSettleGuard(kModeSettleGuardMs);
}

// Returns whether the value changed, so that the controller saves on a change and not at every
// snapshot.
bool CardSurface::setCapsuleEnabled(bool enabled)
{
    if (m_memory.capsuleEnabled == enabled)
        return false;
    m_memory.capsuleEnabled = enabled;
    return true;
}

bool CardSurface::setDockMode(const QString &mode)
{
    // An unknown mode becomes kDockTop before the comparison, so such a name reports no change on
    // a card already docked that way.
    const QString dock = geometry::isDockMode(mode) ? mode : QString::fromLatin1(geometry::kDockTop);
    const bool changed = m_memory.dockMode != dock;
    m_memory.dockMode = dock;
    // Before its first frame the card stays where it is; the reveal docks it.
    if (m_window && m_reveal.isRevealed())
        m_window->setDockMode(dock);   // re-applies the level even when unchanged
    return changed;
}

// The percentage becomes a fraction, 85 giving 0.85. It is not stored here: the reveal asks the
// opacity hook for the current value.
void CardSurface::applyOpacity(double percent)
{
    // Before its first frame the card stays transparent; the reveal applies it.
    if (m_window && m_reveal.isRevealed())
        m_window->setOpacity(percent / 100.0);
}

void CardSurface::setCompositing(bool composited)
{
    if (m_window)
        m_window->setCompositing(composited);
}

// Moves the window but leaves the anchor alone; callers that want the corrected spot remembered
// set the anchor afterwards, as onSettled does.
void CardSurface::clampToScreen()
{
    OverlayWindow *w = m_window.get();
    if (!w)
        return;
    const DisplayScreens screens = currentScreens();
    const std::optional<QPoint> to =
        geometry::clampOverlayToScreen(screens.list, screens.primary, w->windowRect());
    // No value means that the window can stay where it is.
    if (!to)
        return;
    w->moveTo(*to);
    // Recorded as the program's own move, so onSettled does not see a drag in it.
    m_lastTopLeft = *to;
    // The window's corner includes the shadow margin; the visible card starts one margin further
    // in, both across and down.
    const QPoint card = *to + QPoint(geometry::kShadowMargin, geometry::kShadowMargin);
    qInfo() << "overlay clamped to" << card << "on screen"
            << screenName(screens, geometry::cardRect(w->windowRect()));
}

void CardSurface::applyUserCardSize(const QSize &cardSize)
{
    OverlayWindow *w = m_window.get();
    if (!w)
        return;
    const DisplayScreens screens = currentScreens();
    // The result says whether the new size is taken (adopt) and whether the window must then be
    // changed to match it (resize). If it is not adopted, the remembered size and the anchor stay
    // as they were.
    const geometry::UserCardSize user = geometry::userCardSize(
        screens.list, screens.primary, w->windowRect(), cardSize, m_memory.expandedCardSize);
    m_settleGuard = true;
    if (user.adopt) {
        m_memory.expandedCardSize = user.size;
        // The shadow margin lies on both sides, hence twice: with a margin of 10, a card of 300 by
        // 400 would need a window of 320 by 420.
        if (user.resize)
            w->resizeTo(user.size + QSize(2 * geometry::kShadowMargin, 2 * geometry::kShadowMargin));
        clampToScreen();
        // Taken after the resize and the clamp, so the anchor is where the card really ended up.
        m_memory.anchor = {w->windowRect().topLeft(), true};
        emit cardSizeChanged();
        qInfo() << "overlay resized by user, card:" << user.size;
    }
    m_lastTopLeft = w->windowRect().topLeft();
    m_hooks.saveNativeState();
    holdSettleGuard(kResizeSettleGuardMs);
}

void CardSurface::onSettled()
{
    OverlayWindow *w = m_window.get();
    // A hidden window, a change still under guard and a drag or resize still going on say nothing
    // final about where the user wants the card.
    if (!w || !w->isVisible() || m_settleGuard || w->isManualResizing() || w->isInSizeMove())
        return;
    // An expanded card whose size differs from the remembered one is treated as resized by the
    // user. That path records the position and saves as well, so nothing is left to do here.
    if (m_memory.form == QLatin1String(geometry::kExpanded)
        && w->cardSize() != geometry::cardSizeFor(m_memory.form, m_memory.expandedCardSize)) {
        applyUserCardSize(w->cardSize());
        return;
    }
    // The card was moved since the last recorded point. It is clamped first, so that the anchor
    // never holds the spot before the correction.
    if (w->windowRect().topLeft() != m_lastTopLeft) {
        clampToScreen();
        m_memory.anchor = {w->windowRect().topLeft(), true};
        m_lastTopLeft = w->windowRect().topLeft();
    }
    m_hooks.saveNativeState();
}

void CardSurface::onTapped()
{
    // A tap expands the two collapsed forms; in other forms it does nothing here.
    if (m_memory.form != QLatin1String(geometry::kNarrow)
        && m_memory.form != QLatin1String(geometry::kCapsule))
        return;
    // Copied, because applyForm overwrites the form before the log line below needs the old one.
    const QString from = m_memory.form;
    applyForm(QString::fromLatin1(geometry::kExpanded));
    m_hooks.saveOverlayMode(QString::fromLatin1(geometry::kExpanded));
    qInfo() << "native tap expands overlay from" << from << "pos:"
            << (m_window ? m_window->windowRect().topLeft() : QPoint());
}

void CardSurface::recordFormPosition()
{
    if (m_window)
        geometry::recordFormPosition(m_memory, m_window->windowRect().topLeft());
}

QJsonObject CardSurface::nativeState() const
{
    std::optional<QRect> rect;
    if (m_window)
        rect = m_window->windowRect();
    // Without a window the rectangle stays empty and the state is built from the memory alone.
    return geometry::buildNativeState(m_memory, rect);
}

void CardSurface::forceOnScreen(const QRect &windowRect)
{
    OverlayWindow *w = m_window.get();
    if (!w)
        return;
    // The reveal is ended first, so that the opacity, position and dock mode set below override
    // anything it applies.
    m_reveal.forceReveal();
    w->resizeTo(windowRect.size());
    w->moveTo(windowRect.topLeft());
    w->setOpacity(opacity::clampPercent(m_hooks.opacityPercent()) / 100.0);
    w->show();
    w->raise();
    w->reassertZOrder();
    w->setDockMode(m_memory.dockMode);
    // show() moves a newly made window to the anchor, so the old anchor would take the card back
    // to where it was.
    m_memory.anchor = {windowRect.topLeft(), true};
    m_lastTopLeft = windowRect.topLeft();
    m_hooks.saveNativeState();
}

void CardSurface::watchDisplayChanges()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Used for the screens present now and for those added later; Qt drops a screen's connections
    // when the screen object is destroyed.
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &CardSurface::followDisplayChange);
        connect(screen, &QScreen::availableGeometryChanged, this, &CardSurface::followDisplayChange);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                &CardSurface::followDisplayChange);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        followDisplayChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &CardSurface::followDisplayChange);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &CardSurface::followDisplayChange);
    // The card's own move to another screen counts as a change too. create() must come before this
    // call for the window to be watched.
    if (m_window)
        connect(m_window.get(), &QWindow::screenChanged, this, &CardSurface::followDisplayChange);
}

void CardSurface::followDisplayChange()
{
    OverlayWindow *w = m_window.get();
    if (!w)
        return;
    const QScreen *primary = QGuiApplication::primaryScreen();
    qInfo() << "display environment changed: screens" << QGuiApplication::screens().size()
            << "primary" << (primary ? primary->name() : QStringLiteral("-")) << "primaryAvailable"
            << (primary ? primary->availableGeometry() : QRect());
    const DisplayScreens screens = currentScreens();
    if (m_memory.expandedCardSize.isValid() && !m_memory.expandedCardSize.isEmpty())
        m_memory.expandedCardSize = geometry::clampCardSize(
            screens.list, screens.primary, w->windowRect(), m_memory.expandedCardSize);
    // Size comes before position: the clamp needs the final window size to tell what reaches past
    // the screen. The anchor is then taken from the result.
    w->resizeTo(geometry::windowSizeFor(m_memory.form, m_memory.expandedCardSize));
    w->requestUpdate();
    clampToScreen();
    m_memory.anchor = {w->windowRect().topLeft(), true};
    // The controller answers by bringing the main window back within the screens.
    emit displayChanged();
    m_hooks.saveNativeState();
}
