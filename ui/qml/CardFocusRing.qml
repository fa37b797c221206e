import QtQuick
import "theme"

// Shows which control holds the keys: a thin accent ring around its parent
// (inside it where a clip would cut an outer one).
Rectangle {
    property real inset: -2
    property real controlRadius: 0
    property bool shown: parent.activeFocus

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: inset
    radius: Math.max(0, controlRadius - inset)
    visible: shown
    color: CardTheme.clear
    border.width: 1.5
    border.color: CardTheme.focusRing
}
