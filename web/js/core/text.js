// Text functions shared by templates. Pure.

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// An English count with its noun: "1 list", "2 lists".
export function countOf(n, noun) {
  return `${n} ${noun}${Number(n) === 1 ? '' : 's'}`;
}

export function escapeHtml(value) {
  return String(value === undefined || value === null ? '' : value).replace(/[&<>"']/g, (c) => ESC[c]);
}
