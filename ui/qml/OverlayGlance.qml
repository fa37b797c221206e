import QtQuick

// Stub: replaced by the glance view.
Item {
    property var doneRows: []
    property var leftRows: []
    property var planRows: []
    signal back()
    signal dragRequested()
    signal toggleDone(string taskId)
    signal setCarry(string taskId, string mode)
}
