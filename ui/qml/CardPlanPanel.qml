import QtQuick
import "theme"
import "texts"
import "cardtime.js" as CardTime
import "cardfocus.js" as CardFocus

// The plan panel over the expanded card: capture a task for tomorrow or a
// later day, and see every plan of all lists in three groups. Its owner holds
// whether it and its month picker are open and the chosen day, each asked for
// by a signal; the error is its own. Tab and Up/Down walk its controls and
// plan rows; Enter acts.
Item {
    id: panel

    property bool open: false
    property real dayMs: 0              // the chosen plan day
    property bool pickOpen: false       // the month picker is shown
    property real cornerRadius: 0
    property string error
    signal opening()
    signal closeRequested()
    signal dayChosen(real dayMs)
    signal pickOpening()
    signal pickClosed()

    objectName: "planPanel"
    visible: open
    Keys.onPressed: function (event) {
        event.accepted = CardFocus.arrowKey(panel, event, Window.activeFocusItem)
    }

    // A chosen day goes on with the text being typed.
    onPickOpenChanged: if (!pickOpen && open) input.forceActiveFocus()
    // A plan row reached with the keys scrolls into view; the keys of a row
    // removed (they fall back to a scope around the panel) go to the input.
    Connections {
        target: panel.visible ? panel.Window.window : null
        function onActiveFocusItemChanged() {
            const item = panel.Window.activeFocusItem
            if (item && !CardFocus.inside(item, panel))
                CardFocus.reveal(groupsView, item)
            else if (panel.Window.active)
                input.forceActiveFocus()
        }
    }

    function openPanel() {
        const tomorrow = CardTime.tomorrowStart(overlay.nowMs())
        if (!(dayMs > tomorrow))
            dayChosen(tomorrow)
        error = ""
        opening()
        Qt.callLater(function () {
            if (panel.open)
                input.forceActiveFocus()
        })
    }

    function submit() {
        const text = input.text
        if (text.trim().length === 0)
            return
        const day = CardTime.planDay(dayMs, overlay.nowMs())
        if (overlay.addPlanTask(text, day)) {
            error = ""
            input.clear()
        } else {
            error = CardTexts.t("添加失败，请选明天或更晚的日期",
                                "Could not add - pick tomorrow or later")
        }
        input.forceActiveFocus()
    }

    // Enter submits, except while an input method is composing.
    function enterPressed(event) {
        event.accepted = true
        if (!input.inputMethodComposing)
            submit()
    }

    Rectangle {
        anchors.fill: parent
        radius: panel.cornerRadius
        color: CardTheme.paper
    }

    // Nothing under the panel takes the pointer meanwhile.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onWheel: function (wheel) { wheel.accepted = true }
    }

    // Under the month picker nothing takes the pointer or the keys.
    Item {
        id: header
        enabled: !panel.pickOpen
        x: 14
        y: 10
        width: panel.width - 28
        height: 26
        CardText {
            id: heading
            anchors.verticalCenter: parent.verticalCenter
            text: CardTexts.t("计划", "Plan")
            font.pixelSize: CardTheme.textArrow
            font.weight: CardTheme.strong
            color: CardTheme.ink
        }
        CardText {
            anchors.left: heading.right
            anchors.leftMargin: 8
            anchors.right: close.left
            anchors.baseline: heading.baseline
            text: CardTexts.t("到当天自动进入待办", "Joins your list on its day")
            font.pixelSize: CardTheme.textSmall
            color: CardTheme.ink3
            elide: Text.ElideRight
        }
        DialogClose {
            id: close
            objectName: "planClose"
            english: CardTexts.english
            width: 24
            height: 24
            glyphPx: 17
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: panel.closeRequested()
        }
    }

    Rectangle {
        id: addBar
        enabled: !panel.pickOpen
        x: 14
        y: 42
        width: panel.width - 28
        height: 38
        radius: 10
        color: CardTheme.white
        border.width: 1
        border.color: CardTheme.fieldBorder

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onClicked: input.forceActiveFocus()
        }
        TextInput {
            id: input
            objectName: "planInput"
            x: 10
            y: 8
            width: Math.max(0, chip.x - 6 - x)
            height: 22
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: CardTheme.textMain
            color: CardTheme.ink
            selectionColor: CardTheme.selection
            selectedTextColor: CardTheme.ink
            selectByMouse: true
            clip: true
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: CardTexts.t("记下明天或以后要做的事", "Capture something for later")
            Keys.onReturnPressed: function (event) { panel.enterPressed(event) }
            Keys.onEnterPressed: function (event) { panel.enterPressed(event) }
            CardText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: input.text.length === 0 && !input.inputMethodComposing
                text: CardTexts.t("记下明天或以后要做的事", "Capture something for later")
                font.pixelSize: CardTheme.textMain
                color: CardTheme.ink3
                elide: Text.ElideRight
            }
        }
        Rectangle {
            id: chip
            objectName: "planDateChip"
            readonly property string text: CardTime.dayText(panel.dayMs, overlay.nowMs(),
                                                             CardTexts.english)
            anchors.right: addButton.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: chipLabel.implicitWidth + 14
            height: 26
            radius: CardTheme.controlRadius
            color: chipArea.containsMouse ? CardTheme.peachHover : CardTheme.peachFill
            Accessible.role: Accessible.Button
            Accessible.name: CardTexts.t("计划日期：", "Plan day: ") + text
            Accessible.onPressAction: picker.show()
            activeFocusOnTab: true
            Keys.onReturnPressed: picker.show()
            Keys.onEnterPressed: picker.show()
            Keys.onSpacePressed: picker.show()
            CardText {
                id: chipLabel
                anchors.centerIn: parent
                text: chip.text
                font.pixelSize: CardTheme.textSmall
                color: CardTheme.ink2
            }
            MouseArea {
                id: chipArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: picker.show()
            }
            CardFocusRing { controlRadius: chip.radius }
        }
        DialogButton {
            id: addButton
            objectName: "planAdd"
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 46
            height: 28
            label: CardTexts.t("添加", "Add")
            labelPx: 12
            strong: true
            fill: CardTheme.accent
            hoverFill: CardTheme.accentDeep
            labelColor: CardTheme.white
            onClicked: panel.submit()
        }
    }

    CardText {
        objectName: "planError"
        visible: text.length > 0
        x: 16
        y: 84
        width: panel.width - 32
        height: 14
        text: panel.error
        font.pixelSize: CardTheme.textSmall
        color: CardTheme.accentDeep
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Flickable {
        id: groupsView
        objectName: "planList"
        enabled: !panel.pickOpen
        x: 8
        y: 100
        width: panel.width - 16
        height: Math.max(0, panel.height - 110)
        contentWidth: width
        contentHeight: groups.height + 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: CardTexts.t("计划", "Plans")

        Column {
            id: groups
            width: groupsView.width
            spacing: 10
            PlanGroup {
                objectName: "planTomorrow"
                english: CardTexts.english
                width: parent.width
                title: CardTexts.t("明天", "Tomorrow")
                rows: overlay.planTomorrowRows
            }
            PlanGroup {
                objectName: "planWeek"
                english: CardTexts.english
                width: parent.width
                title: CardTexts.t("本周", "This week")
                rows: overlay.planWeekRows
            }
            PlanGroup {
                objectName: "planLater"
                english: CardTexts.english
                width: parent.width
                title: CardTexts.t("以后", "Later")
                rows: overlay.planLaterRows
            }
        }
    }

    CardScrollBar {
        flickable: groupsView
        x: panel.width - 12 - width
        y: groupsView.y + 2
        height: Math.max(0, groupsView.height - 4)
    }

    PlanMonthPicker {
        id: picker
        open: panel.pickOpen
        dayMs: panel.dayMs
        english: CardTexts.english
        cornerRadius: panel.cornerRadius
        anchors.fill: parent
        onOpening: panel.pickOpening()
        onChosen: function (dayMs) {
            panel.dayChosen(dayMs)
            panel.pickClosed()
        }
        onDismissed: panel.pickClosed()
    }
}
