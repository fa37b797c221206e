// The markup of the Reports view: the archive list, a report being read and
// the confirmation of a deletion. Pure; every stored or user text is escaped.

import { escapeHtml, countOf } from '../../core/text.js';
import { monthDay, timeText } from '../../core/periodtext.js';
import { filterText } from '../../core/filters.js';
import { typeLabel } from '../../core/reportbody.js';
import { reportDoc, reportPeriod, reportLabel } from '../../core/reports.js';

const count = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

function recordFilters(r) {
  return { status: typeof r.status === 'string' ? r.status : 'all', prio: typeof r.prio === 'string' ? r.prio : 'all' };
}

function generatedText(r, t, en) {
  if (typeof r.createdAt !== 'number' || !Number.isFinite(r.createdAt)) return '';
  return t('生成于 ', 'Generated ') + monthDay(r.createdAt, en) + ' ' + timeText(r.createdAt);
}

// The list a record was made for: all lists, the name it stored, or a
// deleted list when it stored none.
function listTag(r, t) {
  if (r.cat === undefined || r.cat === 'all') return `<span class="rep-tag">${t('全部', 'All')}</span>`;
  if (typeof r.catName === 'string' && r.catName.trim()) {
    return `<span class="rep-tag list-name">${escapeHtml(r.catName)}</span>`;
  }
  return `<span class="rep-tag is-gone">${t('已删除清单', 'Deleted list')}</span>`;
}

function countsText(r, t) {
  const done = count(r.done);
  const left = count(r.left);
  return t('完成 ' + done + ' 件', 'Done ' + done)
    + (left > 0 ? t(' · 未完成 ' + left + ' 件', ' · Not done ' + left) : '');
}

function rowHtml(r, { t, en, now, flashId }) {
  const id = escapeHtml(r.id);
  const filters = filterText(recordFilters(r), en);
  const gen = [generatedText(r, t, en), filters ? t('筛选：', 'Filter: ') + filters : ''].filter(Boolean).join(' · ');
  const label = escapeHtml(reportLabel(r, now, en));
  return `<li class="rep-row${r.id === flashId ? ' is-flash' : ''}" data-report-id="${id}">
  <button type="button" class="rep-open" data-act="openReport" data-id="${id}">
    <span class="rep-line"><span class="rep-type">${typeLabel(r.type, en)}</span>${listTag(r, t)}<span class="rep-period">${escapeHtml(reportPeriod(r, now, en))}</span></span>
    <span class="rep-line rep-sub"><span class="rep-gen">${escapeHtml(gen)}</span><span class="rep-counts">${countsText(r, t)}</span></span>
  </button>
  <button type="button" class="rep-del" data-act="deleteReport" data-id="${id}" title="${t('删除报告', 'Delete report')}" aria-label="${t('删除报告', 'Delete report')} ${label}">${t('删除', 'Delete')}</button>
</li>`;
}

export function archiveHtml(reports, ctx) {
  const { t, en } = ctx;
  const n = reports.length;
  const head = en
    ? `Archive · ${countOf(n, 'report')}; generate a new one next to the range controls in Review.`
    : `仅留档 · 共 ${n} 份；生成入口在回顾视图的区间控件旁。`;
  const body = n === 0
    ? `<p class="rep-empty">${t('还没有生成过报告，在回顾里选好区间和分类后生成', 'No reports yet. Choose a range and list in Review, then generate one.')}</p>`
    : `<ul class="rep-list">${reports.map((r) => rowHtml(r, ctx)).join('')}</ul>`;
  return `<div class="page-scroll" data-view-body="report">
  <div class="view-head"><h2 class="view-title">${t('报告', 'Reports')}</h2></div>
  <p class="rep-archive-head">${head}</p>
  ${body}
</div>`;
}

const BLOCK_TAGS = { title: ['h3', 'rep-title'], meta: ['p', 'rep-meta'], sec: ['h4', 'rep-sec'], item: ['p', 'rep-item'] };

function blocksHtml(blocks) {
  return blocks.map(({ k, t }) => {
    const [tag, cls] = BLOCK_TAGS[k];
    return `<${tag} class="${cls}">${escapeHtml(t)}</${tag}>`;
  }).join('');
}

export function readerHtml(r, { t, en, now }) {
  const bits = [`<span class="rep-type">${typeLabel(r.type, en)}</span>`];
  const period = reportPeriod(r, now, en);
  if (period) bits.push(`<span class="rep-period">${escapeHtml(period)}</span>`);
  if (r.cat !== undefined && r.cat !== 'all') bits.push(listTag(r, t));
  const filters = filterText(recordFilters(r), en);
  if (filters) bits.push(`<span class="rep-filter">${escapeHtml(filters)}</span>`);
  const gen = generatedText(r, t, en);
  if (gen) bits.push(`<span class="rep-gen">${escapeHtml(gen)}</span>`);
  return `<div class="page-scroll rep-reading" data-view-body="report-read">
  <div class="rep-read-head">
    <div class="rep-read-meta">${bits.join('')}</div>
    <div class="rep-read-acts">
      <button type="button" class="btn" data-act="closeReport" id="repBack">${t('← 返回列表', '← Back to list')}</button>
      <button type="button" class="btn btn-primary" data-act="copyReport" id="repCopy">${t('复制文本', 'Copy text')}</button>
    </div>
  </div>
  <article class="report-paper rep-doc">${blocksHtml(reportDoc(r))}</article>
  <p class="rep-note">${t('回看态只读；需要删除时返回列表，在对应一行右侧删除。',
    'Archived reports are read-only; to delete one, go back to the list and use the delete button on its row.')}</p>
</div>`;
}

export function deleteDialogHtml(r, { t, en, now }) {
  const label = escapeHtml(reportLabel(r, now, en));
  const text = en
    ? `Delete “${label}”? You can restore it with Undo right after.`
    : `删除「${label}」？删除后可在提示里点「撤销」恢复。`;
  return `<div class="rep-dialog" role="alertdialog" aria-labelledby="repDelTitle" aria-describedby="repDelText">
  <h3 class="rep-dialog-title" id="repDelTitle">${t('删除报告', 'Delete report')}</h3>
  <p class="rep-dialog-text" id="repDelText">${text}</p>
  <div class="rep-dialog-acts">
    <button type="button" class="btn" data-act="cancelDeleteReport" id="repDelCancel">${t('取消', 'Cancel')}</button>
    <button type="button" class="btn btn-danger" data-act="confirmDeleteReport" id="repDelConfirm">${t('删除', 'Delete')}</button>
  </div>
</div>`;
}
