import QtQuick
import "theme"

// A setting in a card menu: a title, a grey note under it and a switch at the
// right. A click anywhere on the row asks for the switch to flip; the switch
// itself only follows "checked", which the model owns.
Item {
    id: row

    property string title: ""
    property string note: ""
    property bool checked: false
    readonly property bool hovered: mouse.containsMouse
    signal toggled()

    width: parent ? parent.width : 0
    height: Math.max(44, texts.height + 14)

    Accessible.role: Accessible.MenuItem
    Accessible.name: title
    Accessible.description: note
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: row.toggled()
    Accessible.onToggleAction: row.toggled()
    activeFocusOnTab: true
    Keys.onReturnPressed: row.toggled()
    Keys.onEnterPressed: row.toggled()
    Keys.onSpacePressed: row.toggled()

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: CardTheme.controlRadius
        visible: row.hovered || row.activeFocus
        color: CardTheme.accentHoverWash
    }

    Column {
        id: texts
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - x - track.width - 18)
        spacing: 2
        CardText {
            width: parent.width
            text: row.title
            font.pixelSize: CardTheme.textMain
            font.weight: CardTheme.strong
            color: CardTheme.ink
            elide: Text.ElideRight
        }
        CardText {
            width: parent.width
            text: row.note
            font.pixelSize: CardTheme.textSmall
            lineHeight: 1.3
            color: CardTheme.ink3
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        id: track
        objectName: "switchTrack"
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 20
        radius: 10
        color: row.checked ? CardTheme.accent : CardTheme.controlBorder
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            x: row.checked ? 18 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: CardTheme.white
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.toggled()
    }
    CardFocusRing { inset: 1; controlRadius: 7 }
}
