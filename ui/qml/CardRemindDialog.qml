import QtQuick
import "theme"
import "texts"
import "cardtime.js" as CardTime
import "cardfocus.js" as CardFocus

// The reminder dialog: a time later today for one task, picked on two
// wrapping wheels or with a quick button. Its owner holds whether it is open
// (`opening` asks for it, `closeRequested` ends it); the task and the error
// are its own. It takes the keys: Tab and Left/Right walk its controls,
// Up/Down turn a wheel, Enter on a button acts and elsewhere sets the reminder.
Item {
    id: dialog

    property bool open: false
    property real cornerRadius: 0
    property string taskId
    property bool hasExisting: false
    property string error
    signal opening()
    signal closeRequested()

    objectName: "remindDialog"
    visible: open

    function openFor(id, timeText, existing) {
        taskId = id === undefined || id === null ? "" : String(id)
        hasExisting = existing === true
        error = ""
        opening()
        const given = timeText !== undefined && timeText !== null && String(timeText).length > 0
        const start = hasExisting && given ? CardTime.parseTime(timeText)
                                           : CardTime.suggestedTime(overlay.nowMs())
        hourWheel.jumpTo(start.hour)
        minuteWheel.jumpTo(start.minute)
        Qt.callLater(function () {
            if (dialog.open)
                panel.forceActiveFocus()
        })
    }

    function quick(minutes) {
        const time = CardTime.quickTime(overlay.nowMs(), minutes)
        if (time === null) {
            error = CardTexts.t("今天剩余时间不足，请选更早的时间",
                                "Not enough time left today - pick an earlier time")
            return
        }
        error = ""
        hourWheel.value = time.hour
        minuteWheel.value = time.minute
    }

    function submit() {
        const hour = hourWheel.value
        const minute = minuteWheel.value
        if (!CardTime.validTime(hour, minute)) {
            error = CardTexts.t("时间不正确", "Invalid time")
            return
        }
        const now = overlay.nowMs()
        const at = CardTime.todayAt(now, hour, minute)
        if (at <= now + 1000) {
            error = CardTexts.t("时间已过，请选今天稍后的时间",
                                "That time has passed - choose a later time today")
            return
        }
        if (!overlay.setRemind(taskId, at)) {
            error = CardTexts.t("设置失败，请重试", "Could not set the reminder - try again")
            return
        }
        closeRequested()
    }

    function clear() {
        overlay.clearRemind(taskId)
        closeRequested()
    }

    DialogMask {
        objectName: "remindMask"
        english: CardTexts.english
        cornerRadius: dialog.cornerRadius
        anchors.fill: parent
        onDismissed: dialog.closeRequested()
    }

    Rectangle {
        id: panel
        objectName: "remindPanel"
        width: Math.min(290, dialog.width - 32)
        height: content.implicitHeight + 24
        anchors.centerIn: parent
        radius: CardTheme.dialogRadius
        color: CardTheme.white
        border.width: 1
        border.color: CardTheme.fieldBorder
        Accessible.role: Accessible.Dialog
        Accessible.name: CardTexts.t("提醒时间", "Reminder time")
        Keys.onPressed: function (event) {
            event.accepted = CardFocus.arrowKey(panel, event, Window.activeFocusItem)
        }
        Keys.onReturnPressed: dialog.submit()
        Keys.onEnterPressed: dialog.submit()

        // Clicks inside the panel stay here.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onWheel: function (wheel) { wheel.accepted = true }
        }

        Column {
            id: content
            x: 14
            y: 12
            width: panel.width - 28
            spacing: 9

            Item {
                width: parent.width
                height: 22
                CardText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: CardTexts.t("提醒时间", "Reminder time")
                    font.pixelSize: CardTheme.textTitle
                    font.weight: CardTheme.strong
                    color: CardTheme.ink
                }
                DialogClose {
                    objectName: "remindClose"
                    english: CardTexts.english
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: dialog.closeRequested()
                }
            }

            CardText {
                width: parent.width
                wrapMode: Text.Wrap
                text: CardTexts.t("只对今天的任务生效；完成、结转或搁置后自动取消。",
                                  "Only for today's tasks; cleared when done, carried or set aside.")
                font.pixelSize: CardTheme.textSmall
                lineHeight: 1.35
                color: CardTheme.ink3
            }

            Item {
                width: parent.width
                height: 126
                Rectangle {
                    anchors.centerIn: parent
                    width: 138
                    height: 32
                    radius: CardTheme.controlRadius
                    color: CardTheme.accentWash
                    border.width: 1
                    border.color: CardTheme.accentChipBorder
                }
                Row {
                    anchors.centerIn: parent
                    RemindWheel {
                        id: hourWheel
                        objectName: "hourWheel"
                        count: 24
                        label: CardTexts.t("小时", "Hour")
                    }
                    CardText {
                        width: 18
                        height: 120
                        text: ":"
                        font.pixelSize: CardTheme.textLarge
                        font.weight: CardTheme.strong
                        color: CardTheme.ink
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    RemindWheel {
                        id: minuteWheel
                        objectName: "minuteWheel"
                        count: 60
                        label: CardTexts.t("分钟", "Minute")
                    }
                }
            }

            Row {
                id: quickRow
                width: parent.width
                spacing: 6
                Repeater {
                    model: [
                        { minutes: 10, zh: "10分钟后", en: "In 10 min" },
                        { minutes: 30, zh: "30分钟后", en: "In 30 min" },
                        { minutes: 60, zh: "1小时后", en: "In 1 hour" }
                    ]
                    delegate: DialogButton {
                        required property var modelData
                        objectName: "remindQuick" + modelData.minutes
                        width: (quickRow.width - 2 * quickRow.spacing) / 3
                        height: 24
                        radius: 6
                        label: CardTexts.t(modelData.zh, modelData.en)
                        labelPx: 11
                        fill: CardTheme.peachFill
                        hoverFill: CardTheme.peachHover
                        labelColor: CardTheme.ink2
                        onClicked: dialog.quick(modelData.minutes)
                    }
                }
            }

            CardText {
                objectName: "remindError"
                visible: text.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.error
                font.pixelSize: CardTheme.textSmall
                color: CardTheme.accentDeep
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            Item {
                width: parent.width
                height: 28
                DialogButton {
                    objectName: "remindClear"
                    visible: dialog.hasExisting
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    height: 28
                    label: CardTexts.t("清除提醒", "Clear reminder")
                    labelPx: 11
                    fill: CardTheme.clear
                    hoverFill: CardTheme.peachHover
                    labelColor: hovered ? CardTheme.accentDeep : CardTheme.ink3
                    onClicked: dialog.clear()
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    DialogButton {
                        objectName: "remindCancel"
                        width: 62
                        height: 28
                        label: CardTexts.t("取消", "Cancel")
                        fill: CardTheme.white
                        hoverFill: CardTheme.peachDialogHover
                        labelColor: CardTheme.ink2
                        border.width: 1
                        border.color: CardTheme.controlBorder
                        onClicked: dialog.closeRequested()
                    }
                    DialogButton {
                        objectName: "remindSet"
                        width: 70
                        height: 28
                        label: CardTexts.t("确定", "Set")
                        fill: CardTheme.accent
                        hoverFill: CardTheme.accentDeep
                        labelColor: CardTheme.white
                        strong: true
                        onClicked: dialog.submit()
                    }
                }
            }
        }
    }
}
