import QtQuick

// Stub.
Item { property real radius: 0 }
