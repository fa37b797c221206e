import QtQuick
import "theme"
import "texts"
import "cardtime.js" as CardTime
import "cardfocus.js" as CardFocus

// The plan panel's month picker: a month grid, Monday first, from which the
// plan day is chosen. Its month and cells live in the card root
// (planPickYear, planPickMonth 0-11, planPickCells). It takes the keys: Tab
// and Left/Right walk the arrows and days, Up/Down go a week back or on.
Item {
    id: picker

    property Item card

    visible: card.planPickOpen

    // Shows the month of the chosen day (tomorrow when that is earlier).
    function open() {
        const day = new Date(CardTime.planDay(card.planDateMs, card.nowMs()))
        show(day.getFullYear(), day.getMonth())
        card.planPickOpen = true
        panel.forceActiveFocus()
    }

    // The same weekday a week back or on, when it can be chosen.
    function stepWeek(from, forward) {
        let i = days.count - 1
        while (i >= 0 && days.itemAt(i) !== from)
            --i
        if (i < 0) {
            CardFocus.move(panel, from, forward)
            return
        }
        const cell = days.itemAt(i + (forward ? 7 : -7))
        if (cell && cell.enabled)
            cell.forceActiveFocus()
    }

    function show(year, month) {
        card.planPickYear = year
        card.planPickMonth = month
        card.planPickCells = CardTime.monthCells(year, month, card.nowMs(), card.planDateMs)
    }

    function step(delta) {
        const next = CardTime.stepMonth(card.planPickYear, card.planPickMonth, delta)
        show(next.year, next.month)
    }

    function choose(dayMs) {
        card.planDateMs = dayMs
        card.closePlanPicker()
    }

    DialogMask {
        objectName: "monthPickerMask"
        english: CardTexts.english
        cornerRadius: picker.card.cardRadius
        shade: 0.22
        anchors.fill: parent
        onDismissed: picker.card.closePlanPicker()
    }

    Rectangle {
        id: panel
        objectName: "monthPicker"
        width: Math.min(292, picker.width - 28)
        height: 286
        anchors.centerIn: parent
        radius: CardTheme.dialogRadius
        color: CardTheme.white
        border.width: 1
        border.color: CardTheme.fieldBorder
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text
        Keys.onUpPressed: picker.stepWeek(Window.activeFocusItem, false)
        Keys.onDownPressed: picker.stepWeek(Window.activeFocusItem, true)
        Keys.onPressed: function (event) {
            event.accepted = CardFocus.arrowKey(panel, event, Window.activeFocusItem)
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onWheel: function (wheel) { wheel.accepted = true }
        }

        Column {
            id: content
            width: grid.width
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            spacing: 6

            Item {
                width: parent.width
                height: 30
                PlanMonthArrow {
                    objectName: "monthPrev"
                    glyph: "‹"
                    label: CardTexts.t("上个月", "Previous month")
                    anchors.left: parent.left
                    onClicked: picker.step(-1)
                }
                CardText {
                    id: title
                    objectName: "monthTitle"
                    anchors.centerIn: parent
                    text: CardTime.monthTitle(picker.card.planPickYear, picker.card.planPickMonth,
                                              CardTexts.english)
                    font.pixelSize: CardTheme.textMain
                    font.weight: CardTheme.strong
                    color: CardTheme.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                PlanMonthArrow {
                    objectName: "monthNext"
                    glyph: "›"
                    label: CardTexts.t("下个月", "Next month")
                    anchors.right: parent.right
                    onClicked: picker.step(1)
                }
            }

            Row {
                spacing: 2
                Repeater {
                    model: CardTexts.english ? ["M", "T", "W", "T", "F", "S", "S"]
                                               : ["一", "二", "三", "四", "五", "六", "日"]
                    delegate: CardText {
                        required property var modelData
                        width: 36
                        height: 16
                        text: modelData
                        font.pixelSize: CardTheme.textSmall
                        color: CardTheme.ink3
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            Grid {
                id: grid
                columns: 7
                spacing: 2
                Repeater {
                    id: days
                    model: picker.card.planPickCells
                    delegate: PlanDayCell {
                        required property var modelData
                        english: CardTexts.english
                        info: modelData
                        onPicked: function (dayMs) { picker.choose(dayMs) }
                    }
                }
            }
        }
    }
}
