import QtQuick
import "theme"

// The one check-mark shape of the card: a polyline with round ends.
CardMark {
    property color strokeColor: CardTheme.accent
    property real strokeWidth: 2

    from: Qt.point(0.41, 0.77)
    to: [Qt.point(0.18, 0.53), Qt.point(0.83, 0.24)]
    color: strokeColor
    lineWidth: strokeWidth
}
