import QtQuick
import "theme"
import "texts"

// The narrow bar: the list, what is left of it, a restore button and the
// day's progress; a reminder alert covers it while shown. Enter or Space
// expands it while it holds the keys (the card root's), and a ring says so.
Item {
    id: bar

    property bool alert: false          // a reminder alert is shown
    property string alertText
    property bool holdsKeys: false
    property real cornerRadius: 0
    signal contextRequested()
    signal alertOpened()

    objectName: "narrowBar"
    Accessible.role: Accessible.Pane
    Accessible.name: overlay.activeListName + " " + status.text

    // Left presses belong to the window (tap expands, drag moves).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: bar.contextRequested()
    }

    // Hidden under the alert: drawn inside the translucent card, it would
    // show through it.
    Item {
        anchors.fill: parent
        visible: !bar.alert

        Rectangle {
            id: dot
            x: 13
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: overlay.activeListColor
        }
        CardText {
            x: dot.x + dot.width + 8
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(10, status.x - x - 8)
            text: overlay.activeListName
            font.pixelSize: CardTheme.textMain
            font.weight: CardTheme.strong
            color: overlay.activeListColor
            elide: Text.ElideRight
        }
        CardText {
            id: status
            objectName: "narrowStatus"
            anchors.right: restore.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: overlay.pendingCount > 0
                ? CardTexts.t("还剩 " + overlay.pendingCount + " 件", overlay.pendingCount + " left")
                : CardTexts.t("都完成了", "All done")
            font.pixelSize: CardTheme.textCaption
            color: CardTheme.ink3
        }
        Rectangle {
            id: restore
            objectName: "restoreButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: CardTheme.controlRadius
            color: restoreMouse.containsMouse ? CardTheme.pressWash
                                              : CardTheme.restoreFill
            border.width: 1
            border.color: CardTheme.quietBorder
            Accessible.role: Accessible.Button
            Accessible.name: CardTexts.t("展开", "Expand")
            Accessible.onPressAction: overlay.expand()
            // A double chevron pointing up.
            Canvas {
                anchors.centerIn: parent
                width: 12
                height: 12
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = CardTheme.iconGrey
                    ctx.lineWidth = 1.4
                    ctx.lineCap = "round"
                    ctx.lineJoin = "round"
                    ctx.beginPath()
                    ctx.moveTo(3, 6); ctx.lineTo(6, 3); ctx.lineTo(9, 6)
                    ctx.moveTo(3, 9.5); ctx.lineTo(6, 6.5); ctx.lineTo(9, 9.5)
                    ctx.stroke()
                }
            }
            MouseArea {
                id: restoreMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: overlay.expand()
            }
        }
        Rectangle {
            x: 13
            width: parent.width - 26
            y: parent.height - 6 - height
            height: 3
            radius: 2
            color: CardTheme.progressTrack
            Rectangle {
                objectName: "narrowProgress"
                height: parent.height
                radius: 2
                width: parent.width * Math.max(0, Math.min(100, overlay.progress)) / 100
                color: CardTheme.accent
            }
        }
    }

    // The reminder alert, over the whole bar; a click opens the card at the task.
    Rectangle {
        objectName: "narrowAlert"
        visible: bar.alert
        anchors.fill: parent
        anchors.margins: 1
        radius: 12
        color: CardTheme.alertFill
        border.width: 1
        border.color: CardTheme.focusBorder
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alertText.text
        Rectangle {
            id: alertDot
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: CardTheme.accent
            CardText {
                anchors.centerIn: parent
                text: "!"
                font.pixelSize: CardTheme.textBody
                font.bold: true
                color: CardTheme.white
            }
        }
        CardText {
            id: alertText
            x: alertDot.x + alertDot.width + 8
            width: parent.width - x - 12
            anchors.verticalCenter: parent.verticalCenter
            text: CardTexts.t("提醒 · ", "Reminder · ") + bar.alertText
            font.pixelSize: CardTheme.textBody
            font.weight: CardTheme.strong
            color: CardTheme.accentDeep
            elide: Text.ElideRight
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: bar.alertOpened()
        }
    }

    CardFocusRing {
        shown: bar.holdsKeys
        inset: 2
        controlRadius: bar.cornerRadius
    }
}
