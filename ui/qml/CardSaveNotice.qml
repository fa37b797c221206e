import QtQuick
import "theme"

// While data.json cannot be written: a line above the input saying why, until
// a write succeeds. It takes neither the pointer nor the keys.
Rectangle {
    id: notice

    // What it takes from the list above it.
    readonly property real space: visible ? height + 6 : 0

    objectName: "saveNotice"
    visible: appBridge.saveNotice.length > 0
    height: label.implicitHeight + 8
    radius: 8
    color: CardTheme.accentSoft
    border.width: 1
    border.color: CardTheme.noticeBorder
    Accessible.role: Accessible.AlertMessage
    Accessible.name: appBridge.saveNotice

    CardText {
        id: label
        objectName: "saveNoticeText"
        x: 9
        y: 4
        width: notice.width - 18
        text: appBridge.saveNotice
        font.pixelSize: CardTheme.textCaption
        color: CardTheme.accentDeep
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
