import QtQuick

// Stub.
Item { property Flickable flickable; width: 6 }
