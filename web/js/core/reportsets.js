// The tasks a report is made of: the spec of the review's period and the done,
// created and open sets under the review's filters, and the two counts the
// generate button and the stored record use. Pure.

import { rangeStart, rangeEnd } from './days.js';
import { reviewFilters, periodTasks, matchesPrio, isDone } from './filters.js';

const TYPES = new Set(['day', 'week', 'month', 'quarter']);

// { type, start, end } of the period the review shows.
export function reportSpec(state, now) {
  const type = TYPES.has(state.range) ? state.range : 'day';
  const anchor = typeof state.rangeAnchor === 'number' && Number.isFinite(state.rangeAnchor) ? state.rangeAnchor : now;
  const start = rangeStart(type, anchor);
  return { type, start, end: rangeEnd(type, start) };
}

// { done, created, open }, each of { task, key }. done: completed in the
// period up to now, by completion time; created: created in the period, with
// no status or priority applied; open: the created ones still open, newest
// first.
export function reportSets(state, spec, { cat, status, prio }, now) {
  const { done: doneAll, created } = periodTasks(state, spec.start, spec.end, cat);
  const doneUntil = Math.min(spec.end, now + 1);
  const done = status === 'pending' ? []
    : doneAll.filter(({ task }) => task.completedAt < doneUntil && matchesPrio(task, prio))
      .sort((a, b) => a.task.completedAt - b.task.completedAt);
  const open = status === 'done' ? []
    : created.filter(({ task }) => !isDone(task) && matchesPrio(task, prio))
      .sort((a, b) => b.task.createdAt - a.task.createdAt);
  return { done, created, open };
}

// { done, left } for the review's current period and filters.
export function reportCounts(state, now) {
  const sets = reportSets(state, reportSpec(state, now), reviewFilters(state), now);
  return { done: sets.done.length, left: sets.open.length };
}
