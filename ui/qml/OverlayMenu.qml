import QtQuick
import "theme"
import "cardfocus.js" as CardFocus

// The card's menu panel: a white rounded panel over a soft shadow whose rows
// (the default content, laid out in a column) scroll inside it when they are
// taller than the panel may be, so a menu never leaves the card. It takes the
// keys when it opens: Up and Down (and Tab) walk its rows, Enter acts.
Item {
    id: menu

    property bool open: false
    // Where its owner asked for it, and the area it stays inside: it sits at
    // that point, moved in to keep 4 pixels from the area's edges.
    property point at
    property real areaWidth: 0
    property real areaHeight: 0
    property real panelWidth: 176
    property real panelMaxHeight: Math.max(0, areaHeight - 42)
    // A choice that ends the menu asks its owner to close it.
    signal closeRequested()
    default property alias content: column.data
    readonly property real contentHeight: column.height
    readonly property alias scroller: scroller

    width: panelWidth
    height: Math.max(0, Math.min(column.height + 10, panelMaxHeight))
    x: Math.max(4, Math.min(at.x, areaWidth - width - 4))
    y: Math.max(4, Math.min(at.y, areaHeight - height - 4))
    visible: open
    z: 40

    Accessible.role: Accessible.PopupMenu
    onOpenChanged: if (open) forceActiveFocus()
    Component.onCompleted: if (open) forceActiveFocus()
    Keys.onPressed: function (event) {
        event.accepted = CardFocus.arrowKey(menu, event, Window.activeFocusItem)
    }

    // Sits a little lower than the panel so it shows under its bottom edge.
    Rectangle {
        x: 1
        y: 4
        width: Math.max(0, parent.width - 2)
        height: Math.max(0, parent.height - 1)
        radius: CardTheme.menuRadius
        color: CardTheme.menuShadow
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        radius: CardTheme.menuRadius
        color: CardTheme.white
        border.width: 1
        border.color: CardTheme.buttonBorder
        clip: true

        // Presses on the panel's own padding must not reach the menus mask.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
        }

        Flickable {
            id: scroller
            objectName: "menuScroll"
            x: 5
            y: 5
            width: parent.width - 10
            height: Math.max(0, parent.height - 10)
            contentWidth: width
            contentHeight: column.height
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            // A menu opened again starts at its top.
            Connections {
                target: menu
                function onOpenChanged() { scroller.contentY = 0 }
            }
            // A row reached with the keys scrolls into view.
            Connections {
                target: menu.open ? menu.Window.window : null
                function onActiveFocusItemChanged() {
                    CardFocus.reveal(scroller, menu.Window.activeFocusItem)
                }
            }

            Column {
                id: column
                width: scroller.width
            }
        }

        // The wheel moves the rows by half its delta, like the card's list, and
        // never reaches the list behind the menu. Presses go through to the rows.
        MouseArea {
            anchors.fill: scroller
            acceptedButtons: Qt.NoButton
            onWheel: function (wheel) {
                const delta = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 2
                const bottom = Math.max(0, scroller.contentHeight - scroller.height)
                scroller.contentY = Math.max(0, Math.min(bottom, scroller.contentY - delta))
                wheel.accepted = true
            }
        }
    }
}
