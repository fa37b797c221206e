import QtQuick

// A small chevron: points down, or up when `up`.
CardMark {
    property bool up: false

    width: 12
    height: 12
    from: up ? Qt.point(0.5, 0.375) : Qt.point(0.5, 0.625)
    to: up ? [Qt.point(0.25, 0.625), Qt.point(0.75, 0.625)]
           : [Qt.point(0.25, 0.375), Qt.point(0.75, 0.375)]
}
