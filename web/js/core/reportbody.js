// A report's body as blocks ({ k, t }: title, meta, sec, item) and its plain
// text, in one language chosen when it is made. Pure; local time.

import { startOfDay, startOfWeek, addDays } from './days.js';
import { MONTHS_EN, monthDay, dayText, timeText, periodLabel } from './periodtext.js';
import { filterText, activeFilterCount } from './filters.js';
import { orderedKeys } from './state.js';

export const BLOCK_KINDS = Object.freeze(['title', 'meta', 'sec', 'item']);

const TYPE_LABELS = {
  day: ['日报', 'Daily'], week: ['周报', 'Weekly'], month: ['月报', 'Monthly'], quarter: ['季报', 'Quarterly'],
};

// "Weekly" / "周报"; unknown types read as days.
export function typeLabel(type, en) {
  const pair = TYPE_LABELS[type] || TYPE_LABELS.day;
  return en ? pair[1] : pair[0];
}

// The report's own name: "Mar 5 Report", "This Week Report", "Q4 报告".
export function reportName(type, start, now, en) {
  const d = new Date(start);
  switch (type) {
    case 'week': {
      const current = start >= startOfWeek(now);
      return en ? (current ? 'This Week Report' : 'Week Report') : (current ? '本周报告' : '该周报告');
    }
    case 'month': return en ? MONTHS_EN[d.getMonth()] + ' Report' : (d.getMonth() + 1) + '月报告';
    case 'quarter': {
      const q = Math.floor(d.getMonth() / 3) + 1;
      return en ? 'Q' + q + ' Report' : 'Q' + q + ' 报告';
    }
    default: return en ? monthDay(start, true) + ' Report' : monthDay(start, false) + '报告';
  }
}

// Task texts are one line in the body, so the plain text keeps its shape.
function oneLine(text) {
  return String(text === undefined || text === null ? '' : text).replace(/\s*[\r\n]+\s*/g, ' ');
}

function listName(state, key) {
  const list = state.lists && state.lists[key];
  return list && typeof list.name === 'string' ? list.name : '';
}

function countBy(entries) {
  const n = new Map();
  for (const { key } of entries) n.set(key, (n.get(key) || 0) + 1);
  return n;
}

function rhythmItems(type, start, end, sets, now, en) {
  const perDay = new Map();
  for (const { task } of sets.done) {
    const day = startOfDay(task.completedAt);
    perDay.set(day, (perDay.get(day) || 0) + 1);
  }
  const last = Math.min(addDays(end, -1), startOfDay(now));
  const items = [];
  for (let d = start; d <= last; d = addDays(d, 1)) {
    const n = perDay.get(d) || 0;
    if (type !== 'week' && n === 0) continue;
    items.push(en ? dayText(d, true) + ': ' + n + ' done' : dayText(d, false) + '：完成 ' + n + ' 件');
  }
  return items;
}

function openItem(state, { task, key }, en) {
  const name = listName(state, key);
  const text = oneLine(task.text) + (task.prio === true ? (en ? ' (priority)' : '（优先）') : '');
  const head = name ? name + ' · ' + text : text;
  const when = monthDay(task.createdAt, en) + ' ' + timeText(task.createdAt);
  return head + (en ? ' · created ' + when : ' · ' + when + ' 创建');
}

// ctx: { state, spec: { type, start, end }, filters: { cat, status, prio },
// sets (reportSets), now, en, brand }
export function reportBlocks({ state, spec, filters, sets, now, en, brand }) {
  const t = (zh, english) => (en ? english : zh);
  const { type, start, end } = spec;
  const filtered = filters.cat !== 'all';
  const catSuffix = filtered ? ' · ' + listName(state, filters.cat) : '';
  const blocks = [];
  const add = (k, text) => blocks.push({ k, t: text });

  add('title', brand + ' · ' + reportName(type, start, now, en) + catSuffix);
  add('meta', periodLabel(type, start, now, en) + catSuffix);
  if (activeFilterCount(filters) > 0) add('meta', t('筛选：', 'Filter: ') + filterText(filters, en));

  add('sec', t('概览', 'Overview'));
  add('item', t('完成 ' + sets.done.length + ' 件', 'Done: ' + sets.done.length));
  add('item', t('新增 ' + sets.created.length + ' 件', 'Created: ' + sets.created.length));
  add('item', t('未完成 ' + sets.open.length + ' 件（按创建时间落在本范围）',
    'Not done: ' + sets.open.length + ' (created in this period)'));

  if (!filtered) {
    add('sec', t('按清单分布', 'By list'));
    const done = countBy(sets.done);
    const open = countBy(sets.open);
    for (const key of orderedKeys(state)) {
      const name = listName(state, key);
      const d = done.get(key) || 0;
      const o = open.get(key) || 0;
      add('item', t(name + '：完成 ' + d + ' 件 / 未完成 ' + o + ' 件', name + ': ' + d + ' done / ' + o + ' not done'));
    }
  }

  add('sec', t('每天完成节奏', 'Daily rhythm'));
  const rhythm = rhythmItems(type, start, end, sets, now, en);
  if (rhythm.length === 0) add('item', t('区间内暂无完成记录', 'No completed records in this period'));
  for (const line of rhythm) add('item', line);

  add('sec', t('未完成', 'Not done'));
  if (sets.open.length === 0) add('item', t('无，本范围的未完成项已清空', 'None — everything in this period is done'));
  for (const entry of sets.open) add('item', openItem(state, entry, en));

  return blocks;
}

// Headings after an empty line, items indented by two spaces, one line per
// block; trimmed, ending in one line break.
export function plainText(blocks) {
  let out = '';
  for (const b of blocks) {
    if (b.k === 'sec') out += '\n';
    out += (b.k === 'item' ? '  ' : '') + b.t + '\n';
  }
  return out.trim() + '\n';
}
