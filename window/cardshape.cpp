/*
 * Builds the outline of a rounded card and, without compositing, puts it on the window as its
 * mask. apply() derives background and mask from its arguments and sets each only when it differs,
 * so repeated calls with the same state change nothing.
 */
#include "cardshape.h"

#include <QQuickWindow>

#include <algorithm>

namespace cardshape {

QRegion cardRegion(const QSize &windowSize, int margin, int radius)
{
    const QRect card = QRect(QPoint(), windowSize).adjusted(margin, margin, -margin, -margin);
    if (card.isEmpty())
        return {};
    // Half the shorter side is the largest radius that fits: a 100 by 40 card with radius 30 gets
    // 20.
    const int r = std::clamp(radius, 0, std::min(card.width(), card.height()) / 2);
    if (r == 0)
        return QRegion(card);
    const QSize corner(2 * r, 2 * r);
    QRegion region(card.adjusted(r, 0, -r, 0));
    region += card.adjusted(0, r, 0, -r);
    // right() and bottom() are the last pixels inside, hence the + 1: for right() 109 and r 20 the
    // circle spans 70 to 109.
    for (const QPoint &at : {card.topLeft(), QPoint(card.right() + 1 - 2 * r, card.top()),
                             QPoint(card.left(), card.bottom() + 1 - 2 * r),
                             QPoint(card.right() + 1 - 2 * r, card.bottom() + 1 - 2 * r)})
        region += QRegion(QRect(at, corner), QRegion::Ellipse);
    return region;
}

void apply(QQuickWindow &window, bool composited, int margin, int radius)
{
    const QColor background = composited ? QColor(Qt::transparent) : kOpaqueBackground;
    if (window.color() != background) {
        // The clear colour also sets the alpha channel of a window made later;
        // one made while opaque must still turn see-through with a compositor.
        const QSurfaceFormat format = window.requestedFormat();
        window.setColor(background);
        window.setFormat(format);
    }
    // An empty region removes the mask.
    const QRegion shape = composited ? QRegion() : cardRegion(window.size(), margin, radius);
    if (window.mask() != shape)
        window.setMask(shape);
}

} // namespace cardshape
