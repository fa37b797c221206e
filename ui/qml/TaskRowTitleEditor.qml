import QtQuick
import "theme"

// In-place editor of a task title, with the title's font and wrapping.
// Return or Enter saves (not while an input method composes), Escape cancels,
// losing focus saves; finished() comes once. It takes focus on the next turn,
// with the cursor at (startX, startY), or at the end when startX < 0.
TextEdit {
    id: editor

    property real startX: -1
    property real startY: 0
    property bool focusTaken: false
    property bool over: false
    signal finished(bool save)

    objectName: "taskTitleEditor"
    // Its text is saved back as the title: characters, never markup.
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectByMouse: true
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

    // The click that opened the editor must end before the editor takes focus.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            editor.forceActiveFocus()
            editor.cursorPosition = editor.startX < 0 ? editor.length
                                                       : editor.positionAt(editor.startX, editor.startY)
            editor.focusTaken = true
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.IBeamCursor
    }
}
