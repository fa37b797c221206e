import QtQuick

// The "✓" of a glance row: marks the task done.
Rectangle {
    id: button

    property Item glance
    readonly property string text: "✓"
    signal clicked()

    width: 20
    height: 20
    radius: 6
    color: area.containsMouse ? Qt.rgba(103 / 255, 191 / 255, 160 / 255, 0.14) : "transparent"
    border.width: 1
    border.color: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.16)
    Accessible.role: Accessible.Button
    Accessible.name: glance.t("标记完成", "Mark done")
    Accessible.onPressAction: button.clicked()

    OverlayCheck {
        anchors.centerIn: parent
        width: 11
        height: 11
        strokeColor: "#2A7F63"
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
