import QtQuick
import "theme"

// "+" or "×" drawn from two bars (cross: true turns the plus by 45 degrees).
Item {
    id: glyph

    property color color: CardTheme.glyphGrey
    property bool cross: false
    property real lineWidth: 1.5

    width: 14
    height: 14

    Item {
        anchors.centerIn: parent
        width: glyph.width * 0.8
        height: width
        rotation: glyph.cross ? 45 : 0
        Rectangle {
            anchors.centerIn: parent
            width: parent.width
            height: glyph.lineWidth
            radius: height / 2
            color: glyph.color
            antialiasing: true
        }
        Rectangle {
            anchors.centerIn: parent
            width: glyph.lineWidth
            height: parent.height
            radius: width / 2
            color: glyph.color
            antialiasing: true
        }
    }
}
