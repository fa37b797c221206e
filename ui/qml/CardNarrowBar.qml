import QtQuick

// The narrow bar: the list, what is left of it, a restore button and the
// day's progress; a reminder alert covers it while shown. Enter or Space
// expands it while it holds the keys (the card root's), and a ring says so.
Item {
    id: bar

    property Item card

    objectName: "narrowBar"
    Accessible.role: Accessible.Pane
    Accessible.name: overlay.activeListName + " " + status.text

    // Left presses belong to the window (tap expands, drag moves).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onPressed: bar.card.openContextAt()
    }

    // Hidden under the alert: drawn inside the translucent card, it would
    // show through it.
    Item {
        anchors.fill: parent
        visible: !bar.card.remindAlert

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
            font.pixelSize: 13
            font.weight: Font.DemiBold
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
                ? bar.card.t("还剩 " + overlay.pendingCount + " 件", overlay.pendingCount + " left")
                : bar.card.t("都完成了", "All done")
            font.pixelSize: 11
            color: bar.card.ink3
        }
        Rectangle {
            id: restore
            objectName: "restoreButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: 7
            color: restoreMouse.containsMouse ? Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.10)
                                              : Qt.rgba(1, 1, 1, 0.5)
            border.width: 1
            border.color: Qt.rgba(126 / 255, 84 / 255, 70 / 255, 0.12)
            Accessible.role: Accessible.Button
            Accessible.name: bar.card.t("展开", "Expand")
            Accessible.onPressAction: overlay.expand()
            // A double chevron pointing up.
            Canvas {
                anchors.centerIn: parent
                width: 12
                height: 12
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = "#8C7B72"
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
            color: Qt.rgba(1, 113 / 255, 86 / 255, 0.16)
            Rectangle {
                objectName: "narrowProgress"
                height: parent.height
                radius: 2
                width: parent.width * Math.max(0, Math.min(100, overlay.progress)) / 100
                color: bar.card.accent
            }
        }
    }

    // The reminder alert, over the whole bar; a click opens the card at the task.
    Rectangle {
        objectName: "narrowAlert"
        visible: bar.card.remindAlert
        anchors.fill: parent
        anchors.margins: 1
        radius: 12
        color: Qt.rgba(1, 241 / 255, 235 / 255, 0.98)
        border.width: 1
        border.color: Qt.rgba(1, 113 / 255, 86 / 255, 0.45)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alertText.text
        Rectangle {
            id: alertDot
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: bar.card.accent
            CardText {
                anchors.centerIn: parent
                text: "!"
                font.pixelSize: 12
                font.bold: true
                color: "white"
            }
        }
        CardText {
            id: alertText
            x: alertDot.x + alertDot.width + 8
            width: parent.width - x - 12
            anchors.verticalCenter: parent.verticalCenter
            text: bar.card.t("提醒 · ", "Reminder · ") + bar.card.remindAlertText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: bar.card.accentDeep
            elide: Text.ElideRight
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: bar.card.openRemindAlert()
        }
    }

    FocusRing {
        shown: bar.card.activeFocus
        inset: 2
        controlRadius: bar.card.cardRadius
    }
}
