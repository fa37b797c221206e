import QtQuick
import "theme"

// A small grey title over a group of menu rows (also the menus' headers).
Item {
    id: section

    property string text: ""

    objectName: "menuSection"
    width: parent ? parent.width : 0
    height: 20

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    CardText {
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, section.width - 18)
        text: section.text
        font.pixelSize: CardTheme.textSmall
        color: CardTheme.ink3
        elide: Text.ElideRight
    }
}
