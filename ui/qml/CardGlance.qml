import QtQuick
import "texts"

// The card's glance over the day, wired to the model; `back` is the card's.
OverlayGlance {
    objectName: "glance"
    doneRows: overlay.glanceDoneRows
    leftRows: overlay.glanceLeftRows
    planRows: overlay.glancePlanRows
    english: CardTexts.english
    onDragRequested: overlay.beginDrag()
    onToggleDone: function (taskId) { overlay.toggleTask(taskId) }
    onSetCarry: function (taskId, carryMode) { overlay.setCarry(taskId, carryMode) }
}
