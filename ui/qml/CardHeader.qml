import QtQuick

// Stub.
Item {
    property Item card
}
