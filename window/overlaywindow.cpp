/*
 * Runs the floating card's top-level window: it turns mouse events into taps, drags and edge
 * resizes, and keeps the stacking level, workspace, focus and desktop docking in step with the
 * dock mode. Presses, moves and releases pass through the window before the scene sees them; a
 * gesture goes to the window manager if it accepts, and otherwise runs manually from a start
 * rectangle and pointer position. Both paths finish by reporting through signals. While docked,
 * geometry calls are offered to the desktop layer first, and windowRect is the common source of
 * the current rectangle. Flag changes must be followed by reassertWindowLevel.
 */
#include "overlaywindow.h"

#include "app/settings.h"
#include "platform/windowmanager.h"
#include "window/cardshape.h"
#include "window/desktoplayer.h"
#include "window/geometry.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QScreen>
#include <QSurfaceFormat>

#include <cstdlib>

namespace {

// Each edge is its own bit, so a corner is the OR of two: left and top give 5. Left with right, or
// top with bottom, has no cursor of its own and gets the arrow.
constexpr int kEdgeLeft = 1;
constexpr int kEdgeRight = 2;
constexpr int kEdgeTop = 4;
constexpr int kEdgeBottom = 8;
constexpr int kEdgeBand = 5;         // grab band inside the card's border
constexpr int kCornerBand = 8;       // widened near the corners
constexpr int kMinCardWidth = 320;
constexpr int kMinCardHeight = 280;
constexpr int kSizeMax = 16777215;   // Qt's largest window size
constexpr int kSizeMovePatienceMs = 2000;

const QString kExpanded = QStringLiteral("expanded");
const QString kTop = QStringLiteral("top");
const QString kNormal = QStringLiteral("normal");
const QString kDesktop = QStringLiteral("desktop");

// Wall-clock time, used only to throttle drag reports. Tap timing uses event time stamps, which
// run on a different clock, so the two must not be compared with each other.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

int manhattan(const QPoint &a, const QPoint &b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

Qt::Edges toQtEdges(int mask)
{
    Qt::Edges edges;
    if (mask & kEdgeLeft)
        edges |= Qt::LeftEdge;
    if (mask & kEdgeRight)
        edges |= Qt::RightEdge;
    if (mask & kEdgeTop)
        edges |= Qt::TopEdge;
    if (mask & kEdgeBottom)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape cursorForEdges(int mask)
{
    switch (mask) {
    case kEdgeLeft:
    case kEdgeRight:
        return Qt::SizeHorCursor;
    case kEdgeTop:
    case kEdgeBottom:
        return Qt::SizeVerCursor;
    case kEdgeLeft | kEdgeTop:
    case kEdgeRight | kEdgeBottom:
        return Qt::SizeFDiagCursor;
    case kEdgeRight | kEdgeTop:
    case kEdgeLeft | kEdgeBottom:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Matches by class name, so derived controls count too and no private Qt Quick header is needed. A
// null item gives false.
bool isTextInput(const QQuickItem *item)
{
    return item
        && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")
            || item->inherits("QQuickTextField") || item->inherits("QQuickTextArea"));
}

// Half away from zero, as the gesture arithmetic expects.
QPoint roundedPoint(const QPointF &p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}

} // namespace

OverlayWindow::OverlayWindow(QWindow *parent)
    : QQuickView(parent)
    , m_settleTimer(this)
    , m_sizeMoveQuietTimer(this)
{
    setTitle(appDisplayName());
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // A see-through margin needs an alpha channel in the surface on X11.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    // The format has to be set before the platform window is created; an existing surface would
    // not pick up the alpha channel.
    setFormat(surface);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    // Every show leaves the keyboard where the user works; a click on the
    // card or an explicit activation gives it the focus.
    setProperty("_q_showWithoutActivating", true);

    m_settleTimer.setObjectName(QStringLiteral("settleTimer"));
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &OverlayWindow::settled);

    m_sizeMoveQuietTimer.setObjectName(QStringLiteral("sizeMoveQuietTimer"));
    m_sizeMoveQuietTimer.setSingleShot(true);
    connect(&m_sizeMoveQuietTimer, &QTimer::timeout, this, &OverlayWindow::finishSystemSizeMove);

    // The layer reaches the window only through these callbacks. They capture this, so the layer
    // must not outlive the window; the destructor takes care of that.
    desktopzorder::DesktopLayer::Hooks hooks;
    hooks.window = [this]() -> QWindow * { return this; };
    hooks.geometry = [this] { return geometry(); };
    hooks.devicePixelRatio = [this] { return devicePixelRatio(); };
    hooks.update = [this] { update(); };
    hooks.isVisible = [this] { return isVisible(); };
    hooks.restyle = [this] { applyNativeOpacity(); };
    // A child too, so that it can be found like the window's own timers.
    m_desktopLayer = std::make_unique<desktopzorder::DesktopLayer>(std::move(hooks), this);

    connect(m_desktopLayer.get(), &desktopzorder::DesktopLayer::mountedChanged, this,
            [this](bool mounted) {
                // m_desktopMounted mirrors the layer's state and decides between system and manual
                // gestures, and between the above and below levels. The passive style is reapplied
                // on unmounting too, because the card must then accept focus again.
                m_desktopMounted = mounted;
                if (mounted)
                    applyNativeOpacity();
                applyPassiveStyle();
            });
    connect(m_desktopLayer.get(), &desktopzorder::DesktopLayer::hostChanged, this,
            [this] { applyNativeOpacity(); });
    connect(this, &QQuickWindow::activeFocusItemChanged, this,
            &OverlayWindow::onActiveFocusItemChanged);
    connect(this, &QWindow::activeChanged, this, &OverlayWindow::onActiveChanged);
    connect(m_desktopLayer.get(), &desktopzorder::DesktopLayer::hostLost, this,
            &OverlayWindow::onHostLost);
}

OverlayWindow::~OverlayWindow()
{
    // The layer unmounts on destruction; the dying window needs no restyling.
    m_desktopLayer->disconnect(this);
    // The layer is destroyed here, while the window is still whole, because unmounting may call
    // the hooks. Left to QObject's child cleanup, it would run after this class's members are
    // gone.
    m_desktopLayer.reset();
}

void OverlayWindow::setShadowMargin(int margin)
{
    // A negative margin counts as 0. The minimum window size and the card shape both include the
    // margin, so both are recomputed.
    m_shadowMargin = qMax(0, margin);
    updateSizeConstraints();
    applyCardShape();
}

void OverlayWindow::setAlwaysOnTop(bool onTop)
{
    if (m_alwaysOnTop == onTop)
        return;
    // While docked only the flag is stored, as the level belongs to the desktop layer then. The
    // next setDockMode overwrites the flag with the value that follows from its mode.
    m_alwaysOnTop = onTop;
    if (!m_desktopMounted)
        platform::wm::setAbove(this, m_alwaysOnTop);
    emit alwaysOnTopChanged();
}

void OverlayWindow::setDockMode(const QString &mode)
{
    // The signal carries the mode left after applyDockLayer, not the one asked for: a switch from
    // top to desktop whose mount fails reports normal.
    const QString normalised = (mode == kDesktop || mode == kNormal) ? mode : kTop;
    const bool changed = normalised != m_dockMode;
    m_dockMode = normalised;
    applyDockLayer();
    if (changed)
        emit dockModeChanged(m_dockMode);
}

void OverlayWindow::setInputTransparent(bool transparent)
{
    // Without a platform window the request is dropped, not stored, so it takes effect only when
    // made after the window has been created.
    if (!handle())
        return;
    if (flags().testFlag(Qt::WindowTransparentForInput) == transparent)
        return;
    // Changes the input shape of the live window; no hide, no re-creation.
    setFlag(Qt::WindowTransparentForInput, transparent);
    if (!transparent)
        platform::wm::resetInputShape(this);   // the whole card, at every later size
    reassertWindowLevel();
    qInfo() << "overlay input transparent:" << transparent;
}

void OverlayWindow::setCompositing(bool composited)
{
    m_composited = composited;
    applyCardShape();
}

void OverlayWindow::setOverlayMode(const QString &form)
{
    // The form is set first because the size limits and the corner radius below are read from it.
    // The window is not resized here; that is left to the caller.
    m_overlayMode = form;
    m_tapCandidate = false;
    m_dragging = false;
    // The system gesture is cleared directly and not through finishSystemSizeMove, which can emit
    // userResized and would report a size in the middle of a form switch.
    m_inSizeMove = false;
    m_sizeMoveQuietTimer.stop();
    if (m_resizing)
        endManualResize();
    restoreCursor();
    updateSizeConstraints();
    applyCardShape();
}

// The layer gets the first try, and a false result leaves the move to Qt. setWindowGeometry and
// resizeTo follow the same pattern, so callers need not know whether the card is docked.
void OverlayWindow::moveTo(const QPoint &topLeft)
{
    if (!m_desktopLayer->moveTo(topLeft))
        setPosition(topLeft);
}

void OverlayWindow::setWindowGeometry(const QRect &rect)
{
    if (!m_desktopLayer->setGeometry(rect))
        setGeometry(rect);
}

void OverlayWindow::resizeTo(const QSize &size)
{
    if (!m_desktopLayer->resize(size))
        resize(size);
}

QRect OverlayWindow::windowRect() const
{
    // While docked the layer's rectangle takes precedence over Qt's geometry; an empty one means
    // it has none to give, and Qt's is used.
    if (m_desktopMounted) {
        const QRect mounted = m_desktopLayer->mountedRect();
        if (!mounted.isEmpty())
            return mounted;
    }
    return geometry();
}

QSize OverlayWindow::cardSize() const
{
    const QSize size = windowRect().size();
    return QSize(qMax(1, size.width() - 2 * m_shadowMargin),
                 qMax(1, size.height() - 2 * m_shadowMargin));
}

void OverlayWindow::beginNativeDrag()
{
    // A docked card skips the window manager and is dragged manually. An undocked one falls back
    // to the same manual path when the system move is refused.
    if (!m_desktopMounted) {
        if (systemMove()) {
            beginSystemSizeMove();
            releaseSceneGrab(QPointingDevice::primaryPointingDevice(),
                             mapFromGlobal(QCursor::pos()), QCursor::pos());
            return;
        }
        qWarning() << "native drag: startSystemMove failed";
    }
    m_tapCandidate = false;
    startManualDrag(QCursor::pos());
    emit nativeDragStarted();
}

bool OverlayWindow::showOverlayWindow()
{
    // Qt can still hold a handle whose native window is gone. destroy() drops that handle so that
    // show() creates a new one, and false tells the caller that the old placement is lost.
    if (handle() && !platform::wm::nativeWindowExists(this)) {
        qWarning() << "overlay native window was destroyed, recreating";
        hide();
        destroy();
        show();
        applyNativeOpacity();
        return false;
    }
    show();
    if (m_desktopMounted && !m_desktopLayer->ensureShown()) {
        m_desktopMounted = false;
        return false;
    }
    applyNativeOpacity();
    return true;
}

void OverlayWindow::reassertZOrder()
{
    if (!m_desktopMounted)
        platform::wm::setAbove(this, m_alwaysOnTop);
}

// Distances count from the card's border, not the window's. With margin 10 and a 470 x 620 window,
// right is 459 and bottom 609. Point (14, 300) is 4 from the left, inside the 5 pixel band, and
// gives 1. Point (17, 300) is 7 away and gives 0, but (17, 17) is within 8 of both left and top
// and gives 5.
int OverlayWindow::hitTestEdges(const QPoint &point) const
{
    if (m_overlayMode != kExpanded)
        return 0;
    const QSize size = windowRect().size();
    const int m = m_shadowMargin;
    const int right = size.width() - m - 1;
    const int bottom = size.height() - m - 1;
    if (point.x() < m || point.x() > right || point.y() < m || point.y() > bottom)
        return 0;
    const int dl = point.x() - m;
    const int dr = right - point.x();
    const int dt = point.y() - m;
    const int db = bottom - point.y();
    int mask = 0;
    if (dl < kEdgeBand || (dl < kCornerBand && (dt < kCornerBand || db < kCornerBand)))
        mask |= kEdgeLeft;
    if (dr < kEdgeBand || (dr < kCornerBand && (dt < kCornerBand || db < kCornerBand)))
        mask |= kEdgeRight;
    if (dt < kEdgeBand || (dt < kCornerBand && (dl < kCornerBand || dr < kCornerBand)))
        mask |= kEdgeTop;
    if (db < kEdgeBand || (db < kCornerBand && (dl < kCornerBand || dr < kCornerBand)))
        mask |= kEdgeBottom;
    return mask;
}

// Only mouse press, move and release are intercepted. Each handler decides whether to consume the
// event or pass it on to QQuickView, which is how the scene gets its input.
bool OverlayWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return handleMousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return handleMouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return handleMouseRelease(static_cast<QMouseEvent *>(event));
    default:
        return QQuickView::event(event);
    }
}

