import QtQuick
import "theme"

// A hairline between groups of menu rows.
Rectangle {
    property bool english

    objectName: "menuSeparator"
    width: parent ? parent.width : 0
    height: 1
    color: CardTheme.line

    Accessible.role: Accessible.Separator
    Accessible.name: english ? "Separator" : "分隔线"
}
