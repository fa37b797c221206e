import QtQuick

// The round capsule: a mark, the open count, and "!" during a reminder alert.
// Enter or Space expands it while it holds the keys (the card root's), and a
// white ring says so.
Rectangle {
    id: capsule

    property Item card

    objectName: "capsule"
    radius: 28
    gradient: Gradient {
        GradientStop { position: 0; color: "#FF8D76" }
        GradientStop { position: 1; color: "#EE5B43" }
    }
    Accessible.role: Accessible.Button
    Accessible.name: card.remindAlert
        ? card.t("提醒 · ", "Reminder · ") + card.remindAlertText
        : card.t("今日待办，还剩 " + overlay.pendingCount + " 件", "Today's tasks, " + overlay.pendingCount + " left")
    Accessible.onPressAction: card.remindAlert ? card.openRemindAlert() : overlay.expand()

    // Four outlined squares.
    Grid {
        visible: !capsule.card.remindAlert
        anchors.centerIn: parent
        columns: 2
        spacing: 3
        Repeater {
            model: 4
            Rectangle {
                width: 7.5
                height: 7.5
                radius: 2
                color: "transparent"
                border.width: 1.6
                border.color: Qt.rgba(1, 1, 1, 0.95)
            }
        }
    }
    CardText {
        objectName: "capsuleAlert"
        visible: capsule.card.remindAlert
        anchors.centerIn: parent
        text: "!"
        font.pixelSize: 20
        font.bold: true
        color: "white"
    }
    // Under the badge, which it would cross.
    FocusRing {
        shown: capsule.card.activeFocus
        inset: 3
        controlRadius: capsule.radius
        border.color: Qt.rgba(1, 1, 1, 0.85)
    }
    Rectangle {
        objectName: "capsuleBadge"
        visible: overlay.pendingCount > 0
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 5
        // A pill as wide as "99+" needs, a circle for shorter counts.
        width: Math.max(16, Math.ceil(count.implicitWidth) + 6)
        height: 16
        radius: 8
        color: "white"
        border.width: 1
        border.color: Qt.rgba(226 / 255, 84 / 255, 60 / 255, 0.22)
        CardText {
            id: count
            objectName: "capsuleCount"
            anchors.centerIn: parent
            text: overlay.pendingCount > 99 ? "99+" : String(overlay.pendingCount)
            font.pixelSize: 9
            font.weight: Font.DemiBold
            color: capsule.card.accentDeep
        }
    }
    // Taps and drags belong to the window; a left click acts only on an alert,
    // a right press expands.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: function (mouse) {
            if (mouse.button === Qt.RightButton)
                capsule.card.openContextAt()
            else
                mouse.accepted = capsule.card.remindAlert
        }
        onClicked: capsule.card.openRemindAlert()
    }
}
