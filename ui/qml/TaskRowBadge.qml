import QtQuick
import "theme"

// Step progress of a task: "done/total" on a green tag.
Rectangle {
    id: badge

    property int done: 0
    property int total: 0
    readonly property string text: done + "/" + total

    objectName: "stepBadge"
    width: label.implicitWidth + 9
    height: 15
    radius: 5
    color: CardTheme.stepBadge
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    // Made once shown: most rows have no steps, and a hidden label would
    // still load its font for the card's first frame.
    CardLazyLoader {
        id: label
        anchors.centerIn: parent
        wanted: badge.visible
        sourceComponent: CardText {
            text: badge.text
            font.pixelSize: CardTheme.textSmall
            font.weight: CardTheme.strong
            color: CardTheme.white
        }
    }
}
