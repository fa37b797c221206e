// The update dialog's texts that depend on values: versions, byte sizes, the
// download's bar and lines, the release notes. Pure.

import { escapeHtml } from './text.js';
import { versionText } from './env.js';

const KB = 1024;
const MB = 1024 * 1024;
// The native side counts the first try as attempt 1; a retry without its number is the second.
const DEFAULT_ATTEMPT = 2;

export function sizeText(bytes) {
  const n = Number(bytes) || 0;
  if (n < KB) return n + ' B';
  if (n < MB) return (n / KB).toFixed(0) + ' KB';
  return (n / MB).toFixed(1) + ' MB';
}

// A version as the dialog shows it: trimmed, with a leading "v" unless it has
// one; own (the page's version, already shown that way) when it is empty.
export function updateVersion(raw, own) {
  const v = raw === undefined || raw === null ? '' : String(raw).trim();
  return v ? versionText(v) : own;
}

// The bar's width in percent: an unknown share (-1) leaves it empty.
export function barPercent(percent) {
  const p = Number(percent);
  return p > 0 ? Math.min(p, 100) : 0;
}

// "Downloaded 1.5 MB / 12.0 MB", "Downloaded 800 KB" while the total is
// unknown, or null when nothing has arrived yet (the line stays as it was).
export function progressLine(received, total, t) {
  const got = Number(received) || 0;
  const all = Number(total) || 0;
  let sizes = null;
  if (all > 0) sizes = sizeText(got) + ' / ' + sizeText(all);
  else if (got > 0) sizes = sizeText(got);
  return sizes === null ? null : t('已下载 ', 'Downloaded ') + sizes;
}

export function retryLine(attempt, t) {
  const n = Number.isFinite(attempt) ? attempt : DEFAULT_ATTEMPT;
  return t('连接中断，正在自动续传（第 ' + n + ' 次）…', 'Connection dropped. Resuming (attempt ' + n + ')…');
}

// Release notes as markup: escaped, each line break kept.
export function notesHtml(notes) {
  return escapeHtml(notes).replace(/\r\n|\r|\n/g, '<br>');
}
