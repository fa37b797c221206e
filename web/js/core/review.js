// The review timeline of a period: its row sets, groups, pages, headline,
// empty states and the previous/next rules. Pure; local time; "now" and the
// language are passed in. Filtering runs in one order everywhere: period,
// list, status, priority.

import { addDays, addMonths, rangeStart, rangeEnd } from './days.js';
import { reviewFilters, matchesPrio, isDone, filterText, activeFilterCount, periodTasks } from './filters.js';
import { monthDay, weekdayName, timeText, MONTHS_EN } from './periodtext.js';
import { orderedKeys } from './state.js';

export const PAGE_SIZE = 20;
export const RANGES = Object.freeze(['day', 'week', 'month', 'quarter']);

const NUMERALS_ZH = ['一', '二', '三', '四', '五'];

export function reviewRange(state) {
  return RANGES.includes(state.range) ? state.range : 'day';
}

const newestBy = (field) => (a, b) => (b.task[field] || 0) - (a.task[field] || 0);

// The period, its filters, the raw sets (period and list only) and the rows
// shown: done newest first; open priority ones first by prioAt, then the
// others by createdAt, newest first.
export function reviewRows(state, now) {
  const range = reviewRange(state);
  const start = rangeStart(range, typeof state.rangeAnchor === 'number' ? state.rangeAnchor : now);
  const end = rangeEnd(range, start);
  const filters = reviewFilters(state);
  const raw = periodTasks(state, start, end, filters.cat);
  const done = filters.status === 'pending' ? []
    : raw.done.filter(({ task }) => matchesPrio(task, filters.prio)).sort(newestBy('completedAt'));
  let open = [];
  if (filters.status !== 'done') {
    const left = raw.created.filter(({ task }) => !isDone(task) && matchesPrio(task, filters.prio));
    const prio = left.filter(({ task }) => task.prio === true).sort(newestBy('prioAt'));
    const rest = left.filter(({ task }) => task.prio !== true).sort(newestBy('createdAt'));
    open = prio.concat(rest);
  }
  return { range, start, end, filters, rawDone: raw.done, rawCreated: raw.created, done, open };
}

// The groups of a range, each { name, sub, from, to } over [from, to).
export function groupsOf(range, start, end, en) {
  switch (range) {
    case 'week':
      return Array.from({ length: 7 }, (_, i) => {
        const from = addDays(start, i);
        return { name: weekdayName(from, en), sub: monthDay(from, en), from, to: addDays(start, i + 1) };
      });
    case 'month': {
      const groups = [];
      for (let i = 0; i < 5; i++) {
        const from = addDays(start, 7 * i);
        if (from >= end) break;
        const to = i === 4 ? end : addDays(start, 7 * (i + 1));
        const last = addDays(to, -1);
        groups.push({
          name: en ? 'Week ' + (i + 1) : '第' + NUMERALS_ZH[i] + '周',
          sub: monthDay(from, en) + ' – ' + monthDay(last, en), from, to,
        });
      }
      return groups;
    }
    case 'quarter':
      return [0, 1, 2].map((i) => {
        const from = addMonths(start, i);
        const m = new Date(from).getMonth();
        return {
          name: en ? 'Month ' + (i + 1) : '第' + NUMERALS_ZH[i] + '个月',
          sub: en ? MONTHS_EN[m] : (m + 1) + '月', from, to: addMonths(start, i + 1),
        };
      });
    default:
      return [{ name: '', sub: '', from: start, to: end }];
  }
}

// The row of a task as the timeline draws it.
function rowOf({ task, key }, done) {
  return { task, key, done, at: done ? task.completedAt : task.createdAt };
}

// Groups with their rows: done rows first, then open ones, each in row order.
export function groupRows(rows, en) {
  const groups = groupsOf(rows.range, rows.start, rows.end, en).map((g) => ({ ...g, rows: [] }));
  const place = (row) => {
    const g = groups.find((x) => row.at >= x.from && row.at < x.to);
    if (g) g.rows.push(row);
  };
  for (const r of rows.done) place(rowOf(r, true));
  for (const r of rows.open) place(rowOf(r, false));
  return groups;
}

// One page of the groups: { page, pages, total, groups } where each drawn
// group is { name, sub, count (the whole group's), rows (this page's),
// continued }. A page draws every group from the first to the last it
// touches; an empty group belongs to the page of the row after it, so none
// trails the last row.
export function pageOf(groups, page, size = PAGE_SIZE) {
  const total = groups.reduce((n, g) => n + g.rows.length, 0);
  const pages = Math.max(1, Math.ceil(total / size));
  const p = Math.min(pages, Math.max(1, Math.floor(Number(page)) || 1));
  const from = (p - 1) * size;
  const to = Math.min(total, from + size);
  const drawn = [];
  let at = 0;
  for (const g of groups) {
    const gFrom = at;
    at += g.rows.length;
    const touches = g.rows.length ? gFrom < to && at > from : gFrom >= from && gFrom < to;
    if (!touches) continue;
    drawn.push({
      name: g.name, sub: g.sub, count: g.rows.length,
      rows: g.rows.slice(Math.max(0, from - gFrom), to - gFrom), continued: gFrom < from,
    });
  }
  return { page: p, pages, total, groups: drawn };
}

