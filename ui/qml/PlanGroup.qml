import QtQuick
import "theme"

// One group of the plan panel (tomorrow, this week, later): its title with
// the count, then its rows or a "nothing planned" line.
Column {
    id: group

    property bool english
    property string title
    property var rows: []

    readonly property int rowCount: rows ? rows.length : 0

    objectName: "planGroup"

    CardText {
        objectName: "planGroupTitle"
        width: group.width
        height: 22
        verticalAlignment: Text.AlignVCenter
        leftPadding: 4
        text: group.title + " · " + group.rowCount
        font.pixelSize: CardTheme.textCaption
        font.weight: CardTheme.strong
        color: CardTheme.ink2
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    CardText {
        objectName: "planEmpty"
        visible: group.rowCount === 0
        leftPadding: 8
        topPadding: 4
        text: group.english ? "Nothing planned" : "暂无计划"
        font.pixelSize: CardTheme.textCaption
        color: CardTheme.ink3
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: group.rows
        delegate: PlanRow {
            required property var modelData
            english: group.english
            width: group.width
            entry: modelData
        }
    }
}