void OverlayWindow::resizeEvent(QResizeEvent *event)
{
    QQuickView::resizeEvent(event);
    applyCardShape();
    // The first report replaces the long initial wait with the short one, and each later report
    // restarts it, so the gesture counts as over once the window has been still for kSettleMs.
    if (m_inSizeMove)
        m_sizeMoveQuietTimer.start(kSettleMs);
    restartSettleTimer();
}

void OverlayWindow::moveEvent(QMoveEvent *event)
{
    QQuickView::moveEvent(event);
    if (m_dragging) {
        const qint64 now = nowMs();
        // At most one report per kDragMoveThrottleMs: after one at 1000 ms, a move at 1200 is
        // silent and one at 1250 is reported. The release handler sends an unthrottled one, so the
        // final position is not missed.
        if (now - m_lastDragMoveMs >= kDragMoveThrottleMs) {
            m_lastDragMoveMs = now;
            emit nativeDragMoved();
        }
    }
    if (m_inSizeMove)
        m_sizeMoveQuietTimer.start(kSettleMs);
    restartSettleTimer();
}

bool OverlayWindow::systemMove()
{
    return startSystemMove();
}

bool OverlayWindow::systemResize(Qt::Edges edges)
{
    return startSystemResize(edges);
}

// Tap timing uses the events' own time stamps (the display server's clock for
// real input), so a gesture is judged by when it happened, not by when it was
// processed, and tests can state the timing of their synthesized events.
bool OverlayWindow::handleMousePress(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;
    const QPoint pos = roundedPoint(event->position());

    if (left && m_inSizeMove)
        finishSystemSizeMove();   // a new press means the window manager let go

    // A manual gesture still marked as running here never got its release. It is dropped without
    // userResized or nativeDragMoved, and this press then starts afresh.
    if (left && (m_resizing || m_manualDrag)) {
        qInfo() << "stale manual gesture state cleared on next press";
        if (m_resizing)
            endManualResize();
        m_manualDrag = false;
        m_dragging = false;
        restoreCursor();
    }

    if (left && m_overlayMode == kExpanded && !m_resizing) {
        const int mask = hitTestEdges(pos);
        // A press on an edge is consumed, so scene items under the grab band do not get it. Docked
        // cards, and windows whose system resize is refused, are resized manually.
        if (mask != 0) {
            m_tapCandidate = false;
            m_dragging = false;
            if (!m_desktopMounted && systemResize(toQtEdges(mask))) {
                beginSystemSizeMove();
            } else {
                startManualResize(mask, roundedPoint(event->globalPosition()));
            }
            emit resizeStarted();
            event->accept();
            return true;
        }
    }

    // Only the small forms collect taps and start drags from a plain press. The press still goes
    // to the scene, since it is not yet known whether it becomes a tap, a drag or a click on an
    // item.
    if (left && m_overlayMode != kExpanded) {
        if (m_dragging) {
            qInfo() << "stale drag state cleared on next press";
            m_dragging = false;
        }
        m_pressPos = pos;
        m_pressTimeMs = qint64(event->timestamp());
        m_tapCandidate = true;
        m_dragging = false;
    }
    return QQuickView::event(event);
}

