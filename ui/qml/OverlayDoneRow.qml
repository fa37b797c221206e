import QtQuick

// Stub: replaced by the finished-task row.
Item {
    property var taskData: ({})
    property int taskFontPx: 14
    property bool english: false
    readonly property string taskId: taskData && taskData.id !== undefined ? String(taskData.id) : ""
    signal toggleDone(string taskId)
    signal deleteTask(string taskId)
    height: 24
    Text { x: 30; anchors.verticalCenter: parent.verticalCenter; text: taskData.text || "" }
}
