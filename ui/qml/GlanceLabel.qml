import QtQuick
import "theme"

// A small coloured tag in a glance row's tail (a leftover's state, "带到今天").
Rectangle {
    id: tag

    property string text: ""
    property color textColor: CardTheme.ageInk

    height: 17
    width: label.implicitWidth + 9
    radius: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    CardText {
        id: label
        anchors.centerIn: parent
        text: tag.text
        font.pixelSize: CardTheme.textSmall
        color: tag.textColor
    }
}
