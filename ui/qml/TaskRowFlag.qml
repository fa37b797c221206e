import QtQuick
import "theme"

// The priority flag: a pole with a swallow-tailed pennant, outlined and
// optionally filled.
Canvas {
    id: flag

    property color lineColor: CardTheme.glyphGrey
    property color fillColor: CardTheme.clear
    property real lineWidth: 1.3

    width: 12
    height: 13
    antialiasing: true
    onLineColorChanged: requestPaint()
    onFillColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const lw = lineWidth
        const left = 1.5 + lw / 2
        const top = lw / 2 + 0.5
        const right = width - lw / 2 - 0.5
        const bottom = height * 0.62
        ctx.lineWidth = lw
        ctx.lineJoin = "round"
        ctx.lineCap = "round"
        ctx.strokeStyle = lineColor
        ctx.fillStyle = fillColor
        ctx.beginPath()
        ctx.moveTo(left, top)
        ctx.lineTo(right, top)
        ctx.lineTo(right - (right - left) * 0.28, (top + bottom) / 2)
        ctx.lineTo(right, bottom)
        ctx.lineTo(left, bottom)
        ctx.closePath()
        ctx.fill()
        ctx.stroke()
        ctx.beginPath()
        ctx.moveTo(left, top)
        ctx.lineTo(left, height - lw / 2)
        ctx.stroke()
    }
}
