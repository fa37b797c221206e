// Hover tips, for a mouse only. Buttons get theirs after a short hover
// whatever their size; other elements only when their text is cut off.

import { placeTip } from '../core/place.js';

export const BUTTON_TIP_MS = 450;
export const TEXT_TIP_MS = 300;
export const TEXT_TIP_GRACE_MS = 140;

const CANDIDATE = 'button,[data-tip],[title]';

function overflows(el) {
  return el.scrollWidth - el.clientWidth > 1 || el.scrollHeight - el.clientHeight > 1;
}

export function installHoverTips(doc, win, tip, timers) {
  let target = null;      // element the pointer is on (waiting or shown)
  let shown = false;
  let always = false;
  let savedTitle = null;
  let showTimer = null;
  let hideTimer = null;

  function clear(timer) { if (timer !== null) timers.clearTimeout(timer); return null; }

  function tipText(el) {
    return el.getAttribute('data-tip') || el.getAttribute('title') || '';
  }

  function show() {
    showTimer = null;
    if (!target || !target.isConnected) return;
    const text = tipText(target);
    if (!text) return;
    if (!always && !overflows(target)) return;
    savedTitle = target.getAttribute('title');
    if (savedTitle !== null) target.removeAttribute('title');
    tip.textContent = text;
    tip.classList.toggle('is-text', !always);
    tip.style.left = '0px';
    tip.style.top = '0px';
    tip.classList.add('is-measuring');
    tip.hidden = false;
    const r = target.getBoundingClientRect();
    const at = placeTip({ left: r.left, top: r.top, right: r.right, bottom: r.bottom },
      { width: tip.offsetWidth, height: tip.offsetHeight },
      { width: win.innerWidth, height: win.innerHeight });
    tip.style.left = at.left + 'px';
    tip.style.top = at.top + 'px';
    tip.classList.toggle('is-below', at.below);
    tip.classList.remove('is-measuring');
    shown = true;
  }

  function hide() {
    showTimer = clear(showTimer);
    hideTimer = clear(hideTimer);
    if (shown) {
      tip.hidden = true;
      tip.textContent = '';
      if (target && savedTitle !== null && !target.hasAttribute('title')) target.setAttribute('title', savedTitle);
    }
    savedTitle = null;
    shown = false;
    target = null;
  }

  function begin(el) {
    hide();
    target = el;
    always = el.tagName === 'BUTTON' || el.hasAttribute('data-tip-always');
    showTimer = timers.setTimeout(show, always ? BUTTON_TIP_MS : TEXT_TIP_MS);
  }

  doc.addEventListener('pointerover', (e) => {
    if (e.pointerType !== 'mouse') return;
    if (tip.contains(e.target)) { hideTimer = clear(hideTimer); return; }
    const el = e.target.closest ? e.target.closest(CANDIDATE) : null;
    if (el === target && el) { hideTimer = clear(hideTimer); return; }
    if (!el || !tipText(el)) return;
    begin(el);
  });

  doc.addEventListener('pointerout', (e) => {
    if (!target || e.pointerType !== 'mouse') return;
    const to = e.relatedTarget;
    if (to === null) { hide(); return; }           // left the window
    if (target.contains(to)) return;
    if (tip.contains(to) && shown && !always) return; // into the text tip
    if (e.target !== target && !target.contains(e.target) && !tip.contains(e.target)) return;
    if (!shown || always) { hide(); return; }
    hideTimer = clear(hideTimer);
    hideTimer = timers.setTimeout(hide, TEXT_TIP_GRACE_MS);
  });

  doc.addEventListener('pointerdown', (e) => { if (!tip.contains(e.target)) hide(); }, true);
  doc.addEventListener('focusin', () => hide(), true);
  doc.addEventListener('scroll', (e) => { if (!tip.contains(e.target)) hide(); }, true);
  win.addEventListener('blur', () => hide());

  return { hide, isShown: () => shown, target: () => target };
}
