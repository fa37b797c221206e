import QtQuick
import "theme"

// A button's tip: shown after `delay` ms of hover, drawn above everything in
// the window (no list or card clip cuts it) and kept inside it. It exists
// only while hovered, so buttons cost the card's first frame next to nothing
// for it. Fill the button with it. It goes with the button, and a press sends
// it away until the pointer leaves: what the press opens shows instead.
Loader {
    id: tip

    property string text: ""
    property bool hovered: false
    property int delay: 450
    property bool dismissed: false

    objectName: "buttonTip"

    active: hovered && !dismissed && visible && text.length > 0
    onHoveredChanged: if (!hovered) dismissed = false

    // Sees presses without taking them from the button.
    PointHandler {
        acceptedButtons: Qt.AllButtons
        onActiveChanged: if (active) tip.dismissed = true
    }
    sourceComponent: Item {
        Timer {
            interval: tip.delay
            running: true
            onTriggered: bubble.visible = true
        }
        Rectangle {
            id: bubble
            objectName: "cardTip"
            parent: tip.Window.contentItem
            z: 1000
            visible: false
            width: label.implicitWidth + 12
            height: label.implicitHeight + 6
            radius: 6
            color: CardTheme.tipFill

            // Centred above the button, or below it where there is no room.
            function place() {
                if (!parent)
                    return
                const p = tip.mapToItem(parent, 0, 0)
                x = Math.max(2, Math.min(parent.width - width - 2, p.x + (tip.width - width) / 2))
                y = p.y - height - 4 >= 2 ? p.y - height - 4 : p.y + tip.height + 4
            }
            onVisibleChanged: if (visible) place()
            onWidthChanged: if (visible) place()

            CardText {
                id: label
                x: 6
                y: 3
                text: tip.text
                font.pixelSize: CardTheme.textCaption
                color: CardTheme.white
            }
        }
    }
}
