import QtQuick
import "theme"

// A small square button of the card with a hover wash and a delayed tip.
Item {
    id: button

    property string tip: ""
    property bool active: false          // keeps the wash, e.g. while its view is open
    property real washRadius: 7
    readonly property bool hovered: mouse.containsMouse
    default property alias content: face.data

    signal clicked()

    width: 24
    height: 24
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()

    Rectangle {
        anchors.fill: parent
        radius: button.washRadius
        color: CardTheme.hoverWash
        visible: button.hovered || button.active || button.activeFocus
    }
    Item {
        id: face
        anchors.fill: parent
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    CardTip {
        anchors.fill: parent
        text: button.tip
        hovered: button.hovered
    }
}
