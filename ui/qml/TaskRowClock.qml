import QtQuick
import "theme"

// A clock face outline with two hands, from rectangles (no canvas needed).
Item {
    id: clock

    property color color: CardTheme.glyphGrey
    property real lineWidth: 1.3

    width: 14
    height: 14

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: CardTheme.clear
        border.width: clock.lineWidth
        border.color: clock.color
        antialiasing: true
    }
    Rectangle {
        x: (clock.width - clock.lineWidth) / 2
        y: clock.height * 0.25
        width: clock.lineWidth
        height: clock.height * 0.25 + clock.lineWidth / 2
        radius: clock.lineWidth / 2
        color: clock.color
    }
    Rectangle {
        x: (clock.width - clock.lineWidth) / 2
        y: (clock.height - clock.lineWidth) / 2
        width: clock.width * 0.22 + clock.lineWidth / 2
        height: clock.lineWidth
        radius: clock.lineWidth / 2
        color: clock.color
    }
}