bool OverlayWindow::handleMouseMove(QMouseEvent *event)
{
    // The event's global position is where the pointer was for this very
    // move (the grab delivers it even outside the window).
    const QPoint global = roundedPoint(event->globalPosition());

    if (m_resizing) {
        updateManualResize(global);
        event->accept();
        return true;
    }

    if (m_manualDrag) {
        // The position is the start corner plus the whole pointer travel, so skipped events cause
        // no drift. From corner (100, 50), a pointer going from (300, 200) to (310, 195) puts the
        // card at (110, 45).
        moveTo(m_manualDragStartRect.topLeft() + (global - m_manualDragCursor));
        return QQuickView::event(event);
    }

    // The pointer is back without the button: the window manager let go.
    if (m_inSizeMove && !event->buttons().testFlag(Qt::LeftButton))
        finishSystemSizeMove();

    const QPoint pos = roundedPoint(event->position());
    // The distance is the sum of both axes: an offset of (2, 2) makes 4 and is still a tap, while
    // (3, 2) makes 5 and starts a drag.
    if (m_tapCandidate && !m_dragging && event->buttons().testFlag(Qt::LeftButton)
        && manhattan(pos, m_pressPos) > kTapDistance) {
        m_tapCandidate = false;
        m_dragging = true;
        m_lastDragMoveMs = nowMs();
        // The scene gets this move before the window manager may take the pointer, and its result
        // is kept because the event must not be delivered twice.
        const bool handled = QQuickView::event(event);
        emit nativeDragStarted();
        if (!m_desktopMounted) {
            if (systemMove()) {
                beginSystemSizeMove();
                releaseSceneGrab(event->pointingDevice(), event->position(),
                                 event->globalPosition());
                return handled;
            }
            qWarning() << "native drag: startSystemMove failed";
        }
        // The drag starts from the present pointer position, not from the press, so the card does
        // not jump by the tap distance.
        startManualDrag(global);
        return handled;
    }

    const bool handled = QQuickView::event(event);
    if (event->buttons() == Qt::NoButton && !m_inSizeMove)
        updateEdgeCursor(pos);
    return handled;
}

