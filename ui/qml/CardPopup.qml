import QtQuick

// A menu of the card, made when its kind first opens and kept after.
LazyLoader {
    property Item card
    property int kind: 0

    wanted: card !== null && card.menuKind === kind
    initial: ({card: card})
}
