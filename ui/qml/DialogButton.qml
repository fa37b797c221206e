import QtQuick
import "theme"

// A push button of the card's dialogs and panels: a rounded fill that changes
// on hover and a centred label.
Rectangle {
    id: button

    property string label
    readonly property string text: label
    property color fill: CardTheme.white
    property color hoverFill: fill
    property color labelColor: CardTheme.ink
    property int labelPx: 12
    property bool strong: false
    readonly property bool hovered: area.containsMouse

    signal clicked()

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: 28
    radius: 8
    color: hovered ? hoverFill : fill

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()
    activeFocusOnTab: true
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()

    CardText {
        id: caption
        anchors.centerIn: parent
        text: button.label
        font.pixelSize: button.labelPx
        font.weight: button.strong ? CardTheme.strong : Font.Normal
        color: button.labelColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    CardFocusRing { controlRadius: button.radius }
}