bool OverlayWindow::handleMouseRelease(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;

    if (m_resizing) {
        // Releasing another button is swallowed but does not end the resize.
        if (left) {
            // The resize is ended before the signal and the timer: restartSettleTimer does nothing
            // while m_resizing is set, and listeners should find isManualResizing false.
            endManualResize();
            restoreCursor();
            update();
            emit userResized(cardSize());
            restartSettleTimer();
        }
        event->accept();
        return true;
    }

    if (m_manualDrag) {
        m_manualDrag = false;
        m_dragging = false;
        emit nativeDragMoved();
        event->accept();
        return true;
    }

    if (left) {
        if (m_inSizeMove)
            finishSystemSizeMove();
        if (m_dragging) {
            m_tapCandidate = false;
            m_dragging = false;
            emit nativeDragMoved();
            event->accept();
            return true;
        }
        if (m_tapCandidate) {
            const QPoint pos = roundedPoint(event->position());
            // Time stamps that run backwards give a negative value and are not a tap. The limit is
            // exclusive: 799 ms is a tap, 800 is not.
            const qint64 elapsed = qint64(event->timestamp()) - m_pressTimeMs;
            const bool tap = manhattan(pos, m_pressPos) <= kTapDistance && elapsed >= 0
                && elapsed < kTapMs;
            m_tapCandidate = false;
            m_dragging = false;
            // The scene finishes the release before tapped is emitted, so a listener that switches
            // the form does not act in the middle of the delivery.
            const bool handled = QQuickView::event(event);
            if (tap)
                emit tapped();
            return handled;
        }
    }
    return QQuickView::event(event);
}

