import QtQuick
import "theme"

// The "✓" of a glance row: marks the task done.
Rectangle {
    id: button

    property Item glance
    readonly property string text: "✓"
    signal clicked()

    width: 20
    height: 20
    radius: 6
    color: area.containsMouse ? CardTheme.finishedWash : CardTheme.clear
    border.width: 1
    border.color: CardTheme.buttonBorder
    Accessible.role: Accessible.Button
    Accessible.name: glance.t("标记完成", "Mark done")
    Accessible.onPressAction: button.clicked()

    OverlayCheck {
        anchors.centerIn: parent
        width: 11
        height: 11
        strokeColor: CardTheme.finishedInk
        strokeWidth: 1.6
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
