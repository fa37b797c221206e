import QtQuick

// Stub: replaced by the reminder dialog.
Item {
    property Item card
    visible: card.remindOpen
    function openFor(id, timeText, hasExisting) {}
}
