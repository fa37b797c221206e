import QtQuick
import "texts"

// The header's "more" menu: opacity, collapsed form, leftovers, window level,
// task font size and the window actions. Right-aligned under the header.
OverlayMenu {
    id: menu

    property real opacityValue: 100     // what the slider shows, the card's
    signal opacityPreviewed(real percent)

    objectName: "moreMenu"
    panelWidth: 244
    x: areaWidth - width - 8
    y: 33
    Accessible.name: CardTexts.t("更多", "More")

    // The window follows at once; nothing is stored until the gesture ends.
    // The controller keeps the percent in the card's range: the slider shows
    // what it applied.
    function previewOpacity(v) {
        appBridge.overlayOpacity = Math.round(v)
        opacityPreviewed(appBridge.overlayOpacity)
    }
    function commitOpacity() { overlay.setOpacity(opacityValue) }

    MenuOpacitySlider {
        english: CardTexts.english
        value: menu.opacityValue
        onPreview: function (percent) { menu.previewOpacity(percent) }
        onCommit: menu.commitOpacity()
    }

    MenuSwitchRow {
        objectName: "capsuleSwitch"
        title: CardTexts.t("收起形态：", "Collapsed form: ")
               + (overlay.capsuleEnabled ? CardTexts.t("圆点", "Dot") : CardTexts.t("窄条", "Bar"))
        note: CardTexts.t("点「收起」时收成这个形态", "Used when you tap Collapse")
        checked: overlay.capsuleEnabled
        onToggled: overlay.setCapsuleEnabled(!overlay.capsuleEnabled)
    }

    MenuSwitchRow {
        objectName: "carrySwitch"
        title: CardTexts.t("昨天遗留收拢", "Collect leftovers")
        note: CardTexts.t("今天之前未完成的待办收进顶部「昨天遗留」条，可逐条继续或搁置",
                          "Unfinished tasks from earlier days go into the leftovers bar")
        checked: overlay.carryEnabled
        onToggled: overlay.setCarryEnabled(!overlay.carryEnabled)
    }

    MenuSeparator { english: CardTexts.english }
    MenuSection { text: CardTexts.t("窗口层级", "Window level") }
    MenuDockRows { english: CardTexts.english }

    MenuSeparator { english: CardTexts.english }
    MenuSection { text: CardTexts.t("任务字号", "Task font size") }
    Repeater {
        model: [
            { size: "std", zh: "标准", en: "Standard" },
            { size: "lg", zh: "较大", en: "Large" },
            { size: "xl", zh: "特大", en: "Extra large" }
        ]
        MenuCheckRow {
            required property var modelData
            label: CardTexts.t(modelData.zh, modelData.en)
            value: modelData.size
            checked: overlay.fontSize === modelData.size
            onActivated: overlay.setFontSize(modelData.size)
        }
    }

    MenuSeparator { english: CardTexts.english }
    MenuWindowActions {
        english: CardTexts.english
        onLeaving: menu.closeRequested()
    }
}
