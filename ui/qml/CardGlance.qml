import QtQuick
import "texts"

// The card's glance over the day, wired to the card and its model.
OverlayGlance {
    property Item card

    objectName: "glance"
    visible: card.isExpanded && card.glanceOpen
    doneRows: overlay.glanceDoneRows
    leftRows: overlay.glanceLeftRows
    planRows: overlay.glancePlanRows
    english: CardTexts.english
    onBack: card.glanceOpen = false
    onDragRequested: overlay.beginDrag()
    onToggleDone: function (taskId) { overlay.toggleTask(taskId) }
    onSetCarry: function (taskId, carryMode) { overlay.setCarry(taskId, carryMode) }
}
