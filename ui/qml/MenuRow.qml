import QtQuick
import "theme"

// One row of a card menu: an action (29 high) or, checkable, a choice (27 high)
// with a check mark on the current one; optionally a dot in a list's colour.
Item {
    id: row

    property string label: ""
    property string value: ""           // what the row stands for (mode, size, list key, action)
    property bool checkable: false
    property bool checked: false
    property bool destructive: false
    property color dotColor: CardTheme.clear
    property bool showDot: false
    readonly property bool hovered: mouse.containsMouse
    signal activated()

    objectName: "menuRow"
    width: parent ? parent.width : 0
    height: checkable ? 27 : 29

    Accessible.role: Accessible.MenuItem
    Accessible.name: label
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: row.activated()
    activeFocusOnTab: true
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: CardTheme.controlRadius
        visible: row.hovered || row.activeFocus
        color: row.destructive ? CardTheme.destructiveWash
                               : CardTheme.accentHoverWash
    }

    Rectangle {
        visible: row.showDot
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: row.dotColor
    }

    CardText {
        x: row.showDot ? 21 : 9
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.showDot ? row.width - 52 : row.width - x - 26)
        text: row.label
        font.pixelSize: CardTheme.textMain
        color: row.destructive ? CardTheme.accentDeep : CardTheme.ink
        elide: Text.ElideRight
    }

    OverlayCheck {
        visible: row.checked
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        strokeColor: CardTheme.accent
        strokeWidth: 1.8
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
    CardFocusRing { inset: 1; controlRadius: 7 }
}
