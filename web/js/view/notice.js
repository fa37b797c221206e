// The notice strip under the title bar: what the native side must tell the
// user. The start's notice (an unusable task file) stays until dismissed; one
// with an id (writes that fail) stays until the native side clears it.

export function createNotice(strip) {
  const part = (selector) => strip.querySelector(selector);
  const shown = new Map();   // id ('' for the start's) -> notice, the latest last

  function draw() {
    const latest = [...shown.values()].at(-1);
    if (!latest) {
      strip.hidden = true;
      return;
    }
    part('.notice-title').textContent = latest.title;
    part('.notice-text').textContent = latest.text || '';
    part('.notice-file').textContent = latest.file || '';
    part('.notice-file').hidden = !latest.file;
    part('.notice-close').hidden = latest.id !== '';
    strip.hidden = false;
  }

  function show({ id = '', title, text, file }) {
    shown.delete(id);
    shown.set(id, { id, title, text, file });
    draw();
  }

  function clear(id) {
    shown.delete(id);
    draw();
  }

  // The close button: the start's notice goes; a lasting one has no button.
  function hide() {
    clear('');
  }

  return { show, clear, hide };
}
