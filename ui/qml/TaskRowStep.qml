import QtQuick
import "theme"

// One step under an open task: its check box, its text (edited in place on a
// click) and a delete cross while hovered. Signals carry the step id.
Item {
    id: step

    property var stepData: ({})
    property int fontPx: 13
    property bool english: false
    readonly property string stepId: stepData && stepData.id !== undefined ? String(stepData.id) : ""
    readonly property string stepText: stepData && stepData.text !== undefined ? String(stepData.text) : ""
    readonly property bool done: !!stepData && stepData.done === true
    readonly property bool hovered: hover.hovered
    property bool editing: false
    property real editX: -1

    signal toggle(string stepId)
    signal remove(string stepId)
    signal rename(string stepId, string text)
    // An edit was ended by a key: the keys go back to the card.
    signal keysReturned()

    function t(zh, en) { return english ? en : zh }

    function beginStepEdit(x) {
        if (editing)
            return
        editX = x
        editing = true
    }
    function finishStepEdit(save) {
        if (!editing)
            return
        const editor = editorLoader.item
        const value = editor ? editor.text.trim() : ""
        const hadFocus = !!editor && editor.activeFocus
        editing = false
        // Only an edit ended by a key hands focus back; after a focus loss
        // the focus is already where the user put it.
        if (hadFocus)
            keysReturned()
        if (save && value.length > 0 && value !== stepText)
            rename(stepId, value)
    }
    // The edited text when it differs from the step's, else empty.
    function unsavedText() {
        const editor = editorLoader.item
        const value = editing && editor ? editor.text.trim() : ""
        return value !== stepText ? value : ""
    }

    objectName: "stepRow"
    height: 25
    Accessible.role: Accessible.ListItem
    Accessible.name: stepText

    HoverHandler { id: hover }

    Rectangle {
        x: 26
        width: Math.max(0, step.width - 30)
        height: step.height
        radius: CardTheme.controlRadius
        color: CardTheme.stepFill
        opacity: step.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 90 } }
    }

    Rectangle {
        id: box
        objectName: "stepCheck"
        x: 28
        y: (step.height - height) / 2
        width: 14
        height: 14
        radius: 3.5
        border.width: 1.4
        color: step.done ? CardTheme.accent : (boxArea.containsMouse ? CardTheme.accentSoft : CardTheme.stepBox)
        border.color: step.done || boxArea.containsMouse ? CardTheme.accent : CardTheme.stepBorder
        Accessible.role: Accessible.CheckBox
        Accessible.name: step.stepText
        Accessible.checkable: true
        Accessible.checked: step.done
        Accessible.onPressAction: step.toggle(step.stepId)
        Accessible.onToggleAction: step.toggle(step.stepId)

        Loader {
            anchors.fill: parent
            anchors.margins: 3
            active: step.done
            sourceComponent: OverlayCheck { strokeColor: CardTheme.white; strokeWidth: 1.8 }
        }
        MouseArea {
            id: boxArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: step.toggle(step.stepId)
        }
    }

    CardText {
        id: label
        objectName: "stepText"
        x: 50
        width: Math.max(10, step.width - 74)
        anchors.verticalCenter: parent.verticalCenter
        visible: !step.editing
        text: step.stepText
        font.pixelSize: step.fontPx
        color: step.done ? CardTheme.ink3 : CardTheme.stepInk
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        MouseArea {
            anchors.fill: parent
            enabled: !step.editing
            cursorShape: Qt.IBeamCursor
            onClicked: function (mouse) { step.beginStepEdit(mouse.x) }
        }
    }

    Loader {
        id: editorLoader
        x: label.x
        width: label.width
        anchors.verticalCenter: parent.verticalCenter
        active: step.editing
        // Keys the editor leaves alone stay here, not with the card's row shortcuts.
        Keys.onPressed: function (event) { event.accepted = true }
        sourceComponent: TaskRowStepEditor {
            width: label.width
            // Filled once: a model change while typing must not overwrite it.
            Component.onCompleted: text = step.stepText
            font.pixelSize: step.fontPx
            color: CardTheme.stepInk
            startX: step.editX
            onFinished: function (save) { step.finishStepEdit(save) }
        }
    }

    TaskRowButton {
        objectName: "stepDelete"
        x: step.width - 24
        y: (step.height - height) / 2
        width: 14
        height: 14
        fadeMs: 90
        shown: step.hovered && !step.editing
        label: step.t("删除子任务", "Delete step")
        onClicked: step.remove(step.stepId)
        CardText {
            anchors.centerIn: parent
            text: "×"
            font.pixelSize: CardTheme.textTitle
            color: parent.hovered ? CardTheme.accentDeep : CardTheme.glyphGrey
        }
    }
}
