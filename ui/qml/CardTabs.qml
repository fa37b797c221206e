import QtQuick
import "theme"
import "texts"
import ui

// The list tabs: a pill with a sideways-scrolling row of tabs, arrows and the
// all-lists button when they overflow, and the new-list button. The menus and
// the dialog belong to the card: the band asks for them, at points of its own.
Item {
    id: band

    property bool listsMenuOpen: false
    signal tabMenuRequested(real x, real y, string key)
    signal listsMenuRequested(real x, real y)
    signal newListRequested()
    // Before a list is switched to, so that open menus close.
    signal switching()

    objectName: "tabsBand"

    readonly property real inner: width - 28
    readonly property bool overflow: inner > 0 && tabRow.width + 8 > inner - 29
    readonly property real maxScroll: Math.max(0, flick.contentWidth - flick.width)

    function scrollBy(dx) {
        flick.contentX = Math.max(0, Math.min(maxScroll, flick.contentX + dx))
    }

    Rectangle {
        id: pill
        objectName: "tabsPill"
        x: 14
        y: 3
        height: 26
        width: band.inner - 24 - (band.overflow ? 25 : 5)
        radius: CardTheme.fieldRadius
        color: CardTheme.tabPill

        Flickable {
            id: flick
            objectName: "tabsFlick"
            anchors.fill: parent
            anchors.leftMargin: 3
            anchors.rightMargin: 3
            clip: true
            contentWidth: tabRow.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            Row {
                id: tabRow
                y: 3
                spacing: 2
                Repeater {
                    // Tabs keep their items (and a tab its focus) through edits.
                    model: KeyedRows { keyName: "key"; rows: overlay.tabs }
                    delegate: Rectangle {
                        id: tab
                        required property var modelData
                        objectName: "tab"
                        readonly property string key: modelData.key
                        readonly property bool active: modelData.active === true
                        height: 20
                        width: label.implicitWidth + 26
                        radius: CardTheme.controlRadius
                        color: active ? CardTheme.white : tabMouse.containsMouse ? CardTheme.tabHover
                                                                          : CardTheme.clear
                        Behavior on color { ColorAnimation { duration: 110 } }
                        activeFocusOnTab: true
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.name
                        Accessible.selected: active
                        Accessible.onPressAction: band.activate(key)
                        Keys.onSpacePressed: band.activate(key)
                        Keys.onReturnPressed: band.activate(key)
                        Keys.onEnterPressed: band.activate(key)
                        onActiveFocusChanged: if (activeFocus) band.reveal(tab)

                        Rectangle {
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 6
                            height: 6
                            radius: 3
                            color: tab.modelData.color
                        }
                        CardText {
                            id: label
                            x: 18
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.modelData.name
                            font.pixelSize: CardTheme.textMain
                            font.weight: tab.active ? CardTheme.strong : Font.Normal
                            color: tab.active ? CardTheme.ink : CardTheme.ink2
                        }
                        MouseArea {
                            id: tabMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            onClicked: function (mouse) {
                                if (mouse.button === Qt.RightButton) {
                                    const p = tab.mapToItem(band, 0, tab.height)
                                    band.tabMenuRequested(p.x, p.y, tab.key)
                                } else {
                                    band.activate(tab.key)
                                }
                            }
                        }
                        CardFocusRing { inset: 0; controlRadius: 7 }
                        onActiveChanged: if (active) band.reveal(tab)
                        Component.onCompleted: if (active) band.reveal(tab)
                    }
                }
            }
        }
        // The wheel scrolls the tabs sideways.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: function (wheel) { band.scrollBy(-wheel.angleDelta.y) }
        }

        TabArrow {
            objectName: "tabsLeft"
            glyph: "‹"
            label: CardTexts.t("向左滚动", "Scroll left")
            visible: band.overflow && flick.contentX > 0.5
            anchors.left: parent.left
            onClicked: band.scrollBy(-60)
        }
        TabArrow {
            objectName: "tabsRight"
            glyph: "›"
            label: CardTexts.t("向右滚动", "Scroll right")
            visible: band.overflow && band.maxScroll - flick.contentX > 0.5
            anchors.right: parent.right
            onClicked: band.scrollBy(60)
        }
    }

    function activate(key) {
        switching()
        overlay.switchList(key)
    }
    // Brings the active tab into view once the row has laid out.
    function reveal(tab) {
        Qt.callLater(function () {
            if (!tab || flick.width <= 0)
                return
            if (tab.x < flick.contentX)
                flick.contentX = Math.max(0, tab.x - 4)
            else if (tab.x + tab.width > flick.contentX + flick.width)
                flick.contentX = Math.min(band.maxScroll, tab.x + tab.width - flick.width + 4)
        })
    }

    CardIconButton {
        id: allLists
        objectName: "allListsButton"
        visible: band.overflow
        x: pill.x + pill.width + 1
        y: 3
        width: 22
        height: 26
        tip: CardTexts.t("全部清单", "All lists")
        active: band.listsMenuOpen
        onClicked: {
            const p = allLists.mapToItem(band, 0, allLists.height + 2)
            band.listsMenuRequested(p.x, p.y)
        }
        Column {
            anchors.centerIn: parent
            spacing: 2
            Repeater {
                model: 3
                Rectangle {
                    width: 9
                    height: 1.4
                    radius: 0.7
                    color: allLists.hovered ? CardTheme.accentDeep : CardTheme.iconGrey
                }
            }
            CardChevron {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 8
                height: 5
                lineWidth: 1.2
                color: allLists.hovered ? CardTheme.accentDeep : CardTheme.iconGrey
            }
        }
    }

    Item {
        id: addList
        objectName: "newListButton"
        anchors.right: parent.right
        anchors.rightMargin: 14
        y: 3
        width: 24
        height: 26
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: CardTexts.t("新建清单", "New list")
        Accessible.onPressAction: band.newListRequested()
        Keys.onSpacePressed: band.newListRequested()
        Keys.onReturnPressed: band.newListRequested()
        Keys.onEnterPressed: band.newListRequested()
        TaskRowGlyph {
            anchors.centerIn: parent
            width: 15
            height: 15
            color: addMouse.containsMouse ? CardTheme.accentDeep : CardTheme.ink2
        }
        MouseArea {
            id: addMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: band.newListRequested()
        }
        CardFocusRing { inset: 0; controlRadius: 7 }
    }
}
