import QtQuick
import "theme"
import "texts"

// The round capsule: a mark, the open count, and "!" during a reminder alert.
// Enter or Space expands it while it holds the keys (the card root's), and a
// white ring says so.
Rectangle {
    id: capsule

    property bool alert: false          // a reminder alert is shown
    property string alertText
    property bool holdsKeys: false
    signal contextRequested()
    signal alertOpened()

    objectName: "capsule"
    radius: CardTheme.capsuleRadius
    gradient: Gradient {
        GradientStop { position: 0; color: CardTheme.capsuleTop }
        GradientStop { position: 1; color: CardTheme.capsuleBottom }
    }
    Accessible.role: Accessible.Button
    Accessible.name: alert
        ? CardTexts.t("提醒 · ", "Reminder · ") + alertText
        : CardTexts.t("今日待办，还剩 " + overlay.pendingCount + " 件", "Today's tasks, " + overlay.pendingCount + " left")
    Accessible.onPressAction: alert ? alertOpened() : overlay.expand()

    // Four outlined squares.
    Grid {
        visible: !capsule.alert
        anchors.centerIn: parent
        columns: 2
        spacing: 3
        Repeater {
            model: 4
            Rectangle {
                width: 7.5
                height: 7.5
                radius: 2
                color: CardTheme.clear
                border.width: 1.6
                border.color: CardTheme.capsuleIcon
            }
        }
    }
    CardText {
        objectName: "capsuleAlert"
        visible: capsule.alert
        anchors.centerIn: parent
        text: "!"
        font.pixelSize: CardTheme.textAlert
        font.bold: true
        color: CardTheme.white
    }
    // Under the badge, which it would cross.
    CardFocusRing {
        shown: capsule.holdsKeys
        inset: 3
        controlRadius: capsule.radius
        border.color: CardTheme.capsuleBadgeBorder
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
        color: CardTheme.white
        border.width: 1
        border.color: CardTheme.badgeBorder
        CardText {
            id: count
            objectName: "capsuleCount"
            anchors.centerIn: parent
            text: overlay.pendingCount > 99 ? "99+" : String(overlay.pendingCount)
            font.pixelSize: CardTheme.textTiny
            font.weight: CardTheme.strong
            color: CardTheme.accentDeep
        }
    }
    // Taps and drags belong to the window; a left click acts only on an alert,
    // a right press expands.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: function (mouse) {
            if (mouse.button === Qt.RightButton)
                capsule.contextRequested()
            else
                mouse.accepted = capsule.alert
        }
        onClicked: capsule.alertOpened()
    }
}
