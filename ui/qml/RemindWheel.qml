import QtQuick
import "theme"
import "cardtime.js" as CardTime

// One wrapping wheel of the reminder time picker: three rows visible, the
// middle one is the value. A tap on a row chooses it; the mouse wheel moves
// one step per notch, wrapping at the ends; dragging spins it. With the keys,
// Up and Down move it one step the way the mouse wheel does.
Item {
    id: dial

    property int count: 24
    property int value: 0
    property string label

    readonly property real rowHeight: height / 3
    property real pendingDelta: 0

    width: 52
    height: 120

    Accessible.role: Accessible.SpinBox
    Accessible.name: label
    Accessible.description: CardTime.twoDigits(value)
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)
    activeFocusOnTab: true
    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)

    function wrap(v) { return ((v % count) + count) % count }
    function step(n) { value = wrap(value + n) }

    // Sets the value without the spinning animation (when the dialog opens).
    function jumpTo(v) {
        value = v
        if (v >= 0 && v < count)
            view.positionViewAtIndex(v, PathView.Center)
    }

    // A notch is 120 units; finer wheels add up until they make one.
    function takeWheel(delta) {
        pendingDelta += delta
        const notches = pendingDelta > 0 ? Math.floor(pendingDelta / 120)
                                         : Math.ceil(pendingDelta / 120)
        pendingDelta -= notches * 120
        if (notches !== 0)
            step(-notches)
    }

    onValueChanged: {
        if (value >= 0 && value < count && view.currentIndex !== value)
            view.currentIndex = value
    }

    PathView {
        id: view
        anchors.fill: parent
        clip: true
        model: dial.count
        pathItemCount: 5
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        highlightMoveDuration: 160
        snapMode: PathView.SnapToItem
        path: Path {
            startX: dial.width / 2
            startY: dial.height / 2 - 2.5 * dial.rowHeight
            PathLine {
                x: dial.width / 2
                y: dial.height / 2 + 2.5 * dial.rowHeight
            }
        }
        onCurrentIndexChanged: {
            if (dial.value !== currentIndex)
                dial.value = currentIndex
        }

        delegate: Item {
            id: row
            required property int index
            objectName: "wheelItem"
            readonly property int itemValue: index
            // Rows from the centre, fractional while the wheel spins.
            readonly property real distance: {
                const c = dial.count
                let d = (index - (c - view.offset)) % c
                if (d > c / 2) d -= c
                if (d < -c / 2) d += c
                return d
            }
            width: dial.width
            height: dial.rowHeight
            opacity: 1 - Math.min(1, Math.abs(distance) / 2.5)

            Accessible.role: Accessible.Button
            Accessible.name: dial.label + " " + caption.text
            Accessible.onPressAction: dial.value = row.index

            CardText {
                id: caption
                anchors.centerIn: parent
                text: CardTime.twoDigits(row.index)
                font.pixelSize: CardTheme.textLarge
                font.weight: Math.abs(row.distance) < 0.5 ? CardTheme.strong : Font.Normal
                color: Math.abs(row.distance) < 0.5 ? CardTheme.ink : CardTheme.ink3
            }
            MouseArea {
                anchors.fill: parent
                onClicked: dial.value = row.index
            }
        }
    }

    WheelHandler {
        target: null
        onWheel: function (event) { dial.takeWheel(event.angleDelta.y) }
    }
    CardFocusRing { inset: 0; controlRadius: 7 }
}
