import QtQuick
import "theme"

// Step progress of a glance row: done/total on a green pill.
Rectangle {
    id: badge

    property Item glance
    property int done: 0
    property int total: 0
    readonly property string text: done + "/" + total

    objectName: "glanceStepBadge"
    height: 15
    width: label.implicitWidth + 9
    radius: 5
    color: CardTheme.stepBadge
    Accessible.role: Accessible.StaticText
    Accessible.name: glance.t("子任务 ", "Steps ") + text

    CardText {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: CardTheme.textSmall
        font.weight: CardTheme.strong
        color: CardTheme.white
    }
}
