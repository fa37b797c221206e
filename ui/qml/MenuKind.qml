import QtQuick

// Which of the card's menus is open; at most one is.
QtObject {
    enum Kind { None, More, AllLists, Tab, Window }
}
