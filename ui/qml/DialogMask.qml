import QtQuick
import "theme"

// The dimmed layer under a dialog: a press on it dismisses the dialog, and no
// pointer input reaches the card beneath.
MouseArea {
    id: mask

    property bool english
    property real cornerRadius
    property real shade: 0.26

    signal dismissed()

    acceptedButtons: Qt.LeftButton | Qt.RightButton
    hoverEnabled: true
    onClicked: mask.dismissed()
    onWheel: function (wheel) { wheel.accepted = true }

    Accessible.role: Accessible.Button
    Accessible.name: english ? "Close" : "关闭"
    Accessible.onPressAction: mask.dismissed()

    // Over the whole card, so it wears the card's corners.
    Rectangle {
        objectName: "maskShade"
        anchors.fill: parent
        radius: mask.cornerRadius
        color: CardTheme.shade(mask.shade)
    }
}
