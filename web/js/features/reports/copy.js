// Copying a text to the clipboard: first through a selected, hidden text area
// (the asynchronous clipboard is refused inside the embedded engine while its
// document is not focused), then through the asynchronous clipboard.
// Resolves to whether one of them took it.

function copyBySelection(doc, text) {
  const area = doc.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.setAttribute('aria-hidden', 'true');
  area.className = 'copy-buffer';
  const before = doc.activeElement;
  doc.body.appendChild(area);
  area.focus();
  area.select();
  let ok = false;
  try { ok = doc.execCommand('copy') === true; } catch { ok = false; }
  area.remove();
  if (before && typeof before.focus === 'function') before.focus();
  return ok;
}

export function copyText(doc, text) {
  if (copyBySelection(doc, text)) return Promise.resolve(true);
  const clipboard = doc.defaultView && doc.defaultView.navigator && doc.defaultView.navigator.clipboard;
  if (!clipboard || typeof clipboard.writeText !== 'function') return Promise.resolve(false);
  try {
    return clipboard.writeText(text).then(() => true, () => false);
  } catch {
    return Promise.resolve(false);
  }
}
