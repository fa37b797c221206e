// The toast stack: a message that fades out, optionally with one action button.

import { escapeHtml } from '../core/text.js';

export const TOAST_MS = 2600;
const FADE_MS = 200;

export function createToasts(wrap, timers) {
  function remove(el) {
    if (el.classList.contains('is-leaving')) return;
    el.classList.add('is-leaving');
    timers.setTimeout(() => el.remove(), FADE_MS);
  }

  // options: a style hint "warn", or { ms, actionLabel, onAction, warn }
  function toast(message, options) {
    const opts = typeof options === 'object' && options !== null ? options : {};
    const warn = options === 'warn' || opts.warn === true;
    const el = wrap.ownerDocument.createElement('div');
    el.className = 'toast' + (warn ? ' is-warn' : '');
    el.setAttribute('role', 'status');
    let html = '<span class="toast-msg">' + escapeHtml(message) + '</span>';
    if (opts.actionLabel) html += '<button type="button" class="toast-act">' + escapeHtml(opts.actionLabel) + '</button>';
    el.innerHTML = html;
    const button = el.querySelector('.toast-act');
    if (button) {
      button.addEventListener('click', (ev) => {
        ev.stopPropagation();
        remove(el);
        if (typeof opts.onAction === 'function') opts.onAction();
      });
    }
    wrap.appendChild(el);
    const ms = typeof opts.ms === 'number' && opts.ms > 0 ? opts.ms : TOAST_MS;
    timers.setTimeout(() => remove(el), ms);
    return el;
  }

  return { toast };
}
