import QtQuick
import "texts"

// "Open main window" and "Close window": each closes the menu, then acts.
Column {
    id: rows

    property Item card

    width: parent ? parent.width : 0

    MenuRow {
        width: rows.width
        label: CardTexts.t("打开主窗口", "Open main window")
        value: "openMain"
        onActivated: {
            rows.card.closeMenus()
            overlay.openMain()
        }
    }
    MenuRow {
        width: rows.width
        label: CardTexts.t("关闭窗口", "Close window")
        value: "closeWindow"
        destructive: true
        onActivated: {
            rows.card.closeMenus()
            overlay.closeOverlay()
        }
    }
}
