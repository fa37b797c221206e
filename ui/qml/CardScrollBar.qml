import QtQuick
import "theme"

// The card's thin scroll bar for a Flickable beside it. It keeps the mouse
// while held, so the list under it never steals the drag.
Item {
    id: bar

    property Flickable flickable

    readonly property real content: flickable ? flickable.contentHeight : 0
    readonly property real visibleHeight: flickable ? flickable.height : 0
    readonly property real range: Math.max(0, content - visibleHeight)
    readonly property real thumbHeight: content > 0
        ? Math.min(height, Math.max(22, height * visibleHeight / content)) : height
    readonly property real position: flickable && range > 0
        ? (flickable.contentY - flickable.originY) / range : 0

    width: 6
    visible: flickable !== null && content > visibleHeight + 1
    Accessible.role: Accessible.ScrollBar
    Accessible.name: "scroll"

    function scrollTo(fraction) {
        if (!flickable)
            return
        flickable.contentY = flickable.originY + Math.max(0, Math.min(1, fraction)) * range
    }
    // Thumb top for the pointer at y, keeping the grab offset.
    function followPointer(y, grab) {
        const free = height - thumbHeight
        scrollTo(free > 0 ? (y - grab) / free : 0)
    }

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: CardTheme.scrollTrack
    }
    Rectangle {
        id: thumb
        objectName: "scrollThumb"
        width: parent.width
        height: bar.thumbHeight
        y: Math.max(0, Math.min(1, bar.position)) * (bar.height - height)
        radius: 3
        color: CardTheme.scrollThumb
    }
    MouseArea {
        property real grab: 0
        anchors.fill: parent
        preventStealing: true
        onPressed: function (mouse) {
            // On the thumb: keep where it was taken; elsewhere: centre it on the pointer.
            grab = (mouse.y >= thumb.y && mouse.y <= thumb.y + thumb.height)
                ? mouse.y - thumb.y : thumb.height / 2
            bar.followPointer(mouse.y, grab)
        }
        onPositionChanged: function (mouse) {
            if (pressed)
                bar.followPointer(mouse.y, grab)
        }
        onWheel: function (wheel) {
            if (!bar.flickable)
                return
            const y = bar.flickable.contentY - bar.flickable.originY - wheel.angleDelta.y / 2
            bar.flickable.contentY = bar.flickable.originY + Math.max(0, Math.min(bar.range, y))
        }
    }
}
