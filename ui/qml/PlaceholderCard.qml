import QtQuick

// A plain card face until the card scene exists: the card inside the window's
// transparent shadow margin, naming the current form.
Item {
    id: root

    property string surfaceName: "overlay"

    readonly property bool hasBridge: typeof appBridge !== "undefined" && appBridge !== null
    readonly property real margin: hasBridge ? (appBridge.overlayShadowMargin ?? 10) : 10
    readonly property string form: hasBridge ? (appBridge.overlayMode ?? "expanded") : "expanded"

    Component.onCompleted: if (hasBridge) appBridge.surfaceLoaded(surfaceName)

    Rectangle {
        anchors.fill: parent
        anchors.margins: root.margin
        radius: Math.min(20, height / 2)
        color: "white"
        border.color: "#1f000000"
        border.width: 1

        Text {
            anchors.centerIn: parent
            text: root.form
            color: "#3a3a3a"
            font.pixelSize: 14
        }
    }
}
