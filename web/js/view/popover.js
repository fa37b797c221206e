// The one popover of the page (menus and small panels), placed under or over
// its anchor.

import { placePop } from '../core/place.js';

export function createPopover(pop, win) {
  let kind = null;
  let opener = null;   // the control it opened from, to take the keyboard back

  function viewport() {
    return { width: win.innerWidth, height: win.innerHeight };
  }

  function place(anchorRect, align) {
    pop.style.visibility = 'hidden';
    pop.style.left = '0px';
    pop.style.top = '0px';
    pop.hidden = false;
    const size = { width: pop.offsetWidth, height: pop.offsetHeight };
    const at = placePop(anchorRect, size, viewport(), align);
    pop.style.left = at.left + 'px';
    pop.style.top = at.top + 'px';
    pop.style.visibility = '';
  }

  // kind names what is shown, so that its opener can toggle it.
  function showPop(html, anchor, align = 'left', cls = '', popKind = null) {
    pop.className = 'pop' + (cls ? ' ' + cls : '');
    pop.innerHTML = html;
    kind = popKind;
    opener = anchor;
    const r = anchor.getBoundingClientRect();
    place({ left: r.left, top: r.top, right: r.right, bottom: r.bottom }, align);
  }

  function showPopAt(html, x, y, cls = '', popKind = null) {
    pop.className = 'pop' + (cls ? ' ' + cls : '');
    pop.innerHTML = html;
    kind = popKind;
    opener = null;
    place({ left: x, top: y, right: x, bottom: y }, 'left');
  }

  function closePop() {
    if (pop.hidden) return;
    const hadFocus = pop.contains(pop.ownerDocument.activeElement);
    pop.hidden = true;
    pop.innerHTML = '';
    kind = null;
    if (hadFocus && opener && opener.isConnected) opener.focus();
    opener = null;
  }

  return {
    showPop, showPopAt, closePop,
    isOpen: () => !pop.hidden,
    openKind: () => (pop.hidden ? null : kind),
    contains: (node) => pop.contains(node),
  };
}
