import QtQuick
import "theme"

// The card's soft shadow: 14 stacked rounded rectangles around the card, each
// adding only the difference between its inner and outer darkness, so the
// rim never stacks up dark. Each is drawn as the ring outside the card only
// (the card covers the rest), which keeps the first frame cheap where the
// graphics are rendered in software.
Item {
    id: shadow

    property real radius: 0

    readonly property int layers: 14
    readonly property real extent: 9
    readonly property real maxAlpha: 0.13
    readonly property real step: extent / layers

    // Cumulative darkness at distance d outside the card's edge.
    function darkness(d) {
        const u = Math.max(0, Math.min(1, d / extent))
        return maxAlpha * Math.pow(1 - u * u, 2)
    }
    function layerAlpha(i) {
        const inner = darkness(step * (i + 0.5))
        const outer = i < layers - 1 ? darkness(step * (i + 1.5)) : 0
        return 1 - (1 - inner) / (1 - outer)
    }

    Repeater {
        model: shadow.layers
        Rectangle {
            required property int index
            readonly property real spread: shadow.extent * (index + 1) / shadow.layers
            x: -spread
            y: -spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            antialiasing: true
            color: CardTheme.clear
            border.width: spread
            border.color: CardTheme.shadow(shadow.layerAlpha(index))
        }
    }
}
