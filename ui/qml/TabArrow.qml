import QtQuick

// A scroll arrow over one end of the tab pill.
Rectangle {
    id: arrow

    property string glyph: "‹"
    property string label: ""
    signal clicked()

    width: 14
    height: 26
    color: Qt.rgba(1, 250 / 255, 247 / 255, 0.94)
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
    LazyLoader {
        anchors.centerIn: parent
        wanted: arrow.visible   // few lists never need it
        sourceComponent: CardText {
            text: arrow.glyph
            font.pixelSize: 15
            color: "#A39289"
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: arrow.clicked()
    }
}
