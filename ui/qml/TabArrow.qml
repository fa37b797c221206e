import QtQuick
import "theme"

// A scroll arrow over one end of the tab pill.
Rectangle {
    id: arrow

    property string glyph: "‹"
    property string label: ""
    signal clicked()

    width: 14
    height: 26
    color: CardTheme.arrowFill
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
    CardLazyLoader {
        anchors.centerIn: parent
        wanted: arrow.visible   // few lists never need it
        sourceComponent: CardText {
            text: arrow.glyph
            font.pixelSize: CardTheme.textArrow
            color: CardTheme.ink3
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: arrow.clicked()
    }
}