void OverlayWindow::applyDockLayer()
{
    // The flag follows from the mode, replacing whatever setAlwaysOnTop stored. alwaysOnTopChanged
    // below is emitted on every call, even when the value stays the same.
    m_alwaysOnTop = m_dockMode == kTop;
    if (m_dockMode == kDesktop) {
        // Without a usable desktop host the card stays an ordinary window.
        if (!m_desktopLayer->mount())
            m_dockMode = kNormal;
    } else {
        m_desktopLayer->unmount();
    }
    applyPassiveStyle();
    if (!m_desktopMounted) {
        platform::wm::setAbove(this, m_alwaysOnTop);
        applyWorkspaces();
    }
    emit alwaysOnTopChanged();
}

// Above every window the card is with the user on every workspace, as it is
// docked on the desktop; at the normal level it stays on its own workspace.
void OverlayWindow::applyWorkspaces()
{
    // The state is set when on top but cleared only if the window has it, so a normal card that is
    // already on one workspace causes no request.
    if (m_alwaysOnTop || platform::wm::isOnAllDesktops(this))
        platform::wm::setOnAllDesktops(this, m_alwaysOnTop);
}

void OverlayWindow::applyCardShape()
{
    // Margin, compositing, form and window size all feed the shape, so a change to any of them has
    // to end in this call.
    cardshape::apply(*this, m_composited, m_shadowMargin,
                     geometry::cardCornerRadius(m_overlayMode));
}

