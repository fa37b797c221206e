import QtQuick
import "theme"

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
    color: area.containsMouse ? CardTheme.peachButtonHover : CardTheme.white
    border.width: 1
    border.color: accent ? CardTheme.accentButtonBorder
                         : CardTheme.buttonBorder
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.clicked()

    CardText {
        id: label
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: CardTheme.textCaption
        color: button.accent ? CardTheme.accentDeep : CardTheme.ink2
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
