import QtQuick
import "theme"

// A small action of the leftovers bar: "keep" buttons are accent-bordered and
// fill on hover, "set aside" ones stay quiet.
Rectangle {
    id: button

    property string label: ""
    property bool strong: true
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    height: 18
    width: text.implicitWidth + 12
    radius: 6
    color: strong ? (hovered ? CardTheme.accent : CardTheme.white) : (hovered ? CardTheme.peachButtonHover : CardTheme.white)
    border.width: 1
    border.color: strong ? CardTheme.keepButtonBorder : CardTheme.buttonBorder
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    CardText {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: CardTheme.textCaption
        color: button.strong ? (button.hovered ? CardTheme.white : CardTheme.accentDeep) : CardTheme.ink2
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    CardFocusRing { controlRadius: button.radius }
}
