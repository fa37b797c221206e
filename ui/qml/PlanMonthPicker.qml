import QtQuick
import "theme"
import "cardtime.js" as CardTime
import "cardfocus.js" as CardFocus

// The plan panel's month picker: a month grid, Monday first, from which the
// plan day is chosen. Its owner holds whether it is open and the chosen day;
// the month shown (0-11) and its cells are its own. It takes the keys: Tab and
// Left/Right walk the arrows and days, Up/Down go a week back or on.
Item {
    id: picker

    property bool open: false
    property real dayMs: 0              // the chosen plan day
    property bool english
    property real cornerRadius: 0
    property int year: 0
    property int month: 0
    property var cells: []
    signal opening()
    signal chosen(real dayMs)
    signal dismissed()

    visible: open

    // Shows the month of the chosen day (tomorrow when that is earlier).
    function show() {
        const day = new Date(CardTime.planDay(dayMs, overlay.nowMs()))
        showMonth(day.getFullYear(), day.getMonth())
        opening()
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

    function showMonth(y, m) {
        year = y
        month = m
        cells = CardTime.monthCells(y, m, overlay.nowMs(), dayMs)
    }

    function step(delta) {
        const next = CardTime.stepMonth(year, month, delta)
        showMonth(next.year, next.month)
    }

    DialogMask {
        objectName: "monthPickerMask"
        english: picker.english
        cornerRadius: picker.cornerRadius
        shade: 0.22
        anchors.fill: parent
        onDismissed: picker.dismissed()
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
                    label: picker.english ? "Previous month" : "上个月"
                    anchors.left: parent.left
                    onClicked: picker.step(-1)
                }
                CardText {
                    id: title
                    objectName: "monthTitle"
                    anchors.centerIn: parent
                    text: CardTime.monthTitle(picker.year, picker.month, picker.english)
                    font.pixelSize: CardTheme.textMain
                    font.weight: CardTheme.strong
                    color: CardTheme.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                PlanMonthArrow {
                    objectName: "monthNext"
                    glyph: "›"
                    label: picker.english ? "Next month" : "下个月"
                    anchors.right: parent.right
                    onClicked: picker.step(1)
                }
            }

            Row {
                spacing: 2
                Repeater {
                    model: picker.english ? ["M", "T", "W", "T", "F", "S", "S"]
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
                    model: picker.cells
                    delegate: PlanDayCell {
                        required property var modelData
                        english: picker.english
                        info: modelData
                        onPicked: function (dayMs) { picker.chosen(dayMs) }
                    }
                }
            }
        }
    }
}
