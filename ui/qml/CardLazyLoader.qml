import QtQuick

// Makes its item the first time it is wanted (or made) and keeps it after,
// so that the card's first frame does not wait for parts it does not show.
// Given a scene file, not even that file and the types it uses are loaded
// before then; `initial` holds the item's properties.
Loader {
    property bool wanted: false
    property url scene
    property var initial: ({})

    active: false
    onWantedChanged: if (wanted) make()
    Component.onCompleted: if (wanted) make()

    // For callers that need the item at once: it exists when this returns.
    function make() {
        if (active)
            return
        active = true
        if (scene.toString().length > 0)
            setSource(scene, initial)
    }
}
