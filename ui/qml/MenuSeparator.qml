import QtQuick
import "theme"

// A hairline between groups of menu rows.
Rectangle {
    property Item card

    objectName: "menuSeparator"
    width: parent ? parent.width : 0
    height: 1
    color: CardTheme.line

    Accessible.role: Accessible.Separator
    Accessible.name: card.t("分隔线", "Separator")
}
