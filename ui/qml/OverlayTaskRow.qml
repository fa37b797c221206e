import QtQuick

// Stub: replaced by the open-task row.
Item {
    property var taskData: ({})
    property var steps: []
    property int stepDone: 0
    property int stepTotal: 0
    property int taskFontPx: 13
    property bool highlighted: false
    property bool english: false
    property bool selected: false
    property bool addStepOpen: false
    property bool wantStepFocus: false
    readonly property string taskId: taskData && taskData.id !== undefined ? String(taskData.id) : ""

    signal toggleDone(string taskId)
    signal togglePrio(string taskId)
    signal deleteTask(string taskId)
    signal selectTask(string taskId)
    signal requestAddStep(string taskId)
    signal dismissStepComposer(string taskId)
    signal addStep(string taskId, string text)
    signal toggleStep(string taskId, string stepId)
    signal deleteStep(string taskId, string stepId)
    signal renameTask(string taskId, string text)
    signal renameStep(string taskId, string stepId, string text)
    signal editRemind(string taskId, string timeText, bool hasExisting)

    function beginTaskEdit(x) {}

    height: 30
    Text { x: 30; anchors.verticalCenter: parent.verticalCenter; text: taskData.text || "" }
}
