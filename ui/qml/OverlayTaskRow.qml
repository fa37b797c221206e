import QtQuick
import "theme"
import ui

// One open task of today's list: check box, step badge, the title edited in
// place, the reminder pill and the hover buttons, then its steps and the
// new-step input. It changes no data itself: every action is a signal with
// the task id, which the card turns into a model operation. A row lives as
// long as its task stays in the list, so its editors keep what is typed
// through model changes; when the task leaves, leave() hands the unsaved text
// to the card.
Item {
    id: row

    property var taskData: ({})
    property var steps: []
    property int stepDone: 0
    property int stepTotal: 0
    property int taskFontPx: 13
    property bool highlighted: false
    property bool english: false
    property bool selected: false
    property bool addStepOpen: false
    property bool wantStepFocus: false
    readonly property string taskId: taskData && taskData.id !== undefined ? String(taskData.id) : ""

    signal toggleDone(string taskId)
    signal togglePrio(string taskId)
    signal deleteTask(string taskId)
    signal selectTask(string taskId)
    signal requestAddStep(string taskId)
    signal dismissStepComposer(string taskId)
    signal addStep(string taskId, string text)
    signal toggleStep(string taskId, string stepId)
    signal deleteStep(string taskId, string stepId)
    signal renameTask(string taskId, string text)
    signal renameStep(string taskId, string stepId, string text)
    signal editRemind(string taskId, string timeText, bool hasExisting)
    // An editor was closed by a key: the card takes the keys back.
    signal keysReturned(string taskId)

    readonly property string taskText: taskData && taskData.text !== undefined ? String(taskData.text) : ""
    readonly property bool prio: !!taskData && taskData.prio === true
    readonly property string remindText: taskData && taskData.remindText ? String(taskData.remindText) : ""
    readonly property bool remindFired: !!taskData && taskData.remindFired === true
    readonly property bool hasRemind: remindText.length > 0
    // How long ago an earlier day's task was made ("Yesterday", "3d ago").
    readonly property string ageText: taskData && taskData.age ? String(taskData.age) : ""
    readonly property bool hovered: hover.hovered
    readonly property bool hasSteps: stepTotal > 0
    readonly property int stepCount: steps ? steps.length : 0
    readonly property bool showSteps: stepCount > 0 || addStepOpen
    readonly property int stepRowHeight: 25
    // While editing, the editor shows the whole text, so the line grows with it.
    readonly property real titleHeight: Math.max(30, (editing && titleEditor.item ? titleEditor.item.height
                                                                                   : title.height) + 12)
    readonly property real stepsHeight: showSteps ? stepCount * stepRowHeight
                                                    + (addStepOpen ? stepRowHeight : 0) + 4 : 0
    readonly property real titleX: (hasSteps ? badge.x + badge.width : check.x + check.width) + 7

    property bool editing: false
    property real editX: -1
    property real editY: 0
    property string stepDraft: ""
    property bool stepFocusPending: false
    // The task left the list: nothing here speaks to the model any more.
    property bool gone: false

    function t(zh, en) { return english ? en : zh }

    // x, y in the title's coordinates; x < 0 puts the cursor at the end.
    function beginTaskEdit(x, y) {
        if (editing)
            return
        editX = x === undefined ? -1 : x
        editY = y === undefined ? 0 : y
        editing = true
    }
    function finishTaskEdit(save) {
        if (!editing)
            return
        const editor = titleEditor.item
        const value = editor ? editor.text.trim() : ""
        const hadFocus = !!editor && editor.activeFocus
        editing = false
        if (gone)
            return
        // A key ended the edit: the card takes the keys back. After a focus
        // loss the focus stays where the user put it.
        if (hadFocus)
            keysReturned(taskId)
        if (save && value.length > 0 && value !== taskText)
            renameTask(taskId, value)
    }
    // Enter adds the step and keeps the input open for the next one; an
    // empty Enter closes it. A focus loss adds what was typed and closes.
    function commitStep(stayOpen) {
        if (gone)
            return
        const text = stepDraft.trim()
        clearStep()
        if (text.length > 0)
            addStep(taskId, text)
        if (text.length > 0 && stayOpen)
            return
        dismissStepComposer(taskId)
        if (stayOpen)
            keysReturned(taskId)
    }
    function cancelStep() {
        clearStep()
        dismissStepComposer(taskId)
        keysReturned(taskId)
    }
    function clearStep() {
        stepDraft = ""
        if (composer.item)
            composer.item.text = ""
    }

    // The task left the list: what its editors hold and the model does not
    // ({title, steps: [{id, text}], newStep}), or null when nothing is unsaved.
    function leave() {
        gone = true
        const edits = {title: "", steps: [], newStep: stepDraft.trim()}
        if (editing && titleEditor.item) {
            const value = titleEditor.item.text.trim()
            if (value.length > 0 && value !== taskText)
                edits.title = value
        }
        for (let i = 0; i < stepRepeater.count; ++i) {
            const step = stepRepeater.itemAt(i)
            const text = step ? step.unsavedText() : ""
            if (text.length > 0)
                edits.steps.push({id: step.stepId, text: text})
        }
        return edits.title || edits.steps.length || edits.newStep ? edits : null
    }
    function requestStepFocus() {
        if (!wantStepFocus)
            return
        stepFocusPending = true
        stepFocusLater.restart()
    }
    function flash() { flashAnimation.restart() }

    onAddStepOpenChanged: {
        if (addStepOpen) {
            stepDraft = ""
        } else {
            // Closed from outside (another row was picked): keep what was typed.
            stepCommitLater.restart()
        }
    }
    onWantStepFocusChanged: requestStepFocus()
    onShowStepsChanged: if (showSteps) requestStepFocus()
    onHighlightedChanged: if (highlighted) flash()
    Component.onCompleted: {
        requestStepFocus()
        if (highlighted)
            flash()
    }

    height: titleHeight + stepsHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: taskText

    HoverHandler { id: hover }

    // Timers, not Qt.callLater: they die with the row, so a deferred commit
    // or focus never reaches a row that has been replaced.
    Timer {
        id: stepCommitLater
        interval: 0
        onTriggered: {
            if (row.addStepOpen || row.stepDraft.trim().length > 0)
                row.commitStep(false)
        }
    }
    Timer {
        id: stepFocusLater
        interval: 0
        onTriggered: {
            if (row.stepFocusPending && row.showSteps && composer.item)
                composer.item.focusInput()
            row.stepFocusPending = false
        }
    }

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: CardTheme.fieldRadius
        color: row.selected ? CardTheme.selectedWash : CardTheme.peachHover
        opacity: row.selected || row.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 110 } }
    }

    Rectangle {
        id: flashOverlay
        objectName: "taskFlash"
        readonly property bool running: flashAnimation.running
        anchors.fill: parent
        anchors.margins: 1
        radius: CardTheme.fieldRadius
        color: CardTheme.highlightStripe
        opacity: 0
        SequentialAnimation {
            id: flashAnimation
            PropertyAction { target: flashOverlay; property: "opacity"; value: 0.55 }
            PauseAnimation { duration: 420 }
            // On the render thread: the fade costs the interface thread no frame.
            OpacityAnimator { target: flashOverlay; to: 0; duration: 1500; easing.type: Easing.OutCubic }
        }
    }

    Rectangle {
        objectName: "prioMarker"
        visible: row.prio
        width: 3
        height: Math.max(10, Math.min(16, row.titleHeight - 10))
        y: (row.titleHeight - height) / 2
        radius: 2
        color: CardTheme.accent
    }

    // A click on the title line selects the row and edits the title there.
    MouseArea {
        objectName: "titleArea"
        width: row.width
        height: row.titleHeight
        enabled: !row.editing
        cursorShape: Qt.IBeamCursor
        onClicked: function (mouse) {
            const p = mapToItem(title, mouse.x, mouse.y)
            row.selectTask(row.taskId)
            row.beginTaskEdit(Math.max(0, p.x), Math.max(0, p.y))
        }
    }

    Rectangle {
        id: check
        objectName: "taskCheck"
        x: 8
        y: (row.titleHeight - height) / 2
        width: 16
        height: 16
        radius: 4
        color: checkArea.containsMouse ? CardTheme.accentSoft : CardTheme.checkFill
        border.width: 1.5
        border.color: checkArea.containsMouse ? CardTheme.accent : CardTheme.checkBorder
        Behavior on border.color { ColorAnimation { duration: 110 } }
        Accessible.role: Accessible.CheckBox
        Accessible.name: row.taskText
        Accessible.checkable: true
        Accessible.checked: false
        Accessible.onPressAction: row.toggleDone(row.taskId)
        Accessible.onToggleAction: row.toggleDone(row.taskId)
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
        y: (row.titleHeight - height) / 2
        visible: row.hasSteps
        done: row.stepDone
        total: row.stepTotal
    }

    CardText {
        id: title
        objectName: "taskTitle"
        x: row.titleX
        y: (row.titleHeight - height) / 2
        width: Math.max(10, actions.x - 6 - x)
        visible: !row.editing
        text: row.taskText
        font.pixelSize: row.taskFontPx
        color: CardTheme.ink
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        id: titleEditor
        x: title.x
        y: title.y
        active: row.editing
        // Keys the editor leaves alone stay here, not with the card's row shortcuts.
        Keys.onPressed: function (event) { event.accepted = true }
        sourceComponent: TaskRowTitleEditor {
            width: title.width
            // Filled once: a model change while typing must not overwrite it.
            Component.onCompleted: text = row.taskText
            font.pixelSize: row.taskFontPx
            color: CardTheme.ink
            startX: row.editX
            startY: row.editY
            onFinished: function (save) { row.finishTaskEdit(save) }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 7
        y: (row.titleHeight - height) / 2
        height: 18
        spacing: 2

        // Made only for earlier days' tasks: most rows have no age.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.ageText.length > 0
            sourceComponent: CardTag {
                objectName: "ageTag"
                label: row.ageText
                fill: CardTheme.ageWash
                ink: CardTheme.ageInk
            }
        }

        TaskRowButton {
            id: remindButton
            objectName: "remindButton"
            width: row.hasRemind ? pill.width : 18
            shown: row.hasRemind || row.hovered
            label: tip
            tip: !row.hasRemind ? row.t("设置提醒", "Set reminder")
                 : row.remindFired ? row.t("已提醒，点击修改", "Reminded - click to change")
                 : row.t("修改提醒", "Change reminder")
            onClicked: row.editRemind(row.taskId, row.remindText, row.hasRemind)

            TaskRowClock {
                anchors.centerIn: parent
                visible: !row.hasRemind
                color: remindButton.hovered ? CardTheme.accentDeep : CardTheme.glyphGrey
            }
            Rectangle {
                id: pill
                objectName: "remindPill"
                visible: row.hasRemind
                anchors.verticalCenter: parent.verticalCenter
                width: pillContent.width + 9
                height: 16
                radius: 5
                color: row.remindFired ? CardTheme.pressWash
                                       : CardTheme.remindWash
                // Made once shown: a hidden text would still load its font
                // for the card's first frame, in every row.
                CardLazyLoader {
                    id: pillContent
                    anchors.centerIn: parent
                    wanted: pill.visible
                    sourceComponent: Row {
                        spacing: 3
                        Item {
                            width: 10
                            height: 10
                            anchors.verticalCenter: parent.verticalCenter
                            TaskRowClock {
                                visible: !row.remindFired
                                width: 10
                                height: 10
                                lineWidth: 1.1
                                color: CardTheme.ageInk
                            }
                            Loader {
                                anchors.fill: parent
                                active: row.remindFired
                                sourceComponent: OverlayCheck { strokeColor: CardTheme.stepBadge; strokeWidth: 1.6 }
                            }
                        }
                        CardText {
                            objectName: "remindText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.remindText
                            font.pixelSize: CardTheme.textTiny
                            font.weight: CardTheme.strong
                            color: row.remindFired ? CardTheme.firedInk : CardTheme.ageInk
                        }
                    }
                }
            }
        }

        TaskRowButton {
            id: addStepButton
            objectName: "addStepButton"
            shown: row.hovered
            label: tip
            tip: row.t("添加子任务", "Add subtask")
            onClicked: row.requestAddStep(row.taskId)
            TaskRowGlyph {
                anchors.centerIn: parent
                color: addStepButton.hovered ? CardTheme.accentDeep : CardTheme.glyphGrey
            }
        }

        TaskRowButton {
            id: prioButton
            objectName: "prioButton"
            shown: row.hovered || row.prio
            label: tip
            tip: row.prio ? row.t("取消优先级", "Remove priority") : row.t("标记优先级", "Mark priority")
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: row.prio
            onClicked: row.togglePrio(row.taskId)
            // Drawn only while the button shows.
            Loader {
                anchors.centerIn: parent
                active: prioButton.visible
                sourceComponent: TaskRowFlag {
                    lineColor: row.prio ? CardTheme.accent : (prioButton.hovered ? CardTheme.ink2 : CardTheme.glyphGrey)
                    fillColor: row.prio ? CardTheme.prioFill : CardTheme.clear
                }
            }
        }

        TaskRowButton {
            id: deleteButton
            objectName: "deleteButton"
            shown: row.hovered
            label: tip
            tip: row.t("删除任务", "Delete task")
            onClicked: row.deleteTask(row.taskId)
            TaskRowGlyph {
                anchors.centerIn: parent
                cross: true
                color: deleteButton.hovered ? CardTheme.accentDeep : CardTheme.glyphGrey
            }
        }
    }

    Column {
        objectName: "stepList"
        y: row.titleHeight
        width: row.width
        visible: row.showSteps

        Repeater {
            id: stepRepeater
            // Keyed, so a step being edited keeps its editor through changes.
            model: KeyedRows { rows: row.steps }
            delegate: TaskRowStep {
                required property var modelData
                width: row.width
                stepData: modelData
                fontPx: Math.max(10, row.taskFontPx - 1)
                english: row.english
                onToggle: function (stepId) { row.toggleStep(row.taskId, stepId) }
                onRemove: function (stepId) { row.deleteStep(row.taskId, stepId) }
                onRename: function (stepId, text) {
                    if (!row.gone)
                        row.renameStep(row.taskId, stepId, text)
                }
                onKeysReturned: if (!row.gone) row.keysReturned(row.taskId)
            }
        }

        Loader {
            id: composer
            width: row.width
            active: row.addStepOpen
            sourceComponent: TaskRowComposer {
                width: row.width
                fontPx: Math.max(10, row.taskFontPx - 1)
                english: row.english
                onTextChanged: row.stepDraft = text
                onCommitRequested: row.commitStep(true)
                onCancelRequested: row.cancelStep()
                // On the next turn, so a click elsewhere keeps the typed step.
                onFocusLost: stepCommitLater.restart()
            }
        }
    }
}
