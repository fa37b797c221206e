import QtQuick
import "texts"

// The card's context menu (right press on the header): the window level and
// the window actions, under a header naming the list and the current level.
OverlayMenu {
    id: menu

    readonly property string levelText: {
        const mode = appBridge.dockMode
        if (mode === "desktop")
            return CardTexts.t("贴到桌面", "Pinned to desktop")
        if (mode === "normal")
            return CardTexts.t("普通层级", "Normal level")
        return CardTexts.t("已置顶", "Pinned on top")
    }

    objectName: "windowMenu"
    panelWidth: 196
    Accessible.name: CardTexts.t("窗口", "Window")

    MenuSection {
        objectName: "menuHeader"
        text: CardTexts.quoted(overlay.activeListName) + " · " + menu.levelText
    }
    MenuDockRows { english: CardTexts.english }
    MenuSeparator { english: CardTexts.english }
    MenuWindowActions {
        english: CardTexts.english
        onLeaving: menu.closeRequested()
    }
}
