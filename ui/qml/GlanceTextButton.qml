import QtQuick

// A worded button of a leftover row ("继续", "搁置", "撤回", "带回").
Rectangle {
    id: button

    property string text: ""
    // The accent look invites the step that brings the task into today.
    property bool accent: false
    signal clicked()

    height: 20
    width: label.implicitWidth + 12
    radius: 6
    color: area.containsMouse ? "#FFF4EF" : "white"
    border.width: 1
    border.color: accent ? Qt.rgba(1, 113 / 255, 86 / 255, 0.30)
                         : Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.16)
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    CardText {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 11
        color: button.accent ? "#E2543C" : "#6B5D57"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
