// The range picker's cells: a month calendar for days and weeks, twelve months
// or four quarters of a year, with record counts. Pure; local time.

import { startOfDay, startOfWeek, startOfMonth, startOfQuarter, addDays, addMonths, rangeStart } from './days.js';
import { monthDay, dayText, MONTHS_EN } from './periodtext.js';
import { orderedKeys } from './state.js';
import { countOf } from './text.js';

const WEEK_HEAD_EN = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
const WEEK_HEAD_ZH = ['一', '二', '三', '四', '五', '六', '日'];

// Records per period start: each task counts once in the period of its
// createdAt and once in that of its completedAt, once when both are in one.
export function recordCounts(state, startOf) {
  const counts = new Map();
  const add = (at) => counts.set(at, (counts.get(at) || 0) + 1);
  for (const key of orderedKeys(state)) {
    for (const task of state.lists[key].tasks) {
      const c = typeof task.createdAt === 'number' && task.createdAt > 0 ? startOf(task.createdAt) : null;
      const d = task.done === true && typeof task.completedAt === 'number' && task.completedAt > 0
        ? startOf(task.completedAt) : null;
      if (c !== null) add(c);
      if (d !== null && d !== c) add(d);
    }
  }
  return counts;
}

// Where the picker opens: the year of the anchor for months and quarters, its month for days and weeks.
export function pickerCursor(range, anchor) {
  const start = rangeStart(range, anchor);
  if (range === 'month' || range === 'quarter') return new Date(new Date(start).getFullYear(), 0, 1).getTime();
  return startOfMonth(start);
}

const byYear = (range) => range === 'month' || range === 'quarter';

export function stepCursor(range, cursor, dir) {
  return addMonths(cursor, (byYear(range) ? 12 : 1) * dir);
}

// "›" stops at the current year (months, quarters) or month (days, weeks).
export function canStepNext(range, cursor, now) {
  if (byYear(range)) return new Date(cursor).getFullYear() < new Date(now).getFullYear();
  return startOfMonth(cursor) < startOfMonth(now);
}

const recordsTip = (n, en) => (n ? ' · ' + (en ? countOf(n, 'record') : n + ' 条记录') : '');

// The month calendar of day and week ranges: weeks of 7 cells from the Monday
// on or before the 1st to the end of the month.
function calendar(state, range, anchor, cursor, now, en) {
  const first = startOfMonth(cursor);
  const next = addMonths(first, 1);
  const counts = recordCounts(state, startOfDay);
  const today = startOfDay(now);
  const thisWeek = startOfWeek(now);
  const selected = rangeStart(range, anchor);
  const weeks = [];
  for (let monday = startOfWeek(first); monday < next; monday = addDays(monday, 7)) {
    const cells = [];
    for (let i = 0; i < 7; i++) {
      const day = addDays(monday, i);
      const n = counts.get(day) || 0;
      cells.push({
        start: day,
        label: String(new Date(day).getDate()),
        tip: dayText(day, en) + recordsTip(n, en),
        muted: day < first || day >= next,
        today: day === today,
        selected: range === 'day' && day === selected,
        dot: n > 0,
        disabled: day > today || (range === 'week' && monday > thisWeek),
      });
    }
    weeks.push({ start: monday, selected: range === 'week' && monday === selected, cells });
  }
  const d = new Date(first);
  return {
    kind: 'calendar',
    title: en ? d.getFullYear() + ' ' + MONTHS_EN[d.getMonth()] : d.getFullYear() + '年' + (d.getMonth() + 1) + '月',
    head: en ? WEEK_HEAD_EN : WEEK_HEAD_ZH,
    weeks,
    hint: range === 'week'
      ? (en ? 'Click a day to select its week' : '点击某天选中所在周')
      : (en ? 'Days with a dot have records' : '有圆点的日期有记录'),
  };
}

const countMeta = (n, en) => (n ? (en ? String(n) : n + ' 条') : '—');

function months(state, anchor, cursor, now, en) {
  const counts = recordCounts(state, startOfMonth);
  const selected = startOfMonth(anchor);
  const current = startOfMonth(now);
  const year = new Date(cursor).getFullYear();
  const cells = Array.from({ length: 12 }, (_, m) => {
    const start = new Date(year, m, 1).getTime();
    const n = counts.get(start) || 0;
    return {
      start,
      label: en ? MONTHS_EN[m] : (m + 1) + '月',
      meta: countMeta(n, en),
      tip: monthDay(start, en) + recordsTip(n, en),
      selected: start === selected,
      disabled: start > current,
    };
  });
  return {
    kind: 'months', title: en ? String(year) : year + '年', cells,
    hint: en ? 'Numbers show records in each month' : '数字为该月记录条数',
  };
}

function quarters(state, anchor, cursor, now, en) {
  const counts = recordCounts(state, startOfQuarter);
  const selected = startOfQuarter(anchor);
  const current = startOfQuarter(now);
  const year = new Date(cursor).getFullYear();
  const cells = [0, 1, 2, 3].map((q) => {
    const start = new Date(year, q * 3, 1).getTime();
    const n = counts.get(start) || 0;
    const span = en ? MONTHS_EN[q * 3] + ' – ' + MONTHS_EN[q * 3 + 2] : (q * 3 + 1) + '–' + (q * 3 + 3) + '月';
    return {
      start,
      label: 'Q' + (q + 1),
      meta: span + ' · ' + countMeta(n, en),
      tip: 'Q' + (q + 1) + ' ' + year + ' · ' + span + recordsTip(n, en),
      selected: start === selected,
      disabled: start > current,
    };
  });
  return {
    kind: 'quarters', title: en ? String(year) : year + '年', cells,
    hint: en ? 'Numbers show records in each quarter' : '数字为该季度记录条数',
  };
}

// What the picker shows for the range, anchor and cursor, with its step buttons' state.
export function pickerModel(state, range, anchor, cursor, now, en) {
  const body = range === 'month' ? months(state, anchor, cursor, now, en)
    : range === 'quarter' ? quarters(state, anchor, cursor, now, en)
      : calendar(state, range, anchor, cursor, now, en);
  return { ...body, canNext: canStepNext(range, cursor, now) };
}
