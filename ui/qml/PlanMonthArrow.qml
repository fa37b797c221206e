import QtQuick
import "theme"

// A month step arrow of the month picker.
Item {
    id: arrow

    property string glyph
    property string label

    signal clicked()

    width: 30
    height: 30
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: arrow.clicked()
    activeFocusOnTab: true
    Keys.onReturnPressed: arrow.clicked()
    Keys.onEnterPressed: arrow.clicked()
    Keys.onSpacePressed: arrow.clicked()

    CardText {
        anchors.centerIn: parent
        text: arrow.glyph
        font.pixelSize: CardTheme.textPlus
        color: area.containsMouse || arrow.activeFocus ? CardTheme.accentDeep : CardTheme.ink2
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: arrow.clicked()
    }
    CardFocusRing { inset: 0; controlRadius: 7 }
}
