import QtQuick

// The one check-mark shape of the card: a polyline with round ends.
Canvas {
    id: check

    property color strokeColor: "#FF7156"
    property real strokeWidth: 2

    antialiasing: true
    onStrokeColorChanged: requestPaint()
    onStrokeWidthChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = strokeColor
        ctx.lineWidth = strokeWidth
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        ctx.moveTo(0.18 * width, 0.53 * height)
        ctx.lineTo(0.41 * width, 0.77 * height)
        ctx.lineTo(0.83 * width, 0.24 * height)
        ctx.stroke()
    }
}