// The headline: counts and whether a status or priority filter is set.
export function headline(rows) {
  return { done: rows.done.length, open: rows.open.length, filtered: activeFilterCount(rows.filters) > 0 };
}

// "Work 3 · Study 1" after "Completed in this period: ": raw done per list in list order, whatever the status and priority.
export function doneByList(state, rows, en) {
  const counts = new Map();
  for (const { key } of rows.rawDone) counts.set(key, (counts.get(key) || 0) + 1);
  const parts = orderedKeys(state).filter((k) => counts.has(k)).map((k) => state.lists[k].name + ' ' + counts.get(k));
  return parts.length ? parts.join(' · ') : (en ? 'No completed records yet' : '暂无完成记录');
}

// The empty review: { kind, title, text, clear } for rows without any row, else null.
export function emptyState(state, rows, en) {
  if (rows.done.length || rows.open.length) return null;
  const { cat } = rows.filters;
  const name = cat !== 'all' ? state.lists[cat].name : null;
  const day = rows.range === 'day';
  const span = en ? (day ? 'this day' : 'this period') : (day ? '这一天' : '这段时间');
  if (!rows.rawCreated.length && !rows.rawDone.length) {
    if (name !== null) {
      return en
        ? { kind: 'none', title: 'No records in “' + name + '” for this period', text: 'Try another list, or switch to a different time range.' }
        : { kind: 'none', title: '「' + name + '」在这段时间没有任何记录', text: '换个分类，或翻到其他时间范围看看。' };
    }
    const byRange = {
      day: ['这一天还没有任何记录', '可以用左箭头看向前一天，或在悬浮窗里记下一件。',
        'No records for this day yet', 'Use the left arrow to view the previous day, or add a task in the floating window.'],
      week: ['本周还没有任何记录', '记下第一件，就能看到本周的节奏。',
        'No records this week yet', 'Add your first task to see the week take shape.'],
      other: ['这段时间还没有任何记录', '翻到别的月份或季度，或先记下一件。',
        'No records in this period yet', 'Switch to another month or quarter, or add a task first.'],
    }[rows.range === 'day' || rows.range === 'week' ? rows.range : 'other'];
    return { kind: 'none', title: en ? byRange[2] : byRange[0], text: en ? byRange[3] : byRange[1] };
  }
  const n = rows.rawCreated.length;
  if (n && !rows.rawDone.length && rows.rawCreated.every(({ task }) => isDone(task))) {
    return en
      ? {
        kind: 'doneElsewhere',
        title: 'All ' + n + ' tasks added ' + (name !== null ? 'in “' + name + '”' : span) + ' are done',
        text: 'They were completed outside this period; open the period when they were finished to see them.',
      }
      : {
        kind: 'doneElsewhere',
        title: (name !== null ? '「' + name + '」' : span) + '新增的 ' + n + ' 件都已完成',
        text: '完成时间不在这个范围内，翻到完成它的那段时间就能看到。',
      };
  }
  if (activeFilterCount(rows.filters) > 0) {
    const all = new Set([...rows.rawCreated, ...rows.rawDone].map(({ task }) => task)).size;
    const ft = filterText(rows.filters, en);
    return en
      ? { kind: 'filtered', title: 'No records under the current filters', text: 'This period has ' + all + ' records, but all were filtered out by “' + ft + '”.', clear: true }
      : { kind: 'filtered', title: '当前筛选下没有记录', text: '该区间共有 ' + all + ' 条记录，但都被「' + ft + '」筛掉了。', clear: true };
  }
  return en
    ? { kind: 'nothing', title: 'No records to show for ' + span + ' yet', text: 'Try another time range or list.' }
    : { kind: 'nothing', title: span + '还没有可以展示的记录', text: '换个时间范围或分类看看。' };
}

// Previous and next: never into the future; their tooltips, and next's name when it is refused.
export function rangeNav(range, anchor, now, en) {
  const start = rangeStart(range, anchor);
  const atLatest = start >= rangeStart(range, now);
  const unit = { week: ['周', 'week'], month: ['月', 'month'], quarter: ['季', 'quarter'] }[range];
  const prevTip = unit ? (en ? 'Previous ' + unit[1] : '上一' + unit[0]) : (en ? 'Previous day' : '前一天');
  const nextTip = unit ? (en ? 'Next ' + unit[1] : '下一' + unit[0]) : (en ? 'Next day' : '后一天');
  return { start, atLatest, prevTip, nextName: nextTip, nextTip: atLatest ? (en ? 'Already latest' : '已是最新') : nextTip };
}

// The time a row shows: the clock for days and weeks, the date too for longer ranges.
export function rowTime(range, at, en) {
  return range === 'day' || range === 'week' ? timeText(at) : monthDay(at, en) + ' ' + timeText(at);
}
