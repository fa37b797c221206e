import QtQuick
import "theme"

// A small label with a tinted background (ages, states).
Rectangle {
    property string label: ""
    property color ink: CardTheme.asideInk
    property color fill: CardTheme.clear

    height: 16
    width: tagText.implicitWidth + 9
    radius: 5
    color: fill
    Accessible.role: Accessible.StaticText
    Accessible.name: label
    CardText {
        id: tagText
        anchors.centerIn: parent
        text: parent.label
        font.pixelSize: CardTheme.textSmall
        color: parent.ink
    }
}
