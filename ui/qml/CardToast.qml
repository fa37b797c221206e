import QtQuick
import "theme"
import "texts"

// The toast above everything, with an undo button after a delete; it sits
// low in the middle of its parent, the card's area.
Rectangle {
    id: toast

    property string text
    property bool undoable: false
    signal dismissed()

    objectName: "toast"
    visible: text.length > 0
    width: Math.min((parent ? parent.width : 0) - 36, 300)
    height: content.height + 16
    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) - 62 - height
    radius: 10
    color: CardTheme.toastFill
    border.width: 1
    border.color: CardTheme.toastBorder
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    // Made the first time a toast shows.
    CardLazyLoader {
        id: content
        x: 12
        y: 8
        wanted: toast.visible
        sourceComponent: Row {
            spacing: 8
            CardText {
                id: message
                objectName: "toastText"
                width: toast.width - 24 - (undo.visible ? undo.width + 8 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: toast.brokenBeforeQuote(toast.text, oneLine.advanceWidth > width)
                font.pixelSize: CardTheme.textMain
                color: CardTheme.toastInk
                lineHeight: 1.4
                wrapMode: Text.Wrap
                TextMetrics {
                    id: oneLine
                    font: message.font
                    text: toast.text
                }
            }
            Rectangle {
                id: undo
                objectName: "toastUndo"
                visible: toast.undoable
                anchors.verticalCenter: parent.verticalCenter
                width: 42
                height: 20
                radius: 6
                color: undoMouse.containsMouse ? CardTheme.accent : CardTheme.toastButton
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: CardTexts.t("撤销", "Undo")
                Accessible.onPressAction: toast.undo()
                Keys.onSpacePressed: toast.undo()
                Keys.onReturnPressed: toast.undo()
                Keys.onEnterPressed: toast.undo()
                CardText {
                    anchors.centerIn: parent
                    text: CardTexts.t("撤销", "Undo")
                    font.pixelSize: CardTheme.textBody
                    color: CardTheme.white
                }
                MouseArea {
                    id: undoMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: toast.undo()
                }
                CardFocusRing { controlRadius: undo.radius }
            }
        }
    }

    // A message too long for one line puts a quoted name (「…」) on a line of
    // its own rather than leaving its last characters alone on the next.
    function brokenBeforeQuote(text, tooLong) {
        const at = text.indexOf("「")
        return tooLong && at > 0 ? text.slice(0, at) + "\n" + text.slice(at) : text
    }

    function undo() {
        dismissed()
        overlay.undoDelete()
    }
}
