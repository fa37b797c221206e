import QtQuick

// A footer note of the glance.
CardText {
    objectName: "glanceNote"
    font.pixelSize: 10
    color: "#8C7B72"
    lineHeight: 1.5
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
