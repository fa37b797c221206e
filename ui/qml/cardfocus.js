.pragma library

// The keyboard inside one layer of the card (a menu, a dialog, the plan
// panel): the arrows step through its controls in their Tab order and wrap
// around, never leaving it for what lies beneath.

function inside(container, item) {
    for (let p = item; p; p = p.parent)
        if (p === container)
            return true
    return false
}

// The control after (or before) `from` in the window's Tab order that lies
// inside container; null when it holds none.
function next(container, from, forward) {
    let item = from || container
    let first = null
    for (;;) {
        item = item.nextItemInFocusChain(forward)
        if (!item || item === first)
            return null
        if (first === null)
            first = item
        if (item !== container && inside(container, item))
            return item
    }
}

function move(container, from, forward) {
    const item = next(container, from, forward)
    if (item)
        item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    return item !== null
}

// Up and Left step back from the item holding the keys, Down and Right on;
// true when the key was one of them.
function arrowKey(container, event, holder) {
    const back = event.key === Qt.Key_Up || event.key === Qt.Key_Left
    if (!back && event.key !== Qt.Key_Down && event.key !== Qt.Key_Right)
        return false
    move(container, holder, !back)
    return true
}

// Scrolls flickable so that item, inside its content, is in view.
function reveal(flickable, item) {
    if (!item || !inside(flickable.contentItem, item))
        return
    const top = item.mapToItem(flickable.contentItem, 0, 0).y
    if (top < flickable.contentY)
        flickable.contentY = top
    else if (top + item.height > flickable.contentY + flickable.height)
        flickable.contentY = top + item.height - flickable.height
}
