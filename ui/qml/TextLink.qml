import QtQuick

// A bare text button that changes colour on hover.
CardText {
    id: link

    property string label: ""
    property color baseColor: "#E2543C"
    property color hoverColor: "#FF7156"
    signal clicked()

    text: label
    font.pixelSize: 10
    color: mouse.containsMouse ? hoverColor : baseColor
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: link.clicked()
    }
    FocusRing { controlRadius: 4 }
}
