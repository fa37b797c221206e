import QtQuick

// "Open main window" and "Close window": each closes the menu (`leaving`),
// then acts.
Column {
    id: rows

    property bool english
    signal leaving()

    width: parent ? parent.width : 0

    MenuRow {
        width: rows.width
        label: rows.english ? "Open main window" : "打开主窗口"
        value: "openMain"
        onActivated: {
            rows.leaving()
            overlay.openMain()
        }
    }
    MenuRow {
        width: rows.width
        label: rows.english ? "Close window" : "关闭窗口"
        value: "closeWindow"
        destructive: true
        onActivated: {
            rows.leaving()
            overlay.closeOverlay()
        }
    }
}
