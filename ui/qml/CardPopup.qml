import QtQuick

// A menu of the card, made when its kind first opens and kept after.
Loader {
    property Item card
    property int kind: 0
    readonly property bool wanted: card !== null && card.menuKind === kind

    active: false
    onWantedChanged: if (wanted) active = true
}
