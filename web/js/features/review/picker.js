// The range picker's markup: step buttons and title, the calendar, month or
// quarter cells, the hint and the Today footer.

import { escapeHtml } from '../../core/text.js';

const attr = escapeHtml;

function cellButton(cell, cls, inner) {
  const flags = [
    cell.muted && 'is-muted', cell.today && 'is-today', cell.selected && 'is-selected', cell.dot && 'has-dot',
  ].filter(Boolean).join(' ');
  return `<button type="button" class="${cls}${flags ? ' ' + flags : ''}" data-act="rangePickSet" data-start="${cell.start}" title="${attr(cell.tip)}"${cell.selected ? ' aria-current="true"' : ''}${cell.disabled ? ' disabled' : ''}>${inner}</button>`;
}

function calendarBody(m) {
  const head = m.head.map((d) => `<span class="rp-wd">${d}</span>`).join('');
  const weeks = m.weeks.map((w) => `<div class="rp-week${w.selected ? ' is-selected' : ''}">${w.cells.map((c) => cellButton(c, 'rp-day', `${c.label}<span class="rp-dot" aria-hidden="true"></span>`)).join('')}</div>`);
  return `<div class="rp-cal"><div class="rp-week rp-head">${head}</div>${weeks.join('')}</div>`;
}

function gridBody(m) {
  const cells = m.cells.map((c) => cellButton(c, 'rp-cell', `<span class="rp-label">${escapeHtml(c.label)}</span><span class="rp-meta">${escapeHtml(c.meta)}</span>`));
  return `<div class="rp-grid rp-${m.kind}">${cells.join('')}</div>`;
}

export function pickerHtml(m, t) {
  return `<div class="rp" id="rangePicker" role="dialog" aria-label="${attr(m.title)}">
  <div class="rp-top">
    <button type="button" class="rp-step" data-act="rangePickStep" data-dir="-1" title="${t('上一页', 'Previous')}" aria-label="${t('上一页', 'Previous')}">‹</button>
    <strong class="rp-title">${escapeHtml(m.title)}</strong>
    <button type="button" class="rp-step" data-act="rangePickStep" data-dir="1" title="${t('下一页', 'Next')}" aria-label="${t('下一页', 'Next')}"${m.canNext ? '' : ' disabled'}>›</button>
  </div>
  ${m.kind === 'calendar' ? calendarBody(m) : gridBody(m)}
  <div class="rp-hint">${m.hint}</div>
  <div class="rp-foot"><button type="button" class="btn rp-today" data-act="rangePickToday">${t('今天', 'Today')}</button></div>
</div>`;
}
