import QtQuick
import "theme"
import "texts"

// Every list at a glance, for when the tabs do not fit: a click switches to it.
OverlayMenu {
    id: menu

    objectName: "listsMenu"
    panelWidth: 176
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
                menu.closeRequested()
                overlay.switchList(key)
            }
        }
    }
}
