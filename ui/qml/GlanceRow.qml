import QtQuick
import "theme"

// One task in a glance section: its text, a tail by section ("done": badge
// and finish time; "left": badge, state label and the actions of that state;
// "plan": badge, carried label and "✓"), and its steps when expanded.
Item {
    id: row

    property Item glance
    property var rowData: ({})
    property string kind: "plan"   // "done", "left" or "plan"
    // Lost with the row whenever the model republishes its rows.
    property bool expanded: false

    signal toggleDone(string taskId)
    signal setCarry(string taskId, string mode)

    readonly property string taskId: rowData && rowData.id !== undefined ? String(rowData.id) : ""
    readonly property string text: rowData && rowData.text !== undefined ? String(rowData.text) : ""
    readonly property var steps: rowData && rowData.steps ? rowData.steps : []
    readonly property int stepDone: rowData && rowData.stepDone ? rowData.stepDone : 0
    readonly property int stepTotal: rowData && rowData.stepTotal ? rowData.stepTotal : 0
    readonly property bool hasSteps: stepTotal > 0
    readonly property string carryState: kind === "left" && rowData && rowData.state ? String(rowData.state) : "open"
    readonly property bool showSteps: expanded && hasSteps

    objectName: "glanceRow"
    height: head.height + (showSteps ? 2 + stepList.height : 0)
    Accessible.role: Accessible.ListItem
    Accessible.name: text

    function toggleSteps() {
        if (hasSteps)
            expanded = !expanded
    }

    // Fill and text colour of the state label, by leftover state.
    function stateFill(s) {
        switch (s) {
        case "carried": return CardTheme.carriedWash
        case "deferred": return CardTheme.hoverWash
        case "finished": return CardTheme.finishedWash
        default: return CardTheme.leftWash
        }
    }
    function stateInk(s) {
        switch (s) {
        case "carried": return CardTheme.carriedInk
        case "deferred": return CardTheme.asideInk
        case "finished": return CardTheme.finishedInk
        default: return CardTheme.ageInk
        }
    }

    Item {
        id: head
        objectName: "glanceHead"
        width: row.width
        height: {
            const h = label.height
            if (row.kind === "done") return Math.max(22, h + 6)
            if (row.kind === "left") return Math.max(24, h + 7)
            return Math.max(24, h + 6)
        }

        GlanceText {
            id: label
            objectName: "glanceText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: inkShift
            width: Math.max(0, tail.x - 6)
            text: row.text
            font.pixelSize: CardTheme.textBody
            color: row.kind === "done" ? CardTheme.ink2 : CardTheme.ink
            lineHeight: 1.45
        }

        // Finished rows toggle from anywhere on the head, the others from
        // their text only (the tail holds their buttons).
        MouseArea {
            id: toggleArea
            objectName: "glanceToggle"
            width: row.kind === "done" ? head.width : Math.max(0, tail.x)
            height: head.height
            cursorShape: row.hasSteps ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.toggleSteps()
            Accessible.role: row.hasSteps ? Accessible.Button : Accessible.StaticText
            Accessible.name: row.hasSteps ? (row.expanded ? row.glance.t("收起子任务：", "Hide steps: ")
                                                          : row.glance.t("展开子任务：", "Show steps: ")) + row.text
                                          : row.text
            Accessible.onPressAction: row.toggleSteps()
        }

        Row {
            id: tail
            objectName: "glanceTail"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: row.kind === "done" ? 5 : 4

            GlanceStepBadge {
                glance: row.glance
                visible: row.hasSteps
                anchors.verticalCenter: parent.verticalCenter
                done: row.stepDone
                total: row.stepTotal
            }

            CardText {
                objectName: "glanceTime"
                visible: row.kind === "done"
                anchors.verticalCenter: parent.verticalCenter
                text: row.rowData && row.rowData.time ? String(row.rowData.time) : ""
                font.pixelSize: CardTheme.textCaption
                color: CardTheme.ink3
                Accessible.role: Accessible.StaticText
                Accessible.name: row.glance.t("完成于 ", "Finished at ") + text
            }

            GlanceLabel {
                objectName: "glanceState"
                visible: row.kind === "left"
                anchors.verticalCenter: parent.verticalCenter
                text: row.rowData && row.rowData.status ? String(row.rowData.status) : ""
                color: row.stateFill(row.carryState)
                textColor: row.stateInk(row.carryState)
            }

            GlanceLabel {
                objectName: "glanceCarried"
                visible: row.kind === "plan" && row.rowData && row.rowData.carried === true
                anchors.verticalCenter: parent.verticalCenter
                text: row.glance.t("带到今天", "Carried over")
                color: CardTheme.carriedWash
                textColor: CardTheme.carriedInk
            }

            GlanceCheckButton {
                objectName: "glanceDone"
                glance: row.glance
                visible: row.kind === "plan"
                         || (row.kind === "left" && (row.carryState === "open" || row.carryState === "carried"))
                anchors.verticalCenter: parent.verticalCenter
                onClicked: row.toggleDone(row.taskId)
            }
            GlanceTextButton {
                objectName: "glanceKeep"
                visible: row.kind === "left" && row.carryState === "open"
                anchors.verticalCenter: parent.verticalCenter
                text: row.glance.t("继续", "Keep")
                accent: true
                onClicked: row.setCarry(row.taskId, "keep")
            }
            GlanceTextButton {
                objectName: "glanceShelve"
                visible: row.kind === "left" && row.carryState === "open"
                anchors.verticalCenter: parent.verticalCenter
                text: row.glance.t("搁置", "Set aside")
                onClicked: row.setCarry(row.taskId, "shelve")
            }
            GlanceTextButton {
                objectName: "glanceUndo"
                visible: row.kind === "left" && row.carryState === "carried"
                anchors.verticalCenter: parent.verticalCenter
                text: row.glance.t("撤回", "Undo")
                onClicked: row.setCarry(row.taskId, "undo")
            }
            GlanceTextButton {
                objectName: "glanceBringBack"
                visible: row.kind === "left" && row.carryState === "deferred"
                anchors.verticalCenter: parent.verticalCenter
                text: row.glance.t("带回", "Bring back")
                accent: true
                onClicked: row.setCarry(row.taskId, "unshelve")
            }
        }
    }

    GlanceStepList {
        id: stepList
        glance: row.glance
        visible: row.showSteps
        y: head.height + 2
        width: row.width
        steps: row.showSteps ? row.steps : []
    }
}
