// The modal card over a dimming veil, and the sign-in layer above it. Other
// parts register what must happen before the card closes. The keyboard stays
// inside while it is open and goes back to where it was when it closes.

const FOCUSABLE = 'button:not([disabled]),input:not([disabled]),select:not([disabled]),'
  + 'textarea:not([disabled]),a[href],[tabindex]:not([tabindex="-1"])';

// opener(el): the element the keyboard returns to for the one focused at opening.
export function createModal({ veil, card, authRoot, opener = (el) => el }) {
  const beforeClose = [];
  let returnTo = null;

  // focus: true for the card itself, or a selector of the control inside it
  // that takes the keyboard.
  function openModal(html, { focus = false } = {}) {
    const active = card.ownerDocument.activeElement;
    if (!isOpen() && active && !card.contains(active)) returnTo = opener(active);
    card.innerHTML = html;
    card.classList.add('is-open');
    veil.classList.add('is-open');
    card.hidden = false;
    veil.hidden = false;
    if (focus) ((typeof focus === 'string' && card.querySelector(focus)) || card).focus();
  }

  // Fills the sign-in layer (above the card); focus: a selector of the
  // control that takes the keyboard.
  function openAuthLayer(html, { focus = null } = {}) {
    const active = authRoot.ownerDocument.activeElement;
    if (!isOpen() && active && !authRoot.contains(active)) returnTo = opener(active);
    authRoot.innerHTML = html;
    const first = focus && authRoot.querySelector(focus);
    if (first) first.focus();
  }

  // The element in the sign-in layer that matches selector, or null.
  function authQuery(selector) {
    return authRoot.querySelector(selector);
  }

  function authOpen() {
    return authRoot.childElementCount > 0;
  }

  function isOpen() {
    return card.classList.contains('is-open') || authOpen();
  }

  function closeModal() {
    for (const hook of beforeClose) {
      try { hook({ authOpen: authOpen() }); } catch { /* one hook must not keep the card open */ }
    }
    const doc = card.ownerDocument;
    const hadFocus = contains(doc.activeElement) || doc.activeElement === doc.body;
    authRoot.innerHTML = '';
    card.innerHTML = '';
    card.classList.remove('is-open');
    veil.classList.remove('is-open');
    card.hidden = true;
    veil.hidden = true;
    if (hadFocus && returnTo && returnTo.isConnected) returnTo.focus();
    returnTo = null;
  }

  function contains(node) {
    return card.contains(node) || authRoot.contains(node);
  }

  // Tab and Shift+Tab go round the open layer's controls (the sign-in layer
  // when it is shown, else the card); true when the key was taken.
  function keepTab(e) {
    if (!isOpen()) return false;
    const layer = authOpen() ? authRoot : card;
    const stops = [...layer.querySelectorAll(FOCUSABLE)].filter((el) => el.getClientRects().length > 0);
    const active = card.ownerDocument.activeElement;
    e.preventDefault();
    if (stops.length === 0) { layer.focus(); return true; }
    const at = stops.indexOf(active);
    const next = at < 0
      ? (e.shiftKey ? stops.length - 1 : 0)
      : (at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length;
    stops[next].focus();
    return true;
  }

  // The element in the open card that matches selector, or null.
  function query(selector) {
    return card.classList.contains('is-open') ? card.querySelector(selector) : null;
  }

  return {
    openModal, closeModal, isOpen, authOpen, keepTab, query, contains, openAuthLayer, authQuery,
    onBeforeClose: (fn) => beforeClose.push(fn),
  };
}
