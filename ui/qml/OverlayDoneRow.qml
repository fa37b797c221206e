import QtQuick
import "theme"

// One task finished today: a filled check that reopens it, its text and
// finish time, a delete cross while hovered and, for a task with steps, a
// read-only step list that a click on the text opens and closes.
Item {
    id: row

    property var taskData: ({})
    property int taskFontPx: 14
    property bool english: false
    property bool expanded: false
    readonly property string taskId: taskData && taskData.id !== undefined ? String(taskData.id) : ""

    signal toggleDone(string taskId)
    signal deleteTask(string taskId)

    readonly property string taskText: taskData && taskData.text !== undefined ? String(taskData.text) : ""
    readonly property string timeText: taskData && taskData.time ? String(taskData.time) : ""
    readonly property var steps: taskData && taskData.steps ? taskData.steps : []
    readonly property int stepDone: taskData && taskData.stepDone ? taskData.stepDone : 0
    readonly property int stepTotal: taskData && taskData.stepTotal ? taskData.stepTotal : 0
    readonly property bool hasSteps: stepTotal > 0
    readonly property bool hovered: hover.hovered
    readonly property real headHeight: Math.max(24, label.height + 8)

    function t(zh, en) { return english ? en : zh }

    height: headHeight + (expanded && hasSteps ? stepList.height : 0)
    Accessible.role: Accessible.ListItem
    Accessible.name: taskText

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: CardTheme.controlRadius
        color: CardTheme.peachButtonHover
        opacity: row.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 110 } }
    }

    Rectangle {
        id: check
        objectName: "doneCheck"
        x: 8
        y: (row.headHeight - height) / 2
        width: 16
        height: 16
        radius: 8
        color: checkArea.containsMouse ? CardTheme.accentDeep : CardTheme.accent
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.taskText
        Accessible.checkable: true
        Accessible.checked: true
        Accessible.onPressAction: row.toggleDone(row.taskId)
        Accessible.onToggleAction: row.toggleDone(row.taskId)
        OverlayCheck {
            anchors.fill: parent
            anchors.margins: 3.5
            strokeColor: CardTheme.white
            strokeWidth: 2
        }
        MouseArea {
            id: checkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.toggleDone(row.taskId)
        }
    }

    TaskRowBadge {
        id: badge
        x: check.x + check.width + 6
        y: (row.headHeight - height) / 2
        visible: row.hasSteps
        done: row.stepDone
        total: row.stepTotal
    }

    TaskRowButton {
        id: deleteButton
        objectName: "doneDelete"
        x: row.width - 7 - width
        y: (row.headHeight - height) / 2
        width: 16
        height: 16
        shown: row.hovered
        label: row.t("删除任务", "Delete task")
        onClicked: row.deleteTask(row.taskId)
        TaskRowGlyph {
            anchors.centerIn: parent
            width: 12
            height: 12
            cross: true
            color: deleteButton.hovered ? CardTheme.accentDeep : CardTheme.glyphGrey
        }
    }

    // The time keeps its place whether the cross shows or not.
    CardText {
        id: time
        objectName: "doneTime"
        x: deleteButton.x - 4 - width
        y: (row.headHeight - height) / 2
        text: row.timeText
        font.pixelSize: CardTheme.textCaption
        color: CardTheme.ink3
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    CardText {
        id: label
        objectName: "doneText"
        x: row.hasSteps ? badge.x + badge.width + 7 : check.x + check.width + 8
        y: (row.headHeight - height) / 2
        width: Math.max(10, time.x - 6 - x)
        text: row.taskText
        font.pixelSize: row.taskFontPx - 1
        color: CardTheme.ink2
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    // Only a task with steps opens; without steps the text is plain text.
    MouseArea {
        objectName: "doneTextArea"
        x: label.x
        width: label.width
        height: row.headHeight
        cursorShape: row.hasSteps ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (row.hasSteps) row.expanded = !row.expanded
        Accessible.role: row.hasSteps ? Accessible.Button : Accessible.StaticText
        Accessible.name: row.taskText
        Accessible.onPressAction: if (row.hasSteps) row.expanded = !row.expanded
    }

    Loader {
        id: stepList
        y: row.headHeight
        width: row.width
        active: row.expanded && row.hasSteps
        sourceComponent: Column {
            width: row.width
            Repeater {
                model: row.steps
                delegate: Item {
                    id: stepRow
                    required property var modelData
                    readonly property bool done: modelData.done === true
                    objectName: "doneStepRow"
                    width: row.width
                    height: 22
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: stepText.text
                    Accessible.checkable: true
                    Accessible.checked: done
                    Rectangle {
                        x: 29
                        y: (stepRow.height - height) / 2
                        width: 14
                        height: 14
                        radius: CardTheme.controlRadius
                        color: stepRow.done ? CardTheme.stepDoneBox : CardTheme.clear
                        border.width: stepRow.done ? 0 : 1.2
                        border.color: CardTheme.stepBoxBorder
                        Loader {
                            anchors.fill: parent
                            anchors.margins: 2.6
                            active: stepRow.done
                            sourceComponent: OverlayCheck { strokeColor: CardTheme.white; strokeWidth: 1.6 }
                        }
                    }
                    CardText {
                        id: stepText
                        objectName: "doneStepText"
                        x: 50
                        width: Math.max(10, stepRow.width - 50 - 14)
                        anchors.verticalCenter: parent.verticalCenter
                        text: stepRow.modelData.text === undefined ? "" : String(stepRow.modelData.text)
                        font.pixelSize: row.taskFontPx - 2
                        color: stepRow.done ? CardTheme.ink3 : CardTheme.ink2
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
