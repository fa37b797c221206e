#pragma once

#include <QColor>
#include <QRegion>
#include <QSize>

class QQuickWindow;

// A card window's see-through margin needs a compositing manager: without one
// its pixels show black. The window then takes the card's own shape (its
// rounded rectangle inside the margin, corners cut) over an opaque background,
// in place, so the card itself does not move.
namespace cardshape {

// The background behind an opaque card (the page's and the card's paper).
inline const QColor kOpaqueBackground{0xFF, 0xF8, 0xF5};

// The card's rounded rectangle inside a window of that size.
QRegion cardRegion(const QSize &windowSize, int margin, int radius);

// With a compositing manager: no window shape and a transparent background;
// without one: the card region over kOpaqueBackground.
void apply(QQuickWindow &window, bool composited, int margin, int radius);

} // namespace cardshape
