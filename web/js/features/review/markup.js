// The Review view's markup: the range controls, the headline and filters,
// the timeline with its groups and pager, the empty states, the filter panel.
// Templates only: they read what the core modules computed.

import { escapeHtml, countOf } from '../../core/text.js';
import { periodLabel } from '../../core/periodtext.js';
import { RANGES, PAGE_SIZE, groupRows, pageOf, headline, doneByList, emptyState, rangeNav, rowTime } from '../../core/review.js';
import { reportCounts } from '../../core/reportsets.js';
import { activeFilterCount } from '../../core/filters.js';
import { orderedKeys } from '../../core/state.js';

const RANGE_TEXT = { day: ['日', 'Day'], week: ['周', 'Week'], month: ['月', 'Month'], quarter: ['季度', 'Quarter'] };

const attr = escapeHtml;

function tipAttrs(tip, name = tip) {
  return `title="${attr(tip)}" aria-label="${attr(name)}"`;
}

function segments(range, t) {
  const buttons = RANGES.map((r) => `<button type="button" class="seg-btn${r === range ? ' is-on' : ''}" id="rvRange-${r}" data-act="view" data-view="review" data-range="${r}" aria-pressed="${r === range}">${t(...RANGE_TEXT[r])}</button>`);
  return `<div class="seg rv-seg" role="group" aria-label="${t('范围', 'Range')}">${buttons.join('')}</div>`;
}

function rangeControls(state, rows, now, t, en) {
  const nav = rangeNav(rows.range, rows.start, now, en);
  const counts = reportCounts(state, now);
  const empty = counts.done === 0 && counts.left === 0;
  const reportTip = empty
    ? t('当前区间与筛选下没有记录', 'No records under the current range and filters')
    : t('按当前区间与筛选导出报告', 'Export a report for the current range and filters');
  // Refused but focusable, so that its tooltip says why.
  const refused = (yes) => (yes ? ' is-disabled' : '');
  const refusedAttr = (yes) => (yes ? ' aria-disabled="true"' : '');
  return `<div class="rv-bar">
  ${segments(rows.range, t)}
  <div class="rv-nav">
    <button type="button" class="rv-step" id="rvPrev" data-act="rangeStep" data-dir="-1" ${tipAttrs(nav.prevTip)}>‹</button>
    <button type="button" class="rv-period" id="rvPeriod" data-act="rangePick" aria-haspopup="dialog">${escapeHtml(periodLabel(rows.range, rows.start, now, en))}<span class="rv-caret" aria-hidden="true">▾</span></button>
    <button type="button" class="rv-step${refused(nav.atLatest)}" id="rvNext" data-act="rangeStep" data-dir="1"${refusedAttr(nav.atLatest)} ${tipAttrs(nav.nextTip, nav.nextName)}>›</button>
  </div>
  <span class="rv-gap"></span>
  <button type="button" class="btn rv-report${refused(empty)}" id="rvReport" data-act="generateReport"${refusedAttr(empty)} title="${attr(reportTip)}">${t('生成报告', 'Generate report')}</button>
</div>`;
}

function tools(state, rows, t) {
  const head = headline(rows);
  const n = activeFilterCount(rows.filters);
  const options = [`<option value="all"${rows.filters.cat === 'all' ? ' selected' : ''}>${t('全部清单', 'All lists')}</option>`]
    .concat(orderedKeys(state).map((k) => `<option class="list-name" value="${attr(k)}"${rows.filters.cat === k ? ' selected' : ''}>${escapeHtml(state.lists[k].name)}</option>`));
  return `<div class="rv-tools">
  <div class="rv-head" id="rvHead">
    <span class="rv-count is-done">${t('完成', 'Done')} <b>${head.done}</b></span>
    <span class="rv-count is-open">${t('未完成', 'Not done')} <b>${head.open}</b></span>
    ${head.filtered ? `<span class="rv-filtered">${t('已筛选', 'Filtered')}</span>` : ''}
  </div>
  <label class="rv-cat"><span>${t('分类', 'List')}</span><select id="rvCat">${options.join('')}</select></label>
  <button type="button" class="btn rv-filter${n ? ' is-on' : ''}" id="rvFilter" data-act="revFilter" aria-haspopup="dialog">${t('筛选', 'Filter')}${n ? ` <span class="rv-filter-n">${n}</span>` : ''}</button>
</div>`;
}

