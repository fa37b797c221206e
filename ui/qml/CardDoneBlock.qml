import QtQuick

// Stub.
Item { property Item card; property real bodyHeight: 0; height: 22 }
