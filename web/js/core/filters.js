// The review's filters, shared with the reports so that a report says what
// the review shows: the list filter, status and priority, and the tasks of a
// period before status and priority are applied. Pure.

import { orderedKeys } from './state.js';

const STATUSES = new Set(['all', 'pending', 'done']);
const PRIOS = new Set(['all', 'prio', 'normal']);

// { cat, status, prio } from the document; a deleted list reads as "all".
export function reviewFilters(state) {
  const cat = typeof state.reportCat === 'string' && state.lists && state.lists[state.reportCat]
    ? state.reportCat : 'all';
  return {
    cat,
    status: STATUSES.has(state.revStatus) ? state.revStatus : 'all',
    prio: PRIOS.has(state.revPrio) ? state.revPrio : 'all',
  };
}

export function isDone(task) {
  return task.done === true;
}

export function matchesStatus(task, status) {
  if (status === 'pending') return !isDone(task);
  if (status === 'done') return isDone(task);
  return true;
}

export function matchesPrio(task, prio) {
  if (prio === 'prio') return task.prio === true;
  if (prio === 'normal') return task.prio !== true;
  return true;
}

// How many of status and priority are set.
export function activeFilterCount({ status, prio }) {
  return (status !== 'all' ? 1 : 0) + (prio !== 'all' ? 1 : 0);
}

// "Not done · Priority" / "未完成 · 优先"; "" with no filter set.
export function filterText({ status, prio }, en) {
  const parts = [];
  if (status === 'pending') parts.push(en ? 'Not done' : '未完成');
  else if (status === 'done') parts.push(en ? 'Done' : '已完成');
  if (prio === 'prio') parts.push(en ? 'Priority' : '优先');
  else if (prio === 'normal') parts.push(en ? 'Normal' : '普通');
  return parts.join(' · ');
}

// The tasks of [start, end) in the list filter (over all lists for "all"),
// each as { task, key }, in document order: done ones by completedAt, created
// ones by createdAt. Status and priority are not applied here.
export function periodTasks(state, start, end, cat) {
  const keys = cat === 'all' ? orderedKeys(state) : (state.lists[cat] ? [cat] : []);
  const done = [];
  const created = [];
  for (const key of keys) {
    for (const task of state.lists[key].tasks) {
      const c = task.completedAt;
      if (isDone(task) && typeof c === 'number' && c >= start && c < end) done.push({ task, key });
      const a = task.createdAt;
      if (typeof a === 'number' && a >= start && a < end) created.push({ task, key });
    }
  }
  return { done, created };
}
