import QtQuick

// A choice in a card menu: checked when it is the current one.
MenuRow {
    checkable: true
}
