import QtQuick

// A glance text with spaced lines, at most two. The extra space of each line
// lies below its glyphs: centred in its row, the text is moved down by
// inkShift so that its glyphs, not its box, sit centred like the labels beside.
CardText {
    readonly property real inkShift: lineCount > 0
        ? contentHeight * (lineHeight - 1) / (2 * lineCount * lineHeight) : 0

    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
}
