// What the frame shows for a state: titles, the Review badge, the navigation
// highlight. Pure.

import { startOfDay, addDays } from './days.js';
import { orderedKeys } from './state.js';
import { countOf } from './text.js';

export const VIEWS = Object.freeze(['review', 'lists', 'report']);

export function currentView(state) {
  return VIEWS.includes(state.view) ? state.view : 'review';
}

// The first-run card stands in for Review until it is dismissed or a view is chosen.
export function showsWelcome(state) {
  return state.welcomeDone !== true && currentView(state) === 'review';
}

export function doneToday(state, now) {
  const from = startOfDay(now);
  const to = addDays(from, 1);
  let n = 0;
  for (const key of orderedKeys(state)) {
    for (const t of state.lists[key].tasks) {
      if (t.done === true && typeof t.completedAt === 'number' && t.completedAt >= from && t.completedAt < to) n++;
    }
  }
  return n;
}

export function pendingCount(state) {
  let n = 0;
  for (const key of orderedKeys(state)) {
    for (const t of state.lists[key].tasks) if (t.done !== true) n++;
  }
  return n;
}

export function reviewBadge(state, now, en) {
  const n = doneToday(state, now);
  if (!n) return '';
  return en ? String(n) : n + ' 件';
}

export function navActive(button, state) {
  if (button.view !== currentView(state)) return false;
  return !button.range || button.range === state.range;
}

// Title and subtitle of the frame. A view may supply its own subtitle (the
// open report); otherwise these are the frame's.
export function titlesFor(state, { en }) {
  const t = (zh, english) => (en ? english : zh);
  if (showsWelcome(state)) return { title: t('回顾', 'Review'), sub: t('首次使用 · 欢迎', 'First run · Welcome') };
  switch (currentView(state)) {
    case 'lists': {
      const lists = orderedKeys(state).length;
      const pending = pendingCount(state);
      return {
        title: t('清单', 'Lists'),
        sub: en ? `${countOf(lists, 'list')} · ${pending} pending` : `${lists} 个清单 · ${pending} 件待办`,
      };
    }
    case 'report': {
      const n = Array.isArray(state.reports) ? state.reports.length : 0;
      return { title: t('报告', 'Reports'), sub: en ? `Archive · ${countOf(n, 'report')}` : `仅留档 · 共 ${n} 份` };
    }
    default:
      return { title: t('回顾', 'Review'), sub: '' };
  }
}

// Choosing a view from the sidebar or a view's range buttons.
export function chooseView(state, view, range, now, rangeStartOf) {
  const nextView = VIEWS.includes(view) ? view : 'review';
  const nextRange = range || state.range;
  const viewChanged = nextView !== state.view;
  const rangeChanged = nextRange !== state.range;
  state.view = nextView;
  state.range = nextRange;
  if (viewChanged || rangeChanged) state.page = 1;
  if (rangeChanged) state.rangeAnchor = rangeStartOf(nextRange, now);
  if (nextView === 'report') state.reportView = null;
  state.welcomeDone = true;
}