function row(state, r, range, t, en) {
  const list = state.lists[r.key];
  const time = rowTime(range, r.at, en);
  const status = r.done
    ? `<span class="tl-status is-done"><span aria-hidden="true">✓</span> ${t('已完成', 'Done')}</span>`
    : `<button type="button" class="tl-undone" data-act="revComplete" data-key="${attr(r.key)}" data-id="${attr(r.task.id)}" title="${t('标记完成', 'Mark done')}">${t('未完成', 'Not done')}</button>`;
  const created = r.done ? '' : ` title="${attr(t('创建于 ' + time, 'Created ' + time))}"`;
  return `<div class="tl-row${r.done ? ' is-done' : ' is-open'}${r.task.prio === true ? ' is-prio' : ''}" data-id="${attr(r.task.id)}">
  <span class="tl-time"${created}>${escapeHtml(time)}</span>
  <span class="tl-main"><span class="tl-dot" data-color="${attr(list.color)}"></span><span class="tl-text">${escapeHtml(r.task.text)}</span></span>
  <span class="tl-list list-name">${escapeHtml(list.name)}</span>
  ${status}
</div>`;
}

function group(state, g, range, t, en) {
  const heading = g.name ? `<div class="tl-ghead"><strong>${escapeHtml(g.name)}</strong><span class="tl-gsub">${escapeHtml(g.sub)}</span><span class="tl-gcount">${escapeHtml(t(g.count + ' 条', countOf(g.count, 'item')))}</span></div>` : '';
  return `<section class="tl-group${g.rows.length ? '' : ' is-empty'}">${heading}${g.rows.map((r) => row(state, r, range, t, en)).join('')}</section>`;
}

function pager(p, t) {
  if (p.total <= PAGE_SIZE) return '';
  return `<nav class="tl-pager" aria-label="${t('分页', 'Pages')}">
  <button type="button" class="btn" id="rvPagePrev" data-act="revPage" data-page="${p.page - 1}"${p.page <= 1 ? ' disabled' : ''}>${t('上一页', 'Previous')}</button>
  <span class="tl-pageno">${p.page} / ${p.pages}</span>
  <button type="button" class="btn" id="rvPageNext" data-act="revPage" data-page="${p.page + 1}"${p.page >= p.pages ? ' disabled' : ''}>${t('下一页', 'Next')}</button>
</nav>`;
}

function timeline(state, rows, t, en) {
  const empty = emptyState(state, rows, en);
  if (empty) {
    return `<div class="tl-empty" data-empty="${empty.kind}">
  <strong class="tl-empty-title">${escapeHtml(empty.title)}</strong>
  <p class="tl-empty-text">${escapeHtml(empty.text)}</p>
  ${empty.clear ? `<button type="button" class="btn" data-act="revClear">${t('清空筛选', 'Clear filters')}</button>` : ''}
</div>`;
  }
  const p = pageOf(groupRows(rows, en), state.page);
  return p.groups.map((g) => group(state, g, rows.range, t, en)).join('') + pager(p, t);
}

// The whole view for the rows of its period.
export function reviewHtml(state, rows, now, t, en) {
  return `<div class="review" data-view-body="review">
${rangeControls(state, rows, now, t, en)}
${tools(state, rows, t)}
<div class="tl-body" id="rvBody">${timeline(state, rows, t, en)}</div>
</div>`;
}

const STATUS_TEXT = [['all', '全部', 'All'], ['pending', '未完成', 'Not done'], ['done', '已完成', 'Done']];
const PRIO_TEXT = [['all', '全部', 'All'], ['prio', '优先', 'Priority'], ['normal', '普通', 'Normal']];

function panelSegments(act, current, options, label, t) {
  const buttons = options.map(([v, zh, en]) => `<button type="button" class="seg-btn${v === current ? ' is-on' : ''}" data-act="${act}" data-value="${v}" aria-pressed="${v === current}">${t(zh, en)}</button>`);
  return `<div class="rv-panel-row"><span class="rv-panel-label">${label}</span><div class="seg" role="group" aria-label="${label}">${buttons.join('')}</div></div>`;
}

// The filter panel: status and priority, Clear, and what each list completed in the period.
export function filterPanelHtml(state, rows, t, en) {
  return `<div class="rv-panel" id="rvPanel" role="dialog" aria-label="${t('筛选', 'Filter')}">
  ${panelSegments('revStatus', rows.filters.status, STATUS_TEXT, t('状态', 'Status'), t)}
  ${panelSegments('revPrio', rows.filters.prio, PRIO_TEXT, t('优先级', 'Priority'), t)}
  <div class="rv-panel-foot">
    <button type="button" class="btn rv-clear" data-act="revClear">${t('清空', 'Clear')}</button>
  </div>
  <div class="rv-dist" id="rvDist">${t('本区间完成分布：', 'Completed in this period: ')}<span class="list-name">${escapeHtml(doneByList(state, rows, en))}</span></div>
</div>`;
}
