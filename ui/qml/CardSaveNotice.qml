import QtQuick

// While data.json cannot be written: a line above the input saying why, until
// a write succeeds. It takes neither the pointer nor the keys.
Rectangle {
    id: notice

    property Item card
    // What it takes from the list above it.
    readonly property real space: visible ? height + 6 : 0

    objectName: "saveNotice"
    visible: appBridge.saveNotice.length > 0
    height: label.implicitHeight + 8
    radius: 8
    color: card.accentSoft
    border.width: 1
    border.color: Qt.rgba(226 / 255, 84 / 255, 60 / 255, 0.28)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: appBridge.saveNotice

    CardText {
        id: label
        objectName: "saveNoticeText"
        x: 9
        y: 4
        width: notice.width - 18
        text: appBridge.saveNotice
        font.pixelSize: 11
        color: notice.card.accentDeep
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
