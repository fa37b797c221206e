import QtQuick

// Stub: replaced by the list dialog.
Item {
    property Item card
    visible: card.dialogOpen
    function openFor(key, kind) {}
}
