import QtQuick
import "theme"

// The opacity row of the more menu. Pressing or dragging on the track reports
// v = 30 + 70 x the pointer's fraction of the track; releasing reports the end
// of the gesture. Fill and knob are drawn at (value - 30) / 70 of the track, so
// the knob stays under the pointer.
Item {
    id: slider

    property bool english
    property real value: 100            // percent, 30..100
    signal preview(real percent)
    signal commit()

    objectName: "opacitySlider"
    width: parent ? parent.width : 0
    height: 30

    readonly property real fraction: Math.max(0, Math.min(1, (value - 30) / 70))

    Accessible.role: Accessible.Slider
    Accessible.name: english ? "Opacity" : "不透明度"
    Accessible.description: Math.round(value) + "%"
    Accessible.onIncreaseAction: { slider.preview(value + 5); slider.commit() }
    Accessible.onDecreaseAction: { slider.preview(value - 5); slider.commit() }
    // Left and Right step it by 5 %; Up and Down stay the menu's.
    activeFocusOnTab: true
    Keys.onLeftPressed: { slider.preview(value - 5); slider.commit() }
    Keys.onRightPressed: { slider.preview(value + 5); slider.commit() }

    CardText {
        id: label
        objectName: "opacityLabel"
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        text: slider.english ? "Opacity" : "不透明度"
        font.pixelSize: CardTheme.textBody
        color: CardTheme.ink2
    }

    Item {
        id: track
        objectName: "opacityTrack"
        // Starts at 58, or later where the label is wider: the knob, centred
        // on the track's start at 30 %, keeps 6 pixels from the label.
        x: Math.max(58, Math.ceil(label.x + label.implicitWidth) + 12)
        y: (slider.height - height) / 2
        width: Math.max(1, slider.width - x - 44)
        height: 22

        Rectangle {
            y: 9
            width: parent.width
            height: 4
            radius: 2
            color: CardTheme.fieldBorder
        }
        Rectangle {
            y: 9
            width: track.width * slider.fraction
            height: 4
            radius: 2
            color: CardTheme.accent
        }
        Rectangle {
            objectName: "opacityKnob"
            x: track.width * slider.fraction - width / 2
            y: 11 - height / 2
            width: 12
            height: 12
            radius: 6
            color: CardTheme.white
            border.width: 2
            border.color: CardTheme.accent
        }

        MouseArea {
            // The whole 22-pixel track takes presses, not only the thin bar.
            anchors.fill: parent
            preventStealing: true
            function follow(mouseX) {
                slider.preview(30 + 70 * Math.max(0, Math.min(1, mouseX / track.width)))
            }
            onPressed: function (mouse) { follow(mouse.x) }
            onPositionChanged: function (mouse) { if (pressed) follow(mouse.x) }
            onReleased: slider.commit()
            // A gesture taken away still ends with what the window shows, so the
            // stored opacity never lags behind it.
            onCanceled: slider.commit()
        }
    }

    CardText {
        objectName: "opacityValue"
        x: track.x + track.width + 6
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        horizontalAlignment: Text.AlignRight
        text: Math.round(slider.value) + "%"
        font.pixelSize: CardTheme.textCaption
        color: CardTheme.ink3
    }
    CardFocusRing { inset: 1; controlRadius: 7 }
}
