// Reordering the list rows by dragging them with the pointer: a press on a
// row outside its buttons that moves a few pixels starts the drag; the row
// under the pointer is marked "before" in its upper half and "after" in its
// lower half; releasing over a marked row drops, anywhere else cancels. The
// click that ends a drag does not pick the row.

const START_PX = 4;
const ROW = '.list-row[data-key]';
const MARKS = ['is-drop-before', 'is-drop-after'];

export function installRowDrag(container, { onDrop }) {
  const doc = container.ownerDocument;
  const win = doc.defaultView;

  container.addEventListener('pointerdown', (down) => {
    if (down.button !== 0 || !down.isPrimary || down.target.closest('button,input')) return;
    const row = down.target.closest(ROW);
    if (!row) return;
    const from = row.dataset.key;
    let dragging = false;
    let drop = null;

    function clearMarks() {
      for (const el of doc.querySelectorAll(ROW)) el.classList.remove('is-dragging', ...MARKS);
    }

    function targetAt(x, y) {
      const hit = doc.elementFromPoint(x, y);
      const over = hit && hit.closest(ROW);
      if (!over || over.dataset.key === from) return null;
      const r = over.getBoundingClientRect();
      return { el: over, key: over.dataset.key, after: y >= r.top + r.height / 2 };
    }

    function onMove(e) {
      if (e.pointerId !== down.pointerId) return;
      if (!dragging) {
        if (Math.hypot(e.clientX - down.clientX, e.clientY - down.clientY) < START_PX) return;
        dragging = true;
        const el = doc.querySelector(`${ROW}[data-key="${win.CSS.escape(from)}"]`);
        if (el) el.classList.add('is-dragging');
      }
      e.preventDefault();
      drop = targetAt(e.clientX, e.clientY);
      for (const el of doc.querySelectorAll(ROW)) {
        el.classList.toggle('is-drop-before', drop !== null && el === drop.el && !drop.after);
        el.classList.toggle('is-drop-after', drop !== null && el === drop.el && drop.after);
      }
    }

    function finish(e, commit) {
      if (e.pointerId !== undefined && e.pointerId !== down.pointerId) return;
      win.removeEventListener('pointermove', onMove, true);
      win.removeEventListener('pointerup', onUp, true);
      win.removeEventListener('pointercancel', onCancel, true);
      win.removeEventListener('keydown', onKey, true);
      if (!dragging) return;
      swallowNextClick(win);
      const target = commit ? targetAt(e.clientX, e.clientY) : null;
      clearMarks();
      if (target) onDrop(from, target.key, target.after);
    }

    const onUp = (e) => finish(e, true);
    const onCancel = (e) => finish(e, false);
    const onKey = (e) => {
      if (e.key !== 'Escape' || !dragging) return;
      e.preventDefault();
      e.stopPropagation();
      finish({}, false);
    };

    win.addEventListener('pointermove', onMove, true);
    win.addEventListener('pointerup', onUp, true);
    win.addEventListener('pointercancel', onCancel, true);
    win.addEventListener('keydown', onKey, true);
  });
}

// The click that follows the release of a drag comes before the next press;
// that press disarms the guard when no click came (released outside the window).
function swallowNextClick(win) {
  const swallow = (e) => { e.stopPropagation(); e.preventDefault(); disarm(); };
  const disarm = () => {
    win.removeEventListener('click', swallow, true);
    win.removeEventListener('pointerdown', disarm, true);
  };
  win.addEventListener('click', swallow, true);
  win.addEventListener('pointerdown', disarm, true);
}
