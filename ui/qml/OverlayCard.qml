import QtQuick
import "theme"
import "texts"
import ui
import "cardfocus.js" as CardFocus

// The floating card: the expanded list, the narrow bar and the capsule, with
// its shadow, toasts, reminder alerts, menus and dialogs. It holds no task
// data: everything shown comes from the task model ("overlay"), every change
// is one of its operations; window values come from "appBridge".
Item {
    id: shell

    property string surfaceName: "overlay"

    focus: true
    Accessible.role: Accessible.Window
    Accessible.name: CardTexts.t("今日待办", "Today's tasks")

    // ---- Values of the window ----
    readonly property string mode: appBridge.overlayMode
    readonly property bool isExpanded: mode === "expanded"
    readonly property bool isNarrow: mode === "narrow"
    readonly property bool isCapsule: mode === "capsule"
    readonly property real shadowMargin: appBridge.overlayShadowMargin
    readonly property real cardRadius: appBridge.overlayCardRadius
    readonly property real cardW: Math.max(1, width - 2 * shadowMargin)
    readonly property real cardH: Math.max(1, height - 2 * shadowMargin)

    // ---- Local view state (never stored) ----
    property bool glanceOpen: false
    property string selectedTaskId: ""
    // The row the data keys (Space, P, Delete) act on: one the user picked
    // with a key or the pointer, never one an editor left selected.
    property string keyTargetId: ""
    property string addingStepTaskId: ""
    property string stepFocusTaskId: ""
    property int menuKind: MenuKind.None
    property real menuX: 0
    property real menuY: 0
    property string menuListKey: ""
    property Item keysBeforeMenu: null  // gets the keys back when the menu closes
    property real opacityValue: 100
    property string toastText: ""
    property bool toastUndo: false
    property bool remindAlert: false
    property string remindAlertText: ""
    property string remindAlertTaskId: ""

    // List dialog, reminder dialog and plan panel state.
    property bool dialogOpen: false
    property string dialogMode: "new"   // "new", "rename", "recolor", "delete"
    property string dialogKey: ""
    property string dialogName: ""
    property string dialogColor: CardTheme.firstListColor
    property string dialogError: ""
    property bool remindOpen: false
    property bool planOpen: false
    property real planDateMs: 0
    property bool planPickOpen: false
    readonly property bool layerOpen: menuKind !== MenuKind.None || dialogOpen || remindOpen || planOpen

    // ---- What the card does for its parts (and the keys) ----
    function focusRoot() { shell.forceActiveFocus() }

    function tabInfo(key) {
        const tabs = overlay.tabs
        for (let i = 0; i < tabs.length; ++i)
            if (tabs[i].key === key)
                return tabs[i]
        return {}
    }

    // The list's name, "" for a key no list has.
    function listName(key) {
        const info = tabInfo(key)
        return info.name === undefined ? "" : String(info.name)
    }

    function openMenu(kind, x, y, key) {
        menuListKey = key === undefined ? "" : key
        menuX = x
        menuY = y
        if (kind === MenuKind.More)
            opacityValue = Math.round(appBridge.overlayOpacity)
        if (menuKind === MenuKind.None)
            keysBeforeMenu = shell.Window.activeFocusItem
        menuKind = kind
    }
    function closeMenus() {
        if (menuKind === MenuKind.None)
            return
        const hadKeys = CardFocus.inside(layers, shell.Window.activeFocusItem)
        menuKind = MenuKind.None
        if (!hadKeys)
            return
        const back = keysBeforeMenu
        if (back && back.visible && back.enabled)
            back.forceActiveFocus()
        else
            focusRoot()
    }

    // The closers hand the keys back to the card: an input inside may have held them.
    function closeDialog() {
        dialogOpen = false
        dialogError = ""
        focusRoot()
    }
    function closeRemind() {
        remindOpen = false
        focusRoot()
    }
    function closePlanPicker() { planPickOpen = false }
    function closePlan() {
        planPickOpen = false
        planOpen = false
        focusRoot()
    }

    // Dialogs and the plan panel are made the first time they open.
    function openNewListDialog() { openListDialog("", "new") }
    function openListDialog(key, kind) {
        closeMenus()
        const creating = kind === "new" || !key
        const color = creating ? undefined : tabInfo(key).color
        dialogMode = creating ? "new" : kind
        dialogKey = creating ? "" : key
        dialogName = creating ? "" : listName(key)
        dialogColor = color ? String(color) : CardTheme.palette[0]
        dialogError = ""
        dialogOpen = true
        listDialog.make()
        Qt.callLater(listDialog.item.takeKeys)
    }
    function openRemind(id, timeText, hasExisting) {
        closeMenus()
        remindDialog.make()
        remindDialog.item.openFor(id, timeText, hasExisting)
    }
    // Over the expanded card only, alone among the layers.
    function openPlan() {
        if (!isExpanded)
            return
        closeMenus()
        closeDialog()
        if (remindOpen)
            closeRemind()
        planPanel.make()
        planPanel.item.openPanel()
    }

    function showToast(text, undo) {
        toastText = text
        toastUndo = undo === true
        toastTimer.interval = toastUndo ? 5200 : 2600
        toastTimer.restart()
    }

    function submitTask() {
        const text = taskInput.text
        if (text.trim().length === 0)
            return false
        const added = overlay.addTask(text)
        if (added)
            taskInput.clear()
        taskInput.forceActiveFocus()
        return added
    }

    function openRemindAlert() {
        const id = remindAlertTaskId
        remindAlert = false
        remindAlertTimer.stop()
        overlay.expand()
        if (id.length > 0)
            overlay.flashTask(id)
    }

    // What the bar and the capsule show: bindings handed to the one being made.
    function smallFormState() {
        return {
            alert: Qt.binding(() => shell.remindAlert),
            alertText: Qt.binding(() => shell.remindAlertText),
            holdsKeys: Qt.binding(() => shell.activeFocus)
        }
    }

    // A right press: the context menu on the expanded card; the small forms
    // cannot hold a menu, so they expand instead.
    function openContextAt() {
        if (isExpanded)
            openMenu(MenuKind.Window, cardW - 202, 34, "")
        else
            overlay.expand()
    }

    // Closes the first open thing, in the order the user sees them stacked.
    function escapePressed() {
        if (planPickOpen) closePlanPicker()
        else if (planOpen) closePlan()
        else if (remindOpen) closeRemind()
        else if (dialogOpen) closeDialog()
        else if (menuKind !== MenuKind.None) closeMenus()
        else if (glanceOpen) glanceOpen = false
        else if (isExpanded) overlay.collapseToNarrow()
    }

    function selectTask(id) {
        if (selectedTaskId !== id)
            addingStepTaskId = ""
        selectedTaskId = id
        keyTargetId = id
        focusRoot()
    }
    function clearSelection() {
        selectedTaskId = ""
        keyTargetId = ""
        addingStepTaskId = ""
    }

    // What the editors of a row held when its task left the list (ticked,
    // moved or set aside, here or elsewhere), saved on the next turn, apart
    // from the change that took the row away.
    property var leftEdits: []
    function keepEdits(taskId, edits) {
        if (!edits)
            return
        leftEdits.push({taskId: taskId, edits: edits})
        leftEditsLater.restart()
    }
    function saveLeftEdits() {
        const all = leftEdits
        leftEdits = []
        for (const left of all) {
            const edits = left.edits
            if (edits.title)
                overlay.renameTask(left.taskId, edits.title)
            for (const step of edits.steps)
                overlay.renameStep(left.taskId, step.id, step.text)
            if (edits.newStep)
                overlay.addStep(left.taskId, edits.newStep)
        }
    }
    function requestAddStep(id) {
        selectTask(id)
        addingStepTaskId = id
        stepFocusTaskId = id
        Qt.callLater(function () { shell.stepFocusTaskId = "" })
        focusRoot()
    }

    // Keyboard: the selected row follows Up and Down; Space ticks it, P marks
    // its priority, Delete removes it, Insert opens its new step, F2 edits it.
    function pendingIndexOf(id) {
        const rows = overlay.pendingRows
        for (let i = 0; i < rows.length; ++i)
            if (String(rows[i].id) === id)
                return i
        return -1
    }
    function moveSelection(step) {
        const rows = overlay.pendingRows
        if (rows.length === 0)
            return
        let i = pendingIndexOf(selectedTaskId)
        if (i < 0 && step < 0) {
            taskInput.forceActiveFocus()
            return
        }
        i = i < 0 ? 0 : i + step
        if (i < 0) {
            clearSelection()
            taskInput.forceActiveFocus()
            return
        }
        i = Math.min(i, rows.length - 1)
        selectTask(String(rows[i].id))
        taskList.positionViewAtIndex(i, ListView.Contain)
    }
    function selectedRow() {
        const i = pendingIndexOf(selectedTaskId)
        return i < 0 ? null : taskList.itemAtIndex(i)
    }

    Keys.onEscapePressed: escapePressed()
    // The bar and the capsule expand on Enter or Space (an alert opens at its task).
    Keys.onReturnPressed: function (event) { smallFormKey(event) }
    Keys.onEnterPressed: function (event) { smallFormKey(event) }
    Keys.onSpacePressed: function (event) { smallFormKey(event) }
    function smallFormKey(event) {
        event.accepted = !isExpanded
        if (!event.accepted)
            return
        if (remindAlert)
            openRemindAlert()
        else
            overlay.expand()
    }
    Keys.onPressed: function (event) {
        if (!isExpanded || glanceOpen || menuKind !== MenuKind.None || dialogOpen || remindOpen || planOpen)
            return
        const id = selectedTaskId
        // Keys that change data; typing meant for a closed editor must not.
        const target = id && id === keyTargetId ? id : ""
        switch (event.key) {
        case Qt.Key_Down: moveSelection(1); break
        case Qt.Key_Up: moveSelection(-1); break
        case Qt.Key_Space: if (target) overlay.toggleTask(target); break
        case Qt.Key_P: if (target) overlay.togglePrio(target); break
        case Qt.Key_Delete:
            if (target) {
                clearSelection()
                overlay.deleteTask(target)
            }
            break
        case Qt.Key_Insert: if (id) requestAddStep(id); break
        case Qt.Key_F2: {
            const row = selectedRow()
            if (row)
                row.beginTaskEdit(-1)
            break
        }
        default: return
        }
        event.accepted = true
    }

    // Reads mode itself: the derived flags may not have followed yet.
    onModeChanged: {
        if (mode !== "expanded") {
            glanceOpen = false
            clearSelection()
            closeMenus()
            closeDialog()
            remindOpen = false
            planPickOpen = false
            planOpen = false
        } else {
            remindAlert = false
            remindAlertTimer.stop()
        }
    }

    Connections {
        target: overlay
        function onDataChanged() {
            if (shell.selectedTaskId && shell.pendingIndexOf(shell.selectedTaskId) < 0)
                shell.clearSelection()
        }
        function onToastRequested(text, withUndo) { shell.showToast(text, withUndo) }
        function onRemindRequested(id, text) {
            if (shell.isExpanded) {
                shell.showToast(CardTexts.t("提醒：", "Reminder: ") + text, false)
                return
            }
            shell.remindAlertTaskId = id
            shell.remindAlertText = text
            shell.remindAlert = true
            remindAlertTimer.restart()
        }
    }

    Timer {
        id: leftEditsLater
        interval: 0
        onTriggered: shell.saveLeftEdits()
    }
    Timer {
        id: toastTimer
        objectName: "toastTimer"
        interval: 2600
        onTriggered: shell.toastText = ""
    }
    Timer {
        id: remindAlertTimer
        objectName: "remindAlertTimer"
        interval: 8000
        onTriggered: shell.remindAlert = false
    }

    Component.onCompleted: {
        appBridge.surfaceLoaded(surfaceName)
        shell.forceActiveFocus()
    }

    // ---- Drawing ----
    CardShadow {
        x: shell.shadowMargin
        y: shell.shadowMargin
        width: shell.cardW
        height: shell.cardH
        radius: shell.isCapsule ? CardTheme.capsuleRadius : shell.cardRadius
    }

    // The reminder pulse sits outside the capsule, so it is not clipped.
    Rectangle {
        id: pulse
        objectName: "remindPulse"
        visible: shell.isCapsule && shell.remindAlert
        width: 60
        height: 60
        radius: 30
        x: shell.shadowMargin + (shell.cardW - width) / 2
        y: shell.shadowMargin + (shell.cardH - height) / 2
        color: CardTheme.clear
        border.width: 2
        border.color: CardTheme.accent
        ParallelAnimation {
            running: pulse.visible
            loops: Animation.Infinite
            NumberAnimation { target: pulse; property: "opacity"; from: 0.7; to: 0; duration: 1100; easing.type: Easing.OutQuad }
            NumberAnimation { target: pulse; property: "scale"; from: 1.0; to: 1.15; duration: 1100; easing.type: Easing.OutCubic }
        }
    }

    Rectangle {
        id: card
        objectName: "card"
        x: shell.shadowMargin
        y: shell.shadowMargin
        width: shell.cardW
        height: shell.cardH
        radius: shell.isCapsule ? CardTheme.capsuleRadius : shell.cardRadius
        color: CardTheme.paper
        border.width: 1
        border.color: CardTheme.cardBorder
        clip: true
        opacity: shell.planOpen ? 1 : 0.94
        // What an open layer covers takes no pointer and no Tab key.
        enabled: !shell.layerOpen

        // The sheen fades out at 42 % of the card's height but has the card's
        // whole shape: cut shorter, its radius would shrink to half its height
        // and its corners stick out of the bar's and the capsule's.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0; color: CardTheme.sheenTop }
                GradientStop { position: 0.42; color: CardTheme.sheenEnd }
            }
        }

        // ---- Expanded list ----
        Item {
            id: listPanel
            objectName: "listPanel"
            visible: shell.isExpanded && !shell.glanceOpen
            anchors.fill: parent
            anchors.margins: 1

            CardHeader {
                id: header
                width: parent.width
                height: 32
                glanceOpen: shell.glanceOpen
                planOpen: shell.planOpen
                moreOpen: shell.menuKind === MenuKind.More
                onContextRequested: shell.openContextAt()
                onGlanceRequested: {
                    shell.closeMenus()
                    shell.glanceOpen = true
                }
                onPlanRequested: shell.openPlan()
                onMoreToggled: {
                    if (shell.menuKind === MenuKind.More)
                        shell.closeMenus()
                    else
                        shell.openMenu(MenuKind.More, shell.cardW - 252, 33, "")
                }
            }

            // The band's points are taken to the card's area, where menus lie.
            CardTabs {
                id: tabs
                y: 32
                width: parent.width
                height: 31
                listsMenuOpen: shell.menuKind === MenuKind.AllLists
                onTabMenuRequested: function (x, y, key) {
                    const p = tabs.mapToItem(layers, x, y)
                    shell.openMenu(MenuKind.Tab, p.x, p.y, key)
                }
                onListsMenuRequested: function (x, y) {
                    const p = tabs.mapToItem(layers, x, y)
                    shell.openMenu(MenuKind.AllLists, p.x, p.y, "")
                }
                onNewListRequested: shell.openNewListDialog()
                onSwitching: shell.closeMenus()
            }

            Item {
                id: body
                objectName: "body"
                x: 12
                y: 63
                width: parent.width - 24
                height: Math.max(0, parent.height - 63 - 42 - saveNotice.space)

                ListView {
                    id: taskList
                    objectName: "taskList"
                    width: parent.width
                    height: Math.max(0, body.height - doneBlock.height - 6)
                    clip: true
                    spacing: 1
                    boundsBehavior: Flickable.StopAtBounds
                    model: KeyedRows { rows: overlay.pendingRows }
                    // No current item: the view would hand it the focus of
                    // an editor in another row whenever rows come and go.
                    currentIndex: -1
                    header: Column {
                        width: taskList.width
                        spacing: 1
                        CardLeftovers {
                            width: parent.width
                        }
                        Item {
                            objectName: "emptyHint"
                            visible: overlay.pendingCount === 0
                            width: parent.width
                            height: visible ? hintColumn.height + 44 : 0
                            Accessible.role: Accessible.StaticText
                            Accessible.name: overlay.emptyHint + " " + overlay.emptySubHint
                            // Made once shown: hidden, its texts would still
                            // load their fonts for the card's first frame.
                            CardLazyLoader {
                                id: hintColumn
                                y: 26
                                width: parent.width
                                wanted: parent.visible
                                sourceComponent: Column {
                                    spacing: 5
                                    CardText {
                                        width: parent.width
                                        text: overlay.emptyHint
                                        font.pixelSize: CardTheme.textMain
                                        font.weight: CardTheme.strong
                                        color: CardTheme.ink2
                                        horizontalAlignment: Text.AlignHCenter
                                        wrapMode: Text.Wrap
                                    }
                                    CardText {
                                        width: parent.width
                                        text: overlay.emptySubHint
                                        font.pixelSize: CardTheme.textCaption
                                        color: CardTheme.ink3
                                        horizontalAlignment: Text.AlignHCenter
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                    }
                    // Rows are kept while their task stays (see KeyedRows).
                    delegate: OverlayTaskRow {
                        id: row
                        required property var modelData
                        objectName: "taskRow"
                        ListView.onRemove: shell.keepEdits(rowId, row.leave())
                        width: taskList.width
                        taskData: modelData
                        steps: modelData.steps || []
                        stepDone: modelData.stepDone || 0
                        stepTotal: modelData.stepTotal || 0
                        taskFontPx: overlay.taskFontPx
                        english: CardTexts.english
                        readonly property string rowId: modelData.id === undefined ? "" : String(modelData.id)
                        selected: shell.selectedTaskId === rowId
                        addStepOpen: shell.addingStepTaskId === rowId
                        wantStepFocus: shell.stepFocusTaskId === rowId
                        highlighted: overlay.highlightId.length > 0 && overlay.highlightId === rowId
                        onToggleDone: function (taskId) { overlay.toggleTask(taskId) }
                        onTogglePrio: function (taskId) { overlay.togglePrio(taskId) }
                        onDeleteTask: function (taskId) {
                            if (shell.selectedTaskId === taskId)
                                shell.clearSelection()
                            overlay.deleteTask(taskId)
                        }
                        onSelectTask: function (taskId) { shell.selectTask(taskId) }
                        onRequestAddStep: function (taskId) { shell.requestAddStep(taskId) }
                        onDismissStepComposer: function (taskId) {
                            if (shell.addingStepTaskId === taskId)
                                shell.addingStepTaskId = ""
                        }
                        onAddStep: function (taskId, text) { overlay.addStep(taskId, text) }
                        // The selection stays, but the data keys wait for
                        // the user to pick a row again.
                        onKeysReturned: {
                            shell.keyTargetId = ""
                            shell.focusRoot()
                        }
                        onToggleStep: function (taskId, stepId) { overlay.toggleStep(taskId, stepId) }
                        onDeleteStep: function (taskId, stepId) { overlay.deleteStep(taskId, stepId) }
                        onRenameTask: function (taskId, text) { overlay.renameTask(taskId, text) }
                        onRenameStep: function (taskId, stepId, text) { overlay.renameStep(taskId, stepId, text) }
                        onEditRemind: function (taskId, timeText, hasExisting) {
                            shell.openRemind(taskId, timeText, hasExisting)
                        }
                    }
                }

                CardScrollBar {
                    flickable: taskList
                    x: taskList.width + 4
                    y: 2
                    height: taskList.height - 4
                }

                CardDoneBlock {
                    id: doneBlock
                    width: parent.width
                    y: body.height - height
                    bodyHeight: body.height
                }
            }

            CardSaveNotice {
                id: saveNotice
                x: 9
                y: parent.height - 42 - height + 1
                width: parent.width - 18
            }

            // Footer: the quick-capture input.
            Rectangle {
                id: inputRow
                objectName: "inputRow"
                x: 9
                y: parent.height - 42 + 7
                width: parent.width - 18
                height: 26
                radius: CardTheme.fieldRadius
                color: CardTheme.inputFill
                border.width: 1
                border.color: taskInput.activeFocus ? CardTheme.focusBorder
                                                   : CardTheme.fieldBorder
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onClicked: taskInput.forceActiveFocus()
                }
                TextInput {
                    id: taskInput
                    objectName: "taskInput"
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 9 - enterBadge.width - 12
                    font.pixelSize: CardTheme.textMain
                    color: CardTheme.ink
                    selectionColor: CardTheme.accentSoft
                    selectedTextColor: CardTheme.ink
                    selectByMouse: true
                    clip: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: overlay.inputPlaceholder
                    Keys.onReturnPressed: function (event) { shell.inputEnter(event) }
                    Keys.onEnterPressed: function (event) { shell.inputEnter(event) }
                    Keys.onDownPressed: shell.moveSelection(1)
                    Keys.onTabPressed: shell.moveSelection(1)
                    CardText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: taskInput.text.length === 0 && !taskInput.inputMethodComposing
                        text: overlay.inputPlaceholder
                        font.pixelSize: CardTheme.textMain
                        color: CardTheme.placeholder
                        width: parent.width
                        elide: Text.ElideRight
                    }
                }
                Rectangle {
                    id: enterBadge
                    objectName: "enterBadge"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 15
                    radius: 4
                    color: CardTheme.white
                    border.width: 1
                    border.color: CardTheme.controlBorder
                    Accessible.role: Accessible.Button
                    Accessible.name: CardTexts.t("添加", "Add")
                    Accessible.onPressAction: shell.submitTask()
                    // The return arrow: a hooked stroke and its head.
                    Item {
                        anchors.centerIn: parent
                        width: 8
                        height: 6
                        CardMark {
                            anchors.fill: parent
                            from: Qt.point(0.92, 0.72)
                            to: [Qt.point(0.92, 0.08), Qt.point(0.08, 0.72)]
                            color: CardTheme.ink3
                            lineWidth: 1.0
                        }
                        CardMark {
                            anchors.fill: parent
                            from: Qt.point(0.08, 0.72)
                            to: [Qt.point(0.36, 0.36), Qt.point(0.36, 1.08)]
                            color: CardTheme.ink3
                            lineWidth: 1.0
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: shell.submitTask()
                    }
                }
            }
        }

        // ---- Glance ----
        CardLazyLoader {
            id: glance
            wanted: shell.isExpanded && shell.glanceOpen
            visible: wanted
            anchors.fill: parent
            anchors.margins: 1
            scene: "CardGlance.qml"
        }
        Connections {
            target: glance.item
            function onBack() { shell.glanceOpen = false }
        }

        // ---- Small forms ----
        // Both show the reminder alert and ring while the card holds the keys.
        CardLazyLoader {
            id: narrowBar
            wanted: shell.isNarrow
            visible: shell.isNarrow
            anchors.fill: parent
            scene: "CardNarrowBar.qml"
            initial: Object.assign(shell.smallFormState(),
                                   {cornerRadius: Qt.binding(() => shell.cardRadius)})
        }
        CardLazyLoader {
            id: capsule
            wanted: shell.isCapsule
            visible: shell.isCapsule
            anchors.fill: parent
            scene: "CardCapsule.qml"
            initial: shell.smallFormState()
        }
        Connections {
            target: narrowBar.item
            function onContextRequested() { shell.openContextAt() }
            function onAlertOpened() { shell.openRemindAlert() }
        }
        Connections {
            target: capsule.item
            function onContextRequested() { shell.openContextAt() }
            function onAlertOpened() { shell.openRemindAlert() }
        }
    }

    // Menus, dialogs, the plan panel and toasts lie over the card, not inside
    // it: the card's opacity applies to each of its items on its own, so the
    // list would show through anything drawn within it.
    Item {
        id: layers
        objectName: "cardLayers"
        x: card.x
        y: card.y
        width: card.width
        height: card.height
        clip: true

        MouseArea {
            objectName: "menuMask"
            z: 30
            visible: shell.menuKind !== MenuKind.None
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: shell.closeMenus()
        }
        // Popups, dialogs and the plan panel are loaded the first time they
        // are needed and kept after, so that the card's first frame waits
        // neither for them nor for their types.
        CardPopup {
            id: moreMenu
            kind: MenuKind.More
            openKind: shell.menuKind
            at: Qt.point(shell.menuX, shell.menuY)
            z: 40
            scene: "CardMoreMenu.qml"
            onCloseRequested: shell.closeMenus()
            extra: ({opacityValue: Qt.binding(() => shell.opacityValue)})
        }
        CardPopup {
            kind: MenuKind.AllLists
            openKind: shell.menuKind
            at: Qt.point(shell.menuX, shell.menuY)
            z: 40
            scene: "CardListsMenu.qml"
            onCloseRequested: shell.closeMenus()
        }
        CardPopup {
            id: tabMenu
            kind: MenuKind.Tab
            openKind: shell.menuKind
            at: Qt.point(shell.menuX, shell.menuY)
            z: 40
            scene: "CardTabMenu.qml"
            onCloseRequested: shell.closeMenus()
            extra: ({
                listKey: Qt.binding(() => shell.menuListKey),
                listName: Qt.binding(() => shell.listName(shell.menuListKey))
            })
        }
        CardPopup {
            kind: MenuKind.Window
            openKind: shell.menuKind
            at: Qt.point(shell.menuX, shell.menuY)
            z: 40
            scene: "CardWindowMenu.qml"
            onCloseRequested: shell.closeMenus()
        }
        Connections {
            target: moreMenu.item
            function onOpacityPreviewed(percent) { shell.opacityValue = percent }
        }
        Connections {
            target: tabMenu.item
            function onListDialogRequested(key, mode) { shell.openListDialog(key, mode) }
        }
        CardLazyLoader {
            id: listDialog
            z: 50
            anchors.fill: parent
            scene: "CardListDialog.qml"
            initial: ({
                open: Qt.binding(() => shell.dialogOpen),
                cornerRadius: Qt.binding(() => shell.cardRadius),
                mode: Qt.binding(() => shell.dialogMode),
                listKey: Qt.binding(() => shell.dialogKey),
                name: Qt.binding(() => shell.dialogName),
                color: Qt.binding(() => shell.dialogColor),
                error: Qt.binding(() => shell.dialogError)
            })
        }
        Connections {
            target: listDialog.item
            // An error about the old name goes with it.
            function onNameEdited(name) {
                shell.dialogName = name
                shell.dialogError = ""
            }
            function onColorPicked(color) { shell.dialogColor = color }
            function onFailed(error) { shell.dialogError = error }
            function onCloseRequested() { shell.closeDialog() }
        }
        CardLazyLoader {
            id: remindDialog
            z: 55
            anchors.fill: parent
            scene: "CardRemindDialog.qml"
            initial: ({
                open: Qt.binding(() => shell.remindOpen),
                cornerRadius: Qt.binding(() => shell.cardRadius)
            })
        }
        Connections {
            target: remindDialog.item
            function onOpening() { shell.remindOpen = true }
            function onCloseRequested() { shell.closeRemind() }
        }
        CardLazyLoader {
            id: planPanel
            z: 56
            anchors.fill: parent
            visible: shell.isExpanded
            scene: "CardPlanPanel.qml"
            initial: ({
                open: Qt.binding(() => shell.planOpen),
                dayMs: Qt.binding(() => shell.planDateMs),
                pickOpen: Qt.binding(() => shell.planPickOpen),
                cornerRadius: Qt.binding(() => shell.cardRadius)
            })
        }
        Connections {
            target: planPanel.item
            function onOpening() { shell.planOpen = true }
            function onCloseRequested() { shell.closePlan() }
            function onDayChosen(dayMs) { shell.planDateMs = dayMs }
            function onPickOpening() { shell.planPickOpen = true }
            function onPickClosed() { shell.closePlanPicker() }
        }
        CardToast {
            z: 60
            text: shell.toastText
            undoable: shell.toastUndo
            onDismissed: shell.toastText = ""
        }
    }

    // Enter adds the task, but never while an input method is composing.
    function inputEnter(event) {
        event.accepted = true
        if (!taskInput.inputMethodComposing)
            submitTask()
    }
}
