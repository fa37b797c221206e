import QtQuick
import "theme"
import "texts"

// Every list at a glance, for when the tabs do not fit: a click switches to it.
OverlayMenu {
    id: menu

    property Item card

    objectName: "listsMenu"
    open: card.menuKind === MenuKind.AllLists
    panelWidth: 176
    panelMaxHeight: Math.max(0, card.cardH - 42)
    x: Math.max(4, Math.min(card.menuX, card.cardW - width - 4))
    y: Math.max(4, Math.min(card.menuY, card.cardH - height - 4))
    Accessible.name: CardTexts.t("全部清单", "All lists")

    MenuSection {
        height: 22
        text: CardTexts.t("全部清单", "All lists")
    }
    Repeater {
        model: overlay.tabs
        MenuCheckRow {
            required property var modelData
            height: 30
            showDot: true
            dotColor: modelData.color || CardTheme.accent
            label: modelData.name
            value: modelData.key
            checked: modelData.key === overlay.activeListKey
            onActivated: {
                const key = modelData.key
                menu.card.closeMenus()
                overlay.switchList(key)
            }
        }
    }
}
