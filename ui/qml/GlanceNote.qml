import QtQuick
import "theme"

// A footer note of the glance.
CardText {
    objectName: "glanceNote"
    font.pixelSize: CardTheme.textSmall
    color: CardTheme.iconGrey
    lineHeight: 1.5
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
