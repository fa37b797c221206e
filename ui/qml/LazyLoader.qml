import QtQuick

// Makes its item the first time it is wanted and keeps it after, so that the
// card's first frame does not wait for parts it does not show.
Loader {
    property bool wanted: false

    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
