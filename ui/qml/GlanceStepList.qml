import QtQuick
import "theme"

// The steps of a glance row, read-only.
Column {
    id: list

    property Item glance
    property var steps: []

    spacing: 1

    Repeater {
        model: list.steps
        delegate: Item {
            id: stepRow
            required property var modelData
            readonly property bool done: modelData.done === true
            readonly property string text: modelData.text === undefined ? "" : String(modelData.text)

            objectName: "glanceStepRow"
            width: list.width
            height: Math.max(20, stepText.height + 4)
            Accessible.role: Accessible.StaticText
            Accessible.name: done ? text + list.glance.t("（已完成）", " (done)") : text

            Rectangle {
                x: 22
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                radius: 6
                color: stepRow.done ? CardTheme.stepDoneBox : CardTheme.clear
                border.width: stepRow.done ? 0 : 1.2
                border.color: CardTheme.stepBoxBorder
                OverlayCheck {
                    visible: stepRow.done
                    anchors.fill: parent
                    anchors.margins: 2.4
                    strokeColor: CardTheme.white
                    strokeWidth: 1.5
                }
            }
            GlanceText {
                id: stepText
                x: 41
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: inkShift
                width: Math.max(0, stepRow.width - 41 - 6)
                text: stepRow.text
                font.pixelSize: CardTheme.textCaption
                color: stepRow.done ? CardTheme.ink3 : CardTheme.ink2
                lineHeight: 1.4
            }
        }
    }
}
