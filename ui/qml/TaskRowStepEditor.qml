import QtQuick
import "theme"

// In-place editor of a step: one line, the same rules as the title editor
// (Return or Enter saves unless composing, Escape cancels, focus loss saves).
TextInput {
    id: editor

    property real startX: -1
    property bool focusTaken: false
    property bool over: false
    signal finished(bool save)

    objectName: "stepEditor"
    selectByMouse: true
    clip: true
    selectionColor: CardTheme.selection
    selectedTextColor: color
    Accessible.role: Accessible.EditableText
    Accessible.name: text

    function finish(save) {
        if (over)
            return
        over = true
        finished(save)
    }
    function enter(event) {
        event.accepted = true
        if (!inputMethodComposing)
            finish(true)
    }

    Keys.onEscapePressed: function (event) { event.accepted = true; finish(false) }
    Keys.onReturnPressed: function (event) { enter(event) }
    Keys.onEnterPressed: function (event) { enter(event) }
    onActiveFocusChanged: if (!activeFocus && focusTaken) finish(true)

    Timer {
        interval: 0
        running: true
        onTriggered: {
            editor.forceActiveFocus()
            editor.cursorPosition = editor.startX < 0 ? editor.length
                                                       : editor.positionAt(editor.startX, 0)
            editor.focusTaken = true
        }
    }
}
