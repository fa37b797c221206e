import QtQuick

// A menu of the card, made when its kind first opens and kept after. It is
// handed whether it is open, the point it was asked for and the area it lies
// in (its parent, the card's), with `extra` properties of its own kind, all as
// bindings; it passes on the menu's request to close.
CardLazyLoader {
    id: popup

    property int kind: MenuKind.None
    property int openKind: MenuKind.None
    property point at
    property var extra: ({})
    signal closeRequested()

    wanted: openKind === kind
    initial: Object.assign({
        open: Qt.binding(() => popup.wanted),
        at: Qt.binding(() => popup.at),
        areaWidth: Qt.binding(() => popup.parent ? popup.parent.width : 0),
        areaHeight: Qt.binding(() => popup.parent ? popup.parent.height : 0)
    }, extra)

    Connections {
        target: popup.item
        function onCloseRequested() { popup.closeRequested() }
    }
}
