import QtQuick
import "theme"

// Strokes with round ends from one point to each of the given points, all as
// fractions of the item's size: check marks, chevrons and arrows drawn from
// rectangles (no canvas, no font, nothing to paint on the main thread).
Item {
    id: mark

    property point from: Qt.point(0.5, 0.5)
    property var to: []
    property color color: CardTheme.glyphGrey
    property real lineWidth: 1.4

    Repeater {
        model: mark.to
        Rectangle {
            required property point modelData
            readonly property real dx: (modelData.x - mark.from.x) * mark.width
            readonly property real dy: (modelData.y - mark.from.y) * mark.height

            x: mark.from.x * mark.width - mark.lineWidth / 2
            y: mark.from.y * mark.height - mark.lineWidth / 2
            width: Math.sqrt(dx * dx + dy * dy) + mark.lineWidth
            height: mark.lineWidth
            radius: height / 2
            color: mark.color
            antialiasing: true
            transform: Rotation {
                origin.x: mark.lineWidth / 2
                origin.y: mark.lineWidth / 2
                angle: Math.atan2(dy, dx) * 180 / Math.PI
            }
        }
    }
}
