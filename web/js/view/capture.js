// The quick-capture box: one input that adds a task to its target list.

import { captureHeadHtml } from './templates.js';
import { clampSelection } from '../core/capture.js';

export function createCaptureBox(box, { t, onSubmit, onClose }) {
  const head = box.querySelector('.capture-head');
  const input = box.querySelector('input');
  let listKey = null;

  function open(key, listName, text = '', selStart, selEnd) {
    listKey = key;
    head.innerHTML = captureHeadHtml(t, listName);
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
