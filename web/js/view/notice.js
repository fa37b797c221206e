// The notice strip under the title bar: what the native side must tell the
// user about the start (an unusable task file), kept until dismissed.

export function createNotice(strip) {
  const part = (selector) => strip.querySelector(selector);

  function show({ title, text, file }) {
    part('.notice-title').textContent = title;
    part('.notice-text').textContent = text || '';
    part('.notice-file').textContent = file || '';
    part('.notice-file').hidden = !file;
    strip.hidden = false;
  }

  function hide() {
    strip.hidden = true;
  }

  return { show, hide };
}
