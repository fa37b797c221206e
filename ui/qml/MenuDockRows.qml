import QtQuick

// The three window levels as choices, checked on the controller's dock mode.
// Choosing one keeps the menu open, so the user sees the check move.
Column {
    id: rows

    property bool english

    width: parent ? parent.width : 0

    Repeater {
        model: [
            { mode: "top", zh: "始终置顶", en: "Always on top" },
            { mode: "desktop", zh: "贴到桌面", en: "Pin to desktop" },
            { mode: "normal", zh: "普通层级", en: "Normal level" }
        ]
        MenuCheckRow {
            required property var modelData
            width: rows.width
            label: rows.english ? modelData.en : modelData.zh
            value: modelData.mode
            checked: appBridge.dockMode === modelData.mode
            onActivated: overlay.setDockMode(modelData.mode)
        }
    }
}
