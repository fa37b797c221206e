import QtQuick

// A menu of the card, made when its kind first opens and kept after.
CardLazyLoader {
    property Item card
    property int kind: MenuKind.None

    wanted: card !== null && card.menuKind === kind
    initial: ({card: card})
}
