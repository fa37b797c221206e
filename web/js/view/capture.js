// The quick-capture box: one input that adds a task to its target list.

import { clampSelection } from '../core/capture.js';

export function createCaptureBox(box, { t, onSubmit, onClose }) {
  const head = box.querySelector('.capture-head');
  const input = box.querySelector('input');
  let listKey = null;

  // The list's name goes in as text: it is the user's, or any document's.
  function showHead(listName) {
    const name = box.ownerDocument.createElement('span');
    name.className = 'list-name';
    name.textContent = listName;
    head.replaceChildren(t('记到「', 'Add to “'), name, t('」', '”'));
  }

  function open(key, listName, text = '', selStart, selEnd) {
    listKey = key;
    showHead(listName);
    input.value = text;
    box.hidden = false;
    input.focus();
    const sel = clampSelection(input.value.length, selStart, selEnd);
    input.setSelectionRange(sel.start, sel.end);
  }

  function close() {
    if (box.hidden) return;
    box.hidden = true;
    input.value = '';
    listKey = null;
    if (onClose) onClose();
  }

  // What must survive a redraw: target, text and selection.
  function snapshot() {
    if (box.hidden) return null;
    return { listKey, text: input.value, selStart: input.selectionStart, selEnd: input.selectionEnd };
  }

  input.addEventListener('keydown', (e) => {
    if (e.isComposing || e.keyCode === 229) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      const text = input.value.trim();
      if (!text) { close(); return; }
      onSubmit(listKey, text);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      close();
    }
  });

  return { open, close, snapshot, isOpen: () => !box.hidden, listKey: () => listKey };
}
