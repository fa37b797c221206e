/*
 * Computes where the overlay and main windows go and how large they are, and converts the
 * remembered positions to and from JSON. It touches no window: callers pass screens, rectangles
 * and a WindowMemory, and get back a new rectangle, a plan or nothing when no change is needed.
 * Positions in WindowMemory are window corners, shadow margin included, while most overlay checks
 * work on the card inside; cardRect() and kMarginOffset convert between the two. planOverlayMode()
 * returns an updated copy of the memory, whereas recordFormPosition() writes to the caller's.
 */
#include "geometry.h"

#include <QJsonValue>

#include <algorithm>

namespace geometry {

namespace {

const QPoint kMarginOffset(kShadowMargin, kShadowMargin);
const QSize kMarginSize(2 * kShadowMargin, 2 * kShadowMargin);

bool is(const QString &text, const char *name)
{
    return text == QLatin1String(name);
}

// One coordinate kept inside [lo + inset, hi - inset] for a span of the given
// length, hi being the last pixel inside; when the span does not fit, the
// low edge wins.
int clampSpan(int v, int length, int lo, int hi, int inset)
{
    const int first = lo + inset;
    // With lo 0, hi 99, length 30 and inset 5 the start may lie between 5 and 65, so 90 becomes
    // 65. A length of 120 gives -25 here, and the result is 5.
    const int last = hi + 1 - inset - length;
    return std::max(first, std::min(v, std::max(first, last)));
}

QPoint clampPoint(const QPoint &p, const QSize &size, const QRect &area, int inset)
{
    return QPoint(clampSpan(p.x(), size.width(), area.left(), area.right(), inset),
                  clampSpan(p.y(), size.height(), area.top(), area.bottom(), inset));
}

// The screen whose whole geometry holds the point, or -1.
int screenAt(const QList<ScreenInfo> &screens, const QPoint &point)
{
    // Where screens overlap, as when mirrored, the first in the list wins.
    for (int i = 0; i < screens.size(); ++i) {
        if (screens.at(i).geometry.contains(point))
            return i;
    }
    return -1;
}

qint64 area(const QRect &r)
{
    // Widened before multiplying, so the product is not limited to the range of int.
    return qint64(r.width()) * r.height();
}

qint64 squaredDistance(const QPoint &a, const QPoint &b)
{
    const qint64 dx = qint64(a.x()) - b.x();
    const qint64 dy = qint64(a.y()) - b.y();
    return dx * dx + dy * dy;
}

// The index must come from a search of the same list; a negative one means no screen and selects
// the fallback.
QRect availableOr(const QList<ScreenInfo> &screens, int index, const QRect &fallback)
{
    return index >= 0 ? screens.at(index).available : fallback;
}

// "_native.overlay" keys
const QLatin1String kMode("mode");
const QLatin1String kCapsuleKey("capsule");
const QLatin1String kDockModeKey("dockMode");
const QLatin1String kX("x"), kY("y"), kW("w"), kH("h");
const QLatin1String kAnchorLeft("anchorLeft"), kAnchorTop("anchorTop");
const QLatin1String kCardW("cardW"), kCardH("cardH");
const QLatin1String kExpandedX("expandedX"), kExpandedY("expandedY");
// This pair is only read, as a substitute when expandedX and expandedY are not both present;
// buildNativeState() doesn't write it.
const QLatin1String kLastExpandedX("lastExpandedX"), kLastExpandedY("lastExpandedY");
const QLatin1String kCapsuleX("capsuleX"), kCapsuleY("capsuleY");
const QLatin1String kNarrowX("narrowX"), kNarrowY("narrowY");

void writePoint(QJsonObject &o, QLatin1String kx, QLatin1String ky, const QPoint &p)
{
    o.insert(kx, p.x());
    o.insert(ky, p.y());
}

void writeKnown(QJsonObject &o, QLatin1String kx, QLatin1String ky, const Remembered &r)
{
    // An unknown position leaves its keys out, which readPair() later takes as "not stored".
    if (r.known)
        writePoint(o, kx, ky, r.point);
}

// A stored pair counts only when both keys exist; a non-numeric member reads as 0.
std::optional<QPoint> readPair(const QJsonObject &o, QLatin1String kx, QLatin1String ky)
{
    if (!o.contains(kx) || !o.contains(ky))
        return std::nullopt;
    return QPoint(o.value(kx).toInt(), o.value(ky).toInt());
}

// Leaves out untouched when the pair is missing, so callers can try a second pair or keep the
// earlier value.
bool readKnown(const QJsonObject &o, QLatin1String kx, QLatin1String ky, Remembered &out)
{
    const auto p = readPair(o, kx, ky);
    if (p)
        out = Remembered{*p, true};
    return p.has_value();
}

}  // namespace

bool isForm(const QString &form)
{
    return is(form, kExpanded) || is(form, kNarrow) || is(form, kCapsule);
}

bool isDockMode(const QString &mode)
{
    return is(mode, kDockTop) || is(mode, kDockDesktop) || is(mode, kDockNormal);
}

QSize cardSizeFor(const QString &form, const QSize &expandedCardSize)
{
    if (is(form, kNarrow))
        return kNarrowCardSize;
    if (is(form, kCapsule))
        return kCapsuleCardSize;
    // An empty expanded size means that no size of the user's own is remembered.
    return expandedCardSize.isEmpty() ? kDefaultCardSize : expandedCardSize;
}

QSize windowSizeFor(const QString &form, const QSize &expandedCardSize)
{
    return cardSizeFor(form, expandedCardSize) + kMarginSize;
}

int cardCornerRadius(const QString &form)
{
    // Half the height makes the capsule's ends full half circles.
    return is(form, kCapsule) ? kCapsuleCardSize.height() / 2 : 20;
}

QRect cardRect(const QRect &windowRect)
{
    return windowRect.adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

QSize cardSizeOf(const QRect &windowRect)
{
    // Stays at least 1 by 1, even for a window smaller than its margins.
    return (windowRect.size() - kMarginSize).expandedTo(QSize(1, 1));
}

int primaryIndex(const QList<ScreenInfo> &screens, int primary)
{
    if (screens.isEmpty())
        return -1;
    // An index outside the list falls back to the first screen: 3 with two screens gives 0.
    return primary >= 0 && primary < screens.size() ? primary : 0;
}

// Tries three rules in turn: the screen holding the centre, the largest overlap with a work area,
// then the nearest work area centre. With at least one screen it always finds an index; -1 means
// the list is empty.
int screenForRect(const QList<ScreenInfo> &screens, int primary, const QRect &rect)
{
    if (screens.isEmpty())
        return -1;
    if (rect.width() <= 0 || rect.height() <= 0)
        return primaryIndex(screens, primary);

    const QPoint centre = rect.center();
    // Uses the whole screen, panels included, so a card centred over a taskbar still belongs to
    // that screen. With screens starting at x 0 and 1920, a rectangle at 1900 of width 100 has its
    // centre at 1949 and goes to the second.
    const int holding = screenAt(screens, centre);
    if (holding >= 0)
        return holding;

    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect overlap = screens.at(i).available.intersected(rect);
        // Strictly greater, so on equal overlaps the earlier screen stays.
        if (!overlap.isEmpty() && area(overlap) > bestArea) {
            best = i;
            bestArea = area(overlap);
        }
    }
    if (best >= 0)
        return best;

    int nearest = 0;
    qint64 nearestDistance = squaredDistance(screens.at(0).available.center(), centre);
    for (int i = 1; i < screens.size(); ++i) {
        const qint64 d = squaredDistance(screens.at(i).available.center(), centre);
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return nearest;
}

// Unlike screenForRect(), a point outside every screen goes to the primary one, not to the
// nearest.
QRect workAreaAt(const QList<ScreenInfo> &screens, int primary, const QPoint &point)
{
    int index = screenAt(screens, point);
    if (index < 0)
        index = primaryIndex(screens, primary);
    return availableOr(screens, index, kNoScreenArea);
}

QSize clampCardSize(const QList<ScreenInfo> &screens, int primary, const QRect &windowRect,
                    QSize size)
{
    // The card's centre picks the screen whose work area limits the size; an empty window
    // rectangle means there is no position yet, and the primary screen is used.
    int index = windowRect.isEmpty() ? -1 : screenAt(screens, cardRect(windowRect).center());
    if (index < 0)
        index = primaryIndex(screens, primary);
    const QRect a = availableOr(screens, index, kNoScreenArea);
    const int maxW = std::max(kMinCardSize.width(), a.width() - 2 * kShadowMargin);
    const int maxH = std::max(kMinCardSize.height(), a.height() - 2 * kShadowMargin);
    // The minimum is applied last and wins on a small screen. If the margin were 20, a work area
    // 1000 wide would allow a card of 960, or the minimum width if that is larger.
    return QSize(std::max(kMinCardSize.width(), std::min(size.width(), maxW)),
                 std::max(kMinCardSize.height(), std::min(size.height(), maxH)));
}

// Returns the new window corner, or nothing when the window can stay where it is or no screen is
// known.
std::optional<QPoint> clampOverlayToScreen(const QList<ScreenInfo> &screens, int primary,
                                           const QRect &windowRect)
{
    if (windowRect.isEmpty())
        return std::nullopt;
    const QRect card = cardRect(windowRect);
    const int index = screenForRect(screens, primary, card);
    if (index < 0)
        return std::nullopt;
    const QRect a = screens.at(index).available;
    // A card fully inside stays put even when it is closer to the edge than kScreenInset; the
    // inset applies only once the card has to move.
    if (a.contains(card))
        return std::nullopt;
    const QPoint moved = clampPoint(card.topLeft(), card.size(), a, kScreenInset);
    if (moved == card.topLeft())
        return std::nullopt;
    // The clamped point is the card's corner, so the margin is taken off to get the window's.
    return moved - kMarginOffset;
}

// Plans a change of form without applying it: the target rectangle and the new memory come back
// together, and the request's memory stays as it was. An unknown form or the current one gives
// nothing.
std::optional<OverlayModePlan> planOverlayMode(const OverlayModeRequest &request)
{
    const QString &form = request.form;
    WindowMemory m = request.memory;
    if (!isForm(form) || form == m.form)
        return std::nullopt;
    const std::optional<QRect> &window = request.windowRect;

    // Leaving the expanded card: remember where it was and how big.
    if (is(m.form, kExpanded) && window) {
        m.expandedPos = Remembered{window->topLeft(), true};
        const QSize card = cardSizeOf(*window);
        // A card still at the expected size stores nothing, so an empty expandedCardSize keeps
        // following the default.
        if (card != cardSizeFor(QLatin1String(kExpanded), m.expandedCardSize))
            m.expandedCardSize = clampCardSize(request.screens, request.primary, *window, card);
    }
    // Leaving the capsule moves the anchor to where the window is now; other forms keep an anchor
    // that is already known.
    if (is(m.form, kCapsule) || !m.anchor.known) {
        if (window)
            m.anchor.point = window->topLeft();
        m.anchor.known = true;
    }

    const QSize size = windowSizeFor(form, m.expandedCardSize);
    // Without a window the anchor stands in for the current position.
    const QPoint current = window ? window->topLeft() : m.anchor.point;
    QRect target(m.anchor.point, size);

    if (is(form, kExpanded)) {
        // The expanded form returns to its own remembered place and is clamped by its card, so the
        // shadow margin may hang over the screen edge. The anchor isn't changed on this path.
        target.moveTopLeft(m.expandedPos.known ? m.expandedPos.point : current);
        QRect card = cardRect(target);
        const int index = screenForRect(request.screens, request.primary, card);
        if (index >= 0) {
            card.moveTopLeft(clampPoint(card.topLeft(), card.size(),
                                        request.screens.at(index).available, kScreenInset));
            target.moveTopLeft(card.topLeft() - kMarginOffset);
        }
    } else {
        const Remembered &memo = is(form, kCapsule) ? m.capsulePos : m.narrowPos;
        QPoint p = memo.known ? memo.point : current;
        const int index = screenForRect(request.screens, request.primary, QRect(p, size));
        // Here the whole window, margin included, is kept inside the work area without an inset,
        // and the result becomes the new anchor. The form's own slot isn't written;
        // recordFormPosition() does that.
        if (index >= 0)
            p = clampPoint(p, size, request.screens.at(index).available, 0);
        target.moveTopLeft(p);
        m.anchor = Remembered{p, true};
    }

    // Set last, because the steps above compare m.form as the form being left.
    m.form = form;
    return OverlayModePlan{target, m};
}

void recordFormPosition(WindowMemory &memory, const QPoint &windowTopLeft)
{
    // The position goes to the slot of the memory's present form, so after a form change the new
    // memory has to be stored before this is called. Whatever is neither capsule nor narrow counts
    // as expanded.
    Remembered &slot = is(memory.form, kCapsule) ? memory.capsulePos
                       : is(memory.form, kNarrow) ? memory.narrowPos
                                                  : memory.expandedPos;
    slot = Remembered{windowTopLeft, true};
}

UserCardSize userCardSize(const QList<ScreenInfo> &screens, int primary, const QRect &windowRect,
                          const QSize &cardSize, const QSize &expandedCardSize)
{
    UserCardSize result;
    result.size = clampCardSize(screens, primary, windowRect, cardSize);
    result.adopt = result.size != expandedCardSize;
    // A window that already has the new size isn't resized again: if the limited card is 400 by
    // 500, the stored one 380 by 500 and the window fits 400 by 500, adopt is true and resize
    // false.
    result.resize = result.adopt && windowRect.size() != result.size + kMarginSize;
    return result;
}

QPoint defaultOverlayCorner(const QRect &area, const QSize &windowSize)
{
    // For a work area from 0 to 1919 with top 0 and a window 400 wide, this gives x 1919 - 400 -
    // 32 = 1487 and y 96.
    return QPoint(area.right() - windowSize.width() - 32, area.top() + 96);
}

QRect overlayPlacement(const QList<ScreenInfo> &screens, int primary, const QPoint &cursor,
                       const WindowMemory &memory)
{
    const QSize size = windowSizeFor(memory.form, memory.expandedCardSize);
    // The cursor only chooses the screen when no position is saved.
    const QPoint pos = memory.saved.known
                           ? memory.saved.point
                           : defaultOverlayCorner(workAreaAt(screens, primary, cursor), size);
    QRect rect(pos, size);
    // A saved position may lie on a screen that is no longer connected; the clamp brings it back
    // into view.
    if (const auto moved = clampOverlayToScreen(screens, primary, rect))
        rect.moveTopLeft(*moved);
    return rect;
}

MainPlacement mainWindowPlacement(const QRect &workArea)
{
    // The minimum is derived from the size already limited, so it can't exceed it. A work area of
    // 1920 by 1040 at the origin gives 960 by 640 at (480, 200); one of 800 by 600 gives the full
    // 800 by 600 with a minimum of 760 by 520.
    const QSize size(std::min(960, workArea.width()), std::min(640, workArea.height()));
    const QSize minimum(std::min(size.width(), 760), std::min(size.height(), 520));
    const QPoint centred(workArea.left() + (workArea.width() - size.width()) / 2,
                         workArea.top() + (workArea.height() - size.height()) / 2);
    return MainPlacement{QRect(clampPoint(centred, size, workArea, 0), size), minimum};
}

std::optional<MainClamp> clampMainWindow(const QList<ScreenInfo> &screens, int primary,
                                         const QRect &geometry)
{
    int index = screenAt(screens, geometry.center());
    if (index < 0)
        index = primaryIndex(screens, primary);
    if (index < 0)
        return std::nullopt;
    const QRect a = screens.at(index).available;
    // The size shrinks first, so the clamp below has a span that fits and can keep both edges
    // inside.
    const QSize size = geometry.size().boundedTo(a.size());
    const QRect clamped(clampPoint(geometry.topLeft(), size, a, 0), size);
    // No result when nothing changed, which spares the caller a needless move.
    if (clamped == geometry)
        return std::nullopt;
    return MainClamp{clamped, a};
}

QJsonObject buildNativeState(const WindowMemory &memory, const std::optional<QRect> &windowRect)
{
    QJsonObject o;
    o.insert(kMode, memory.form);
    o.insert(kCapsuleKey, memory.capsuleEnabled);
    o.insert(kDockModeKey, memory.dockMode);

    std::optional<QRect> r = windowRect;
    // Without a live window the saved corner and the form's computed size take its place, so a
    // known position isn't lost on saving.
    if (!r && memory.saved.known)
        r = QRect(memory.saved.point, windowSizeFor(memory.form, memory.expandedCardSize));
    if (r) {
        writePoint(o, kX, kY, r->topLeft());
        o.insert(kW, r->width());
        o.insert(kH, r->height());
        // An unknown anchor is written as the window's corner, the same substitute
        // restoreNativeState() uses.
        writePoint(o, kAnchorLeft, kAnchorTop,
                   memory.anchor.known ? memory.anchor.point : r->topLeft());
    } else {
        writeKnown(o, kAnchorLeft, kAnchorTop, memory.anchor);
    }
    if (!memory.expandedCardSize.isEmpty()) {
        o.insert(kCardW, memory.expandedCardSize.width());
        o.insert(kCardH, memory.expandedCardSize.height());
    }
    writeKnown(o, kExpandedX, kExpandedY, memory.expandedPos);
    writeKnown(o, kCapsuleX, kCapsuleY, memory.capsulePos);
    writeKnown(o, kNarrowX, kNarrowY, memory.narrowPos);

    // restoreNativeState() looks for this "overlay" object inside "_native".
    return QJsonObject{{QLatin1String("overlay"), o}};
}

// Reads every value with a fallback, so a missing or mistyped member leaves the default of
// WindowMemory or the next source in line. An empty document therefore still gives a usable
// memory.
WindowMemory restoreNativeState(const QJsonObject &document, bool pinned)
{
    WindowMemory m;
    const QJsonObject win = document.value(QLatin1String("win")).toObject();
    const QJsonObject o =
        document.value(QLatin1String("_native")).toObject().value(QLatin1String("overlay")).toObject();

    // The form comes from "win"; the overlay's own mode key isn't consulted.
    const QString form = win.value(QLatin1String("mode")).toString();
    if (isForm(form))
        m.form = form;
    const QJsonValue winCapsule = win.value(QLatin1String("capsule"));
    if (winCapsule.isBool())
        m.capsuleEnabled = winCapsule.toBool();
    // Read second so that the overlay's value overrides the one in "win"; anything but a real
    // boolean is ignored.
    const QJsonValue capsule = o.value(kCapsuleKey);
    if (capsule.isBool())
        m.capsuleEnabled = capsule.toBool();

    readKnown(o, kX, kY, m.saved);
    if (!readKnown(o, kAnchorLeft, kAnchorTop, m.anchor) && m.saved.known)
        m.anchor = m.saved;
    if (!readKnown(o, kExpandedX, kExpandedY, m.expandedPos))
        readKnown(o, kLastExpandedX, kLastExpandedY, m.expandedPos);
    readKnown(o, kCapsuleX, kCapsuleY, m.capsulePos);
    readKnown(o, kNarrowX, kNarrowY, m.narrowPos);
    if (const auto card = readPair(o, kCardW, kCardH)) {
        // Both sides must reach the minimum; one that is too small discards the pair and leaves
        // the size at its default.
        if (card->x() >= kMinCardSize.width() && card->y() >= kMinCardSize.height())
            m.expandedCardSize = QSize(card->x(), card->y());
    }

    QString dock = o.value(kDockModeKey).toString();
    if (dock.isEmpty())
        dock = win.value(QLatin1String("dock")).toString();
    // The pinned flag decides only when the chosen text is no known mode. An unknown, non-empty
    // overlay value ends here too, without a look at "win".
    if (!isDockMode(dock))
        dock = QLatin1String(pinned ? kDockTop : kDockNormal);
    m.dockMode = dock;
    return m;
}

}  // namespace geometry