void OverlayWindow::applyPassiveStyle()
{
    if (!handle())
        return;
    // A docked card refuses focus until a text field needs it. The early return matters because
    // every flag change disturbs the window level and has to be repaired.
    const bool passive = m_desktopMounted && m_desktopPassive;
    if (flags().testFlag(Qt::WindowDoesNotAcceptFocus) == passive)
        return;
    setFlag(Qt::WindowDoesNotAcceptFocus, passive);
    reassertWindowLevel();
    qInfo() << "desktop passive:" << passive;
}

void OverlayWindow::applyNativeOpacity()
{
    if (!handle())
        return;
    // An opacity outside 0 to 1 is written back clamped, for example 1.2 as 1; one within range is
    // left alone.
    const qreal level = qBound(qreal(0), opacity(), qreal(1));
    if (!qFuzzyCompare(level, opacity()))
        setOpacity(level);
    applyPassiveStyle();
}

// Any change of the window's flags makes Qt restate the above and below
// states from its own hints, which this window never sets; restore ours.
void OverlayWindow::reassertWindowLevel()
{
    if (m_desktopMounted)
        platform::wm::setBelow(this, true);
    else
        platform::wm::setAbove(this, m_alwaysOnTop);
}

void OverlayWindow::updateSizeConstraints()
{
    // The small forms lift the limits, because a 56 x 56 capsule could not be reached under the
    // expanded minimum, which is 340 x 300 with a margin of 10.
    if (m_overlayMode != kExpanded) {
        setMinimumSize(QSize(0, 0));
        setMaximumSize(QSize(kSizeMax, kSizeMax));
        return;
    }
    setMinimumSize(QSize(kMinCardWidth + 2 * m_shadowMargin,
                         kMinCardHeight + 2 * m_shadowMargin));
    // The maximum depends on the screen under the window's centre, so the limits are refreshed at
    // the start of every resize in case the card has changed screens.
    QScreen *target = QGuiApplication::screenAt(windowRect().center());
    if (!target)
        target = QGuiApplication::primaryScreen();
    setMaximumSize(target ? target->availableGeometry().size() : QSize(kSizeMax, kSizeMax));
}

void OverlayWindow::restartSettleTimer()
{
    // Nothing settles while the card is hidden or a gesture runs; the end of the gesture calls
    // this again. Each call restarts the wait, so settled comes once, after the last change.
    if (!isVisible() || m_resizing || m_inSizeMove)
        return;
    m_settleTimer.start();
}

void OverlayWindow::beginSystemSizeMove()
{
    m_inSizeMove = true;
    m_sizeMoveStartSize = windowRect().size();
    updateSizeConstraints();
    // Some window managers report the new geometry only when the gesture
    // ends, so the first report may be a while coming.
    m_sizeMoveQuietTimer.start(kSizeMovePatienceMs);
}

void OverlayWindow::finishSystemSizeMove()
{
    // Several events can signal the end of the gesture: the quiet timer, a release, a new press or
    // a move without the button. The first one does the work and the others return here.
    if (!m_inSizeMove)
        return;
    m_inSizeMove = false;
    m_sizeMoveQuietTimer.stop();
    const QSize size = windowRect().size();
    // A pure move keeps its size and reports nothing; only a changed size on the expanded form
    // counts as the user's resize.
    if (size != m_sizeMoveStartSize && m_overlayMode == kExpanded) {
        m_sizeMoveStartSize = size;
        emit userResized(cardSize());
    }
    restartSettleTimer();
}

// The window manager now owns the pointer and the scene will never see the
// release of the press it is holding; hand it one after the current delivery.
void OverlayWindow::releaseSceneGrab(const QPointingDevice *device, const QPointF &local,
                                     const QPointF &global)
{
    QTimer::singleShot(0, this, [this, device, local, global] {
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                            Qt::NoButton, QGuiApplication::keyboardModifiers(),
                            device ? device : QPointingDevice::primaryPointingDevice());
        // The release goes straight to QQuickView and past this class's own handler, which would
        // take it for the end of the system move. The timer is bound to this, so nothing is
        // delivered once the window is gone.
        QQuickView::event(&release);
    });
}

void OverlayWindow::startManualDrag(const QPoint &cursor)
{
    // The two flags have different jobs: m_manualDrag makes pointer moves move the window, and
    // m_dragging makes moveEvent report the movement.
    m_manualDrag = true;
    m_dragging = true;
    m_manualDragCursor = cursor;
    m_manualDragStartRect = windowRect();
}

