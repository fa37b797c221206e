import QtQuick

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
    color: "#3E9B63"
    Accessible.role: Accessible.StaticText
    Accessible.name: glance.t("子任务 ", "Steps ") + text

    CardText {
        id: label
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: "white"
    }
}
