import QtQuick
import "theme"

// One palette colour of the list dialog; the chosen one wears a white border
// and a thin ring in its own colour.
Rectangle {
    id: swatch

    property bool chosen: false
    property string label

    signal picked()

    width: 20
    height: 20
    radius: 10
    border.width: chosen ? 2 : 1
    border.color: chosen ? CardTheme.white : CardTheme.fieldBorder

    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: chosen
    Accessible.onPressAction: swatch.picked()
    activeFocusOnTab: true
    Keys.onReturnPressed: swatch.picked()
    Keys.onEnterPressed: swatch.picked()
    Keys.onSpacePressed: swatch.picked()

    Rectangle {
        visible: swatch.chosen
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        z: -1
        color: CardTheme.clear
        border.width: 1.5
        border.color: swatch.color
    }
    MouseArea {
        anchors.fill: parent
        anchors.margins: -2
        cursorShape: Qt.PointingHandCursor
        onClicked: swatch.picked()
    }
    CardFocusRing { inset: -4; controlRadius: swatch.radius }
}
