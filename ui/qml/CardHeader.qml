import QtQuick
import "theme"
import "texts"

// The expanded card's header: a drag handle with the list's badge, name and
// open count, and the glance, plan, more and collapse buttons. What those
// open belongs to the card: the header asks for it.
Item {
    id: header

    property bool glanceOpen: false
    property bool planOpen: false
    property bool moreOpen: false
    signal contextRequested()
    signal glanceRequested()
    signal planRequested()
    signal moreToggled()

    objectName: "header"

    MouseArea {
        objectName: "headerDrag"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: function (mouse) {
            if (mouse.button === Qt.RightButton)
                header.contextRequested()
            else
                overlay.beginDrag()
        }
    }

    Rectangle {
        id: badge
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        width: 19
        height: 19
        radius: 10
        color: CardTheme.accentSoft
        OverlayCheck {
            anchors.fill: parent
            anchors.margins: 5
            strokeColor: CardTheme.accent
            strokeWidth: 1.9
        }
    }
    CardText {
        id: listName
        objectName: "headerListName"
        x: badge.x + badge.width + 8
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(10, buttons.x - 8 - x - (count.visible ? count.implicitWidth + 4 : 0))
        text: overlay.activeListName
        font.pixelSize: CardTheme.textMain
        font.weight: CardTheme.strong
        color: overlay.activeListColor
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    CardText {
        id: count
        objectName: "headerCount"
        x: listName.x + listName.contentWidth + 4
        visible: overlay.pendingCount > 0
        anchors.verticalCenter: parent.verticalCenter
        text: "· " + overlay.pendingCount
        font.pixelSize: CardTheme.textCaption
        color: CardTheme.ink3
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        CardIconButton {
            id: glanceButton
            objectName: "glanceButton"
            tip: CardTexts.t("速览", "Glance")
            active: header.glanceOpen
            onClicked: header.glanceRequested()
            Grid {
                anchors.centerIn: parent
                columns: 2
                spacing: 2
                Repeater {
                    model: 4
                    Rectangle {
                        width: 4.5
                        height: 4.5
                        radius: 1.2
                        color: glanceButton.hovered ? CardTheme.accentDeep : CardTheme.iconGrey
                    }
                }
            }
        }

        CardIconButton {
            id: planButton
            objectName: "planButton"
            tip: CardTexts.t("计划", "Plan")
            onClicked: header.planRequested()
            // Frame, the bar under its top, the two rings, two day dots.
            Item {
                id: calendar
                anchors.centerIn: parent
                width: 14
                height: 14
                readonly property color stroke: planButton.hovered || header.planOpen
                    ? CardTheme.accentDeep : CardTheme.iconGrey
                Rectangle {
                    x: 0.8
                    y: 1.8
                    width: 12.4
                    height: 11.4
                    radius: 2.7
                    color: CardTheme.clear
                    border.width: 1.4
                    border.color: calendar.stroke
                    antialiasing: true
                }
                Rectangle {
                    x: 0.8
                    y: 5.1
                    width: 12.4
                    height: 1.4
                    color: calendar.stroke
                    antialiasing: true
                }
                Repeater {
                    model: [3.8, 8.8]
                    Rectangle {
                        required property real modelData
                        x: modelData
                        y: 0.3
                        width: 1.4
                        height: 3.9
                        radius: 0.7
                        color: calendar.stroke
                        antialiasing: true
                    }
                }
                Repeater {
                    model: [4.1, 8.1]
                    Rectangle {
                        required property real modelData
                        x: modelData
                        y: 8.1
                        width: 1.8
                        height: 1.8
                        radius: 0.9
                        color: calendar.stroke
                        antialiasing: true
                    }
                }
            }
        }

        CardIconButton {
            id: moreButton
            objectName: "moreButton"
            tip: CardTexts.t("更多", "More")
            active: header.moreOpen
            onClicked: header.moreToggled()
            Row {
                anchors.centerIn: parent
                spacing: 2.5
                Repeater {
                    model: 3
                    Rectangle {
                        width: 2.5
                        height: 2.5
                        radius: 1.25
                        color: moreButton.hovered ? CardTheme.accentDeep : CardTheme.iconGrey
                    }
                }
            }
        }

        CardIconButton {
            id: collapseButton
            objectName: "collapseButton"
            tip: CardTexts.t("收起", "Collapse")
            onClicked: overlay.collapse()
            Rectangle {
                anchors.centerIn: parent
                width: 11
                height: 1.6
                radius: 0.8
                color: collapseButton.hovered ? CardTheme.accentDeep : CardTheme.iconGrey
            }
        }
    }
}
