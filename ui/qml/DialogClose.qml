import QtQuick
import "theme"

// The "×" that closes a dialog or panel.
Item {
    id: closer

    property bool english
    property int glyphPx: 16

    signal clicked()

    width: 22
    height: 22
    Accessible.role: Accessible.Button
    Accessible.name: english ? "Close" : "关闭"
    Accessible.onPressAction: closer.clicked()
    activeFocusOnTab: true
    Keys.onReturnPressed: closer.clicked()
    Keys.onEnterPressed: closer.clicked()
    Keys.onSpacePressed: closer.clicked()

    CardText {
        anchors.centerIn: parent
        text: "×"
        font.pixelSize: closer.glyphPx
        color: area.containsMouse || closer.activeFocus ? CardTheme.accentDeep : CardTheme.ink3
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: closer.clicked()
    }
    CardFocusRing { inset: 0; controlRadius: 7 }
}
