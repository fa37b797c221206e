import QtQuick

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
    color: strong ? (hovered ? "#FF7156" : "white") : (hovered ? "#FFF4EF" : "white")
    border.width: 1
    border.color: strong ? Qt.rgba(1, 113 / 255, 86 / 255, 0.34) : Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.16)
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
        font.pixelSize: 11
        color: button.strong ? (button.hovered ? "white" : "#E2543C") : "#6B5D57"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    FocusRing { controlRadius: button.radius }
}
