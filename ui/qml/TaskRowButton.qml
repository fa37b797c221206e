import QtQuick

// A small button of a task row: fades in and out with `shown`, takes clicks
// only while shown, and explains itself in a tooltip (none when tip is empty).
Item {
    id: button

    property bool shown: true
    property string label: ""
    property string tip: ""
    property int fadeMs: 110
    readonly property bool hovered: area.containsMouse
    signal clicked()

    width: 18
    height: 18
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: button.fadeMs } }

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (button.shown) button.clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.shown
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    CardTip {
        anchors.fill: parent
        text: button.tip
        hovered: area.containsMouse
    }
}
