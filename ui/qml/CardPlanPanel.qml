import QtQuick

// Stub: replaced by the plan panel.
Item {
    property Item card
    visible: card.planOpen
    function openPanel() {}
}
