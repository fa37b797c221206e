// The one popover of the page (menus and small panels), placed under or over
// its anchor.

import { placePop } from '../core/place.js';

export function createPopover(pop, win) {
  let kind = null;
  let anchorEl = null;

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

  // kind names what is shown, so that its opener can toggle it; rect, when
  // given, is placed against instead of the anchor's own rectangle.
  function showPop(html, anchor, align = 'left', cls = '', popKind = null, rect = null) {
    pop.className = 'pop' + (cls ? ' ' + cls : '');
    pop.innerHTML = html;
    kind = popKind;
    anchorEl = anchor;
    const r = rect || anchor.getBoundingClientRect();
    place({ left: r.left, top: r.top, right: r.right, bottom: r.bottom }, align);
  }

  function showPopAt(html, x, y, cls = '', popKind = null) {
    pop.className = 'pop' + (cls ? ' ' + cls : '');
    pop.innerHTML = html;
    kind = popKind;
    anchorEl = null;
    place({ left: x, top: y, right: x, bottom: y }, 'left');
  }

  // The keyboard goes back to the anchor when it was inside (unless
  // restoreFocus is false: a dialog opened from it takes it).
  function closePop({ restoreFocus = true } = {}) {
    if (pop.hidden) return;
    const back = restoreFocus && pop.contains(pop.ownerDocument.activeElement) ? anchorEl : null;
    pop.hidden = true;
    pop.innerHTML = '';
    kind = null;
    anchorEl = null;
    if (back && back.isConnected) back.focus();
  }

  // A popover opened from the keyboard takes it on its first control.
  function focusFirst() {
    const first = pop.querySelector('button:not([disabled]),input:not([disabled]),[tabindex]:not([tabindex="-1"])');
    if (first) first.focus();
  }

  // In a menu, Up and Down move the keyboard through its items (round at the
  // ends), Home and End to the first and last. False for other keys.
  function moveInMenu(key) {
    const items = [...pop.querySelectorAll('[role="menu"] [role="menuitem"]:not([disabled])')];
    const steps = { ArrowDown: 1, ArrowUp: -1 };
    if (!items.length || !(key in steps || key === 'Home' || key === 'End')) return false;
    const at = items.indexOf(pop.ownerDocument.activeElement);
    let next;
    if (key === 'Home') next = 0;
    else if (key === 'End') next = items.length - 1;
    else next = at < 0 ? (steps[key] > 0 ? 0 : items.length - 1) : (at + steps[key] + items.length) % items.length;
    items[next].focus();
    return true;
  }

  return {
    showPop, showPopAt, closePop, moveInMenu,
    isOpen: () => !pop.hidden,
    openKind: () => (pop.hidden ? null : kind),
    anchor: () => (pop.hidden ? null : anchorEl),
    focusFirst,
    contains: (node) => pop.contains(node),
  };
}
