import QtQuick
import "theme"

// The new-step input under a task: an empty box, a placeholder and the input.
// It only reports; the row decides what a commit or a cancel means.
Item {
    id: composer

    property int fontPx: 13
    property bool english: false
    property alias text: input.text
    readonly property alias editor: input

    signal commitRequested()
    signal cancelRequested()
    signal focusLost()

    function focusInput() { input.forceActiveFocus() }

    objectName: "newStepRow"
    height: 25

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }

    Rectangle {
        x: 28
        y: (composer.height - height) / 2
        width: 14
        height: 14
        radius: 3.5
        color: CardTheme.clear
        border.width: 1.4
        border.color: CardTheme.composerBorder
    }

    CardText {
        x: 50
        anchors.verticalCenter: parent.verticalCenter
        width: input.width
        visible: input.text.length === 0 && !input.inputMethodComposing
        text: composer.english ? "Add a step" : "添加子任务"
        font.pixelSize: composer.fontPx
        color: CardTheme.composerPlaceholder
        elide: Text.ElideRight
    }

    TextInput {
        id: input
        objectName: "newStepInput"
        x: 50
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(10, composer.width - 62)
        font.pixelSize: composer.fontPx
        color: CardTheme.stepInk
        selectByMouse: true
        selectionColor: CardTheme.selection
        selectedTextColor: color
        clip: true
        Accessible.role: Accessible.EditableText
        Accessible.name: composer.english ? "Add a step" : "添加子任务"

        function enter(event) {
            event.accepted = true
            if (!inputMethodComposing)
                composer.commitRequested()
        }
        Keys.onReturnPressed: function (event) { enter(event) }
        Keys.onEnterPressed: function (event) { enter(event) }
        Keys.onEscapePressed: function (event) {
            event.accepted = true
            composer.cancelRequested()
        }
        onActiveFocusChanged: if (!activeFocus) composer.focusLost()
    }
}
