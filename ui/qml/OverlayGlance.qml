import QtQuick
import "theme"

// Yesterday and today at a glance: what was finished yesterday, what was left
// over (with its state and the actions that settle it) and today's plan. It
// only reads the rows it is given and reports the user's choices as signals.
// It speaks English when told so.
Item {
    id: glance

    property var doneRows: []
    property var leftRows: []
    property var planRows: []
    property bool english: false

    function t(zh, en) { return english ? en : zh }

    signal back()
    signal dragRequested()
    signal toggleDone(string taskId)
    signal setCarry(string taskId, string mode)

    readonly property color lineColor: CardTheme.quietBorder

    Accessible.role: Accessible.Pane
    Accessible.name: title.text

    // ---- Header: a drag handle with the title and the close button ----
    Item {
        id: header
        objectName: "glanceHeader"
        width: parent.width
        height: 34
        Accessible.role: Accessible.TitleBar
        Accessible.name: title.text + " " + subtitle.text

        MouseArea {
            anchors.fill: parent
            onPressed: glance.dragRequested()
        }
        CardText {
            id: title
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            text: glance.t("速览", "Glance")
            font.pixelSize: CardTheme.textMain
            font.weight: CardTheme.strong
            color: CardTheme.ink
        }
        CardText {
            id: subtitle
            x: title.x + title.width + 7
            anchors.verticalCenter: parent.verticalCenter
            text: glance.t("昨天 · 今天", "Yesterday · Today")
            font.pixelSize: CardTheme.textCaption
            color: CardTheme.ink3
        }
        Item {
            objectName: "glanceClose"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            Accessible.role: Accessible.Button
            Accessible.name: glance.t("关闭速览", "Close glance")
            Accessible.onPressAction: glance.back()
            CardText {
                anchors.centerIn: parent
                text: "×"
                font.pixelSize: CardTheme.textLarge
                color: closeArea.containsMouse ? CardTheme.accentDeep : CardTheme.ink3
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: glance.back()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: glance.lineColor
        }
    }

    // ---- Body: the three sections, scrolling ----
    Flickable {
        id: body
        objectName: "glanceBody"
        y: header.height
        width: parent.width
        height: Math.max(0, footer.y - y)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: sections.y + sections.height + 16
        Accessible.role: Accessible.List
        Accessible.name: glance.t("昨天和今天", "Yesterday and today")

        Column {
            id: sections
            x: 10
            y: 8
            width: body.width - 20
            spacing: 7

            GlanceSection {
                width: parent.width
                glance: glance
                kind: "done"
                title: glance.t("昨天完成", "Done yesterday")
                emptyText: glance.t("昨天没有完成的", "Nothing finished yesterday")
                dotColor: CardTheme.finishedDot
                rowSpacing: 1
                rows: glance.doneRows
                onToggleDone: function (taskId) { glance.toggleDone(taskId) }
                onSetCarry: function (taskId, mode) { glance.setCarry(taskId, mode) }
            }
            GlanceSection {
                width: parent.width
                glance: glance
                kind: "left"
                title: glance.t("昨天没做完", "Unfinished yesterday")
                emptyText: glance.t("昨天没有遗留的", "Nothing left over from yesterday")
                dotColor: CardTheme.plannedDot
                rowSpacing: 2
                rows: glance.leftRows
                onToggleDone: function (taskId) { glance.toggleDone(taskId) }
                onSetCarry: function (taskId, mode) { glance.setCarry(taskId, mode) }
            }
            GlanceSection {
                width: parent.width
                glance: glance
                kind: "plan"
                title: glance.t("今天计划", "Today's plan")
                emptyText: glance.t("今天还没安排，回列表加一件", "Nothing planned for today - add one in the list")
                dotColor: CardTheme.carriedDot
                rowSpacing: 1
                rows: glance.planRows
                onToggleDone: function (taskId) { glance.toggleDone(taskId) }
                onSetCarry: function (taskId, mode) { glance.setCarry(taskId, mode) }
            }
        }
    }

    // ---- Footer: what the sections mean ----
    Item {
        id: footer
        objectName: "glanceFooter"
        y: parent.height - height
        width: parent.width
        height: Math.ceil(notes.height) + 14

        Rectangle {
            width: parent.width
            height: 1
            color: glance.lineColor
        }
        Column {
            id: notes
            x: 12
            y: 7
            width: parent.width - 24
            spacing: 3
            GlanceNote {
                width: parent.width
                text: glance.t("这里看昨天和今天：昨天做完的、之前没做完的，以及今天的计划。今天早上才补完的，仍算在「昨天没做完」里。",
                               "Yesterday and today at a glance: what you finished yesterday, what was left unfinished, and today's plan. A task finished only this morning still counts as “Unfinished yesterday”.")
            }
            GlanceNote {
                width: parent.width
                text: glance.t("「搁置」只是先不放进今天的清单，任务不会丢；想放回来点「带回」。",
                               "“Set aside” only keeps a task out of today's list - it is not lost; tap “Bring back” to return it.")
            }
        }
    }
}
