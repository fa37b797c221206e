import QtQuick
import "theme"

// A bare text button that changes colour on hover.
CardText {
    id: link

    property string label: ""
    property color baseColor: CardTheme.accentDeep
    property color hoverColor: CardTheme.accent
    signal clicked()

    text: label
    font.pixelSize: CardTheme.textSmall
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
    CardFocusRing { controlRadius: 4 }
}
