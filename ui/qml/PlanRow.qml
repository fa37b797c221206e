import QtQuick
import "theme"

// One planned task in the plan panel: its list's dot, the text, the day and
// list under it, and a delete button. Reached with the keys, Enter or Delete
// removes it (the toast can undo that).
Rectangle {
    id: row

    property bool english
    property var entry: ({})

    readonly property string taskId: entry.id === undefined ? "" : String(entry.id)
    readonly property string text: entry.text === undefined ? "" : String(entry.text)
    readonly property string detail: (entry.dayText === undefined ? "" : String(entry.dayText))
                                     + " · " + (entry.listName === undefined ? "" : String(entry.listName))

    objectName: "planRow"
    height: 44
    radius: 8
    color: hover.hovered || activeFocus ? CardTheme.peachPlanHover : CardTheme.clear

    Accessible.role: Accessible.ListItem
    Accessible.name: text + ", " + detail
    activeFocusOnTab: true
    Keys.onReturnPressed: row.remove()
    Keys.onEnterPressed: row.remove()
    Keys.onDeletePressed: row.remove()

    function remove() { overlay.deletePlanTask(taskId) }

    HoverHandler { id: hover }

    Rectangle {
        x: 8
        y: 13
        width: 7
        height: 7
        radius: 3.5
        color: row.entry.color ? row.entry.color : CardTheme.firstListColor
    }
    CardText {
        x: 22
        y: 6
        width: removeButton.x - 4 - x
        text: row.text
        font.pixelSize: CardTheme.textMain
        color: CardTheme.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    CardText {
        x: 22
        y: 25
        width: removeButton.x - 4 - x
        text: row.detail
        font.pixelSize: CardTheme.textSmall
        color: CardTheme.ink3
        elide: Text.ElideRight
    }
    Item {
        id: removeButton
        objectName: "planRowDelete"
        width: 26
        height: 26
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.Button
        Accessible.name: (row.english ? "Delete" : "删除") + " " + row.text
        Accessible.onPressAction: row.remove()
        CardText {
            anchors.centerIn: parent
            text: "×"
            font.pixelSize: CardTheme.textArrow
            color: removeArea.containsMouse || row.activeFocus ? CardTheme.accentDeep : CardTheme.ink3
        }
        MouseArea {
            id: removeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.remove()
        }
    }
    CardFocusRing { inset: 0; controlRadius: row.radius }
}
