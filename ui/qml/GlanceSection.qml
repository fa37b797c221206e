import QtQuick
import "theme"

// One section card of the glance: a dot, the title and the row count, then
// the rows or, when there are none, the empty text.
Rectangle {
    id: section

    property Item glance
    property string kind: "plan"   // "done", "left" or "plan"
    property string title: ""
    property string emptyText: ""
    property color dotColor: CardTheme.carriedDot
    property int rowSpacing: 1
    property var rows: []
    readonly property int count: rows ? rows.length : 0

    signal toggleDone(string taskId)
    signal setCarry(string taskId, string mode)

    objectName: "glanceSection"
    height: content.height + 12
    radius: 10
    color: CardTheme.white
    border.width: 1
    border.color: CardTheme.sectionBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: title + " " + count

    Column {
        id: content
        x: 8
        y: 6
        width: section.width - 16

        Item {
            width: parent.width
            height: 17
            Rectangle {
                x: 1
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: section.dotColor
            }
            CardText {
                objectName: "glanceTitle"
                x: 13
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                font.pixelSize: CardTheme.textCaption
                font.weight: CardTheme.strong
                color: CardTheme.ink2
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            CardText {
                objectName: "glanceCount"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: String(section.count)
                font.pixelSize: CardTheme.textCaption
                color: CardTheme.ink3
                Accessible.role: Accessible.StaticText
                Accessible.name: section.glance.t(section.count + " 项",
                                                  section.count + (section.count === 1 ? " item" : " items"))
            }
        }

        CardText {
            objectName: "glanceEmpty"
            visible: section.count === 0
            width: parent.width
            topPadding: 3
            text: section.emptyText
            font.pixelSize: CardTheme.textCaption
            color: CardTheme.ink3
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Column {
            width: parent.width
            spacing: section.rowSpacing
            Repeater {
                model: section.rows
                delegate: GlanceRow {
                    required property var modelData
                    width: content.width
                    glance: section.glance
                    kind: section.kind
                    rowData: modelData
                    onToggleDone: function (taskId) { section.toggleDone(taskId) }
                    onSetCarry: function (taskId, mode) { section.setCarry(taskId, mode) }
                }
            }
        }
    }
}
