// The modal card over a dimming veil, and the sign-in layer above it. Other
// parts register what must happen before the card closes.

export function createModal({ veil, card, authRoot }) {
  const beforeClose = [];

  // focus: true for the card itself, or a selector of the control inside it
  // that takes the keyboard.
  function openModal(html, { focus = false } = {}) {
    card.innerHTML = html;
    card.classList.add('is-open');
    veil.classList.add('is-open');
    card.hidden = false;
    veil.hidden = false;
    if (focus) ((typeof focus === 'string' && card.querySelector(focus)) || card).focus();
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
    authRoot.innerHTML = '';
    card.innerHTML = '';
    card.classList.remove('is-open');
    veil.classList.remove('is-open');
    card.hidden = true;
    veil.hidden = true;
  }

  return {
    openModal, closeModal, isOpen, authOpen,
    onBeforeClose: (fn) => beforeClose.push(fn),
    contains: (node) => card.contains(node) || authRoot.contains(node),
  };
}
