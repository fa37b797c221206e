import QtQuick
import "texts"

// A tab's own menu (right click): rename, recolour or delete that list.
OverlayMenu {
    id: menu

    property string listKey
    property string listName
    signal listDialogRequested(string key, string mode)

    objectName: "tabMenu"
    panelWidth: 156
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
                menu.closeRequested()
                menu.listDialogRequested(key, modelData.mode)
            }
        }
    }
}
