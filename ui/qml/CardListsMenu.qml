import QtQuick

// Stub: replaced by the menu.
Item {
    property Item card
    visible: false
}
