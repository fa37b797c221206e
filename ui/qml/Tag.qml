import QtQuick

// A small label with a tinted background (ages, states).
Rectangle {
    property string label: ""
    property color ink: "#7F7169"
    property color fill: "transparent"

    height: 16
    width: tagText.implicitWidth + 9
    radius: 5
    color: fill
    Accessible.role: Accessible.StaticText
    Accessible.name: label
    CardText {
        id: tagText
        anchors.centerIn: parent
        text: parent.label
        font.pixelSize: 10
        color: parent.ink
    }
}
