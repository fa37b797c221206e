import QtQuick
import "theme"
import "texts"
import ui

// The done block under the list: a header that opens and closes today's
// finished tasks, and their rows while open.
Item {
    id: block

    property real bodyHeight: 0

    readonly property bool hasDone: overlay.doneCount > 0
    readonly property bool open: hasDone && overlay.doneOpen

    objectName: "doneBlock"
    height: !hasDone ? 22
          : open ? 26 + Math.min(doneList.contentHeight + 2, Math.max(0, 0.35 * bodyHeight - 26))
          : 26

    Rectangle {
        width: parent.width
        height: 1
        color: CardTheme.line
    }

    CardLazyLoader {
        x: 8
        y: 4
        wanted: !block.hasDone   // made once shown: hidden, it would still load its font
        visible: wanted
        sourceComponent: CardText {
            objectName: "nothingDone"
            text: CardTexts.t("今天还没有完成的", "Nothing finished today")
            font.pixelSize: CardTheme.textCaption
            color: CardTheme.ink3
        }
    }

    Rectangle {
        id: doneHeader
        objectName: "doneHeader"
        visible: block.hasDone
        x: 4
        y: 1
        width: parent.width - 4
        height: 25
        radius: CardTheme.controlRadius
        color: headerMouse.containsMouse ? CardTheme.softHoverWash : CardTheme.clear
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: CardTexts.t("已完成", "Done") + " " + overlay.doneCount
        Accessible.onPressAction: overlay.setDoneOpen(!overlay.doneOpen)
        Keys.onSpacePressed: overlay.setDoneOpen(!overlay.doneOpen)
        Keys.onReturnPressed: overlay.setDoneOpen(!overlay.doneOpen)
        Keys.onEnterPressed: overlay.setDoneOpen(!overlay.doneOpen)

        CardText {
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            text: CardTexts.t("已完成", "Done")
            font.pixelSize: CardTheme.textCaption
            font.weight: CardTheme.strong
            color: CardTheme.ink2
        }
        CardText {
            objectName: "doneCount"
            x: 52
            anchors.verticalCenter: parent.verticalCenter
            text: overlay.doneCount
            font.pixelSize: CardTheme.textCaption
            font.weight: CardTheme.strong
            color: CardTheme.accent
        }
        // Points down while open, up while closed.
        CardChevron {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            up: !overlay.doneOpen
            color: CardTheme.ink3
        }
        MouseArea {
            id: headerMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: overlay.setDoneOpen(!overlay.doneOpen)
        }
        CardFocusRing { inset: 0; controlRadius: doneHeader.radius }
    }

    ListView {
        id: doneList
        objectName: "doneList"
        visible: block.open
        y: 26
        width: parent.width
        height: Math.max(0, block.height - 26)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Rows are kept while their task stays, so an opened one stays open.
        model: KeyedRows { rows: block.open ? overlay.doneRows : [] }
        delegate: OverlayDoneRow {
            required property var modelData
            objectName: "doneRow"
            width: doneList.width
            taskData: modelData
            taskFontPx: overlay.taskFontPx
            english: CardTexts.english
            onToggleDone: function (taskId) { overlay.toggleTask(taskId) }
            onDeleteTask: function (taskId) { overlay.deleteTask(taskId) }
        }
    }
}
