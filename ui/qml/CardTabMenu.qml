import QtQuick
import "texts"

// A tab's own menu (right click): rename, recolour or delete that list.
OverlayMenu {
    id: menu

    property Item card
    readonly property string listKey: card.menuListKey
    readonly property string listName: {
        overlay.tabs    // re-read when the lists change
        const info = card.tabInfo(listKey)
        return info.name === undefined ? "" : String(info.name)
    }

    objectName: "tabMenu"
    open: card.menuKind === MenuKind.Tab
    panelWidth: 156
    panelMaxHeight: Math.max(0, card.cardH - 42)
    x: Math.max(4, Math.min(card.menuX, card.cardW - width - 4))
    y: Math.max(4, Math.min(card.menuY, card.cardH - height - 4))
    Accessible.name: CardTexts.quoted(listName)

    MenuSection {
        objectName: "menuHeader"
        text: CardTexts.quoted(menu.listName)
    }
    Repeater {
        model: [
            { mode: "rename", zh: "重命名", en: "Rename" },
            { mode: "recolor", zh: "换色", en: "Color" },
            { mode: "delete", zh: "删除清单", en: "Delete list" }
        ]
        MenuRow {
            required property var modelData
            label: CardTexts.t(modelData.zh, modelData.en)
            value: modelData.mode
            destructive: modelData.mode === "delete"
            onActivated: {
                const key = menu.listKey
                menu.card.closeMenus()
                menu.card.openListDialog(key, modelData.mode)
            }
        }
    }
}