void OverlayWindow::startManualResize(int edges, const QPoint &cursor)
{
    m_resizing = true;
    m_resizeEdges = edges;
    m_resizeCursorStart = cursor;
    m_resizeStartRect = windowRect();
    updateSizeConstraints();
    // The grab keeps moves and the release coming when the pointer leaves the window, which
    // happens at once when an edge is pulled outwards.
    setMouseGrabEnabled(true);
    setCursor(cursorForEdges(edges));
    m_cursorOverridden = true;
}

void OverlayWindow::updateManualResize(const QPoint &cursor)
{
    const QPoint delta = cursor - m_resizeCursorStart;
    const QRect start = m_resizeStartRect;
    int width = start.width();
    int height = start.height();
    if (m_resizeEdges & kEdgeLeft)
        width -= delta.x();
    else if (m_resizeEdges & kEdgeRight)
        width += delta.x();
    if (m_resizeEdges & kEdgeTop)
        height -= delta.y();
    else if (m_resizeEdges & kEdgeBottom)
        height += delta.y();
    const QSize lo = minimumSize();
    const QSize hi = maximumSize();
    // The lower bound wins when the limits cross.
    width = qMax(qMax(lo.width(), 1), qMin(width, qMax(hi.width(), 1)));
    height = qMax(qMax(lo.height(), 1), qMin(height, qMax(hi.height(), 1)));
    // The origin is derived from the clamped size so that the opposite edge stays put. With x 100
    // and width 470, pulling the left edge 200 to the right asks for 270, is held at 340 and gives
    // x 230; the right side stays at 570.
    const int x = (m_resizeEdges & kEdgeLeft) ? start.x() + start.width() - width : start.x();
    const int y = (m_resizeEdges & kEdgeTop) ? start.y() + start.height() - height : start.y();
    setWindowGeometry(QRect(x, y, width, height));
}

void OverlayWindow::endManualResize()
{
    m_resizing = false;
    m_resizeEdges = 0;
    setMouseGrabEnabled(false);
}

void OverlayWindow::restoreCursor()
{
    // The cursor is unset only if this class set it, so repeated calls are harmless.
    if (!m_cursorOverridden)
        return;
    m_cursorOverridden = false;
    unsetCursor();
}

void OverlayWindow::updateEdgeCursor(const QPoint &point)
{
    const int mask = m_resizing ? m_resizeEdges : hitTestEdges(point);
    if (mask == 0) {
        restoreCursor();
        return;
    }
    setCursor(cursorForEdges(mask));
    m_cursorOverridden = true;
}

QQuickItem *OverlayWindow::focusedTextItem() const
{
    if (isTextInput(activeFocusItem()))
        return activeFocusItem();
    // While the window is inactive the focus chain is kept but not active.
    QQuickItem *item = contentItem();
    // Each focus scope remembers its own focused child, so nested scopes are followed down to the
    // innermost item.
    while (item && item->isFocusScope() && item->scopedFocusItem())
        item = item->scopedFocusItem();
    return isTextInput(item) ? item : nullptr;
}

void OverlayWindow::onActiveFocusItemChanged()
{
    if (!isTextInput(activeFocusItem()) || !m_desktopMounted || !handle())
        return;
    // Typing needs keyboard focus, which the passive style refuses.
    if (flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        // The flag has to go before requestActivate, as a window that does not accept focus would
        // not get the keyboard.
        setFlag(Qt::WindowDoesNotAcceptFocus, false);
        reassertWindowLevel();
        qInfo() << "desktop passive: false (text input)";
    }
    requestActivate();
}

void OverlayWindow::onActiveChanged()
{
    if (isActive() || !m_desktopMounted)
        return;
    // When a docked card loses activation, its text field gives up the focus before the window
    // goes back to refusing it.
    if (QQuickItem *item = focusedTextItem())
        item->setFocus(false);
    applyPassiveStyle();
}

void OverlayWindow::onHostLost()
{
    qWarning() << "overlay window lost while docked, recreating";
    m_desktopMounted = false;
    if (m_dockMode != kDesktop || !isVisible())
        return;
    // Recreation waits for the event loop, so the layer is not mounted again from inside its own
    // signal. Mode and visibility are checked again because either may have changed by then.
    QTimer::singleShot(0, this, [this] {
        if (m_dockMode != kDesktop || !isVisible())
            return;
        hide();
        destroy();
        show();
        applyDockLayer();
    });
}
