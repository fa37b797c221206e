// The page's quick capture and task creation on the page copy. Pure.

import { orderedKeys, touchList } from './state.js';

// The card's list when it exists, else the main list, else the default list,
// else the first ordered list; null when there is no list at all.
export function captureTarget(state, preferred) {
  const has = (k) => typeof k === 'string' && Object.hasOwn(state.lists || {}, k);
  if (has(preferred)) return preferred;
  if (state.win && has(state.win.listKey)) return state.win.listKey;
  if (has(state.mainList)) return state.mainList;
  if (has(state.defaultList)) return state.defaultList;
  return orderedKeys(state)[0] || null;
}

export function newTask(id, text, now) {
  return {
    id, text, done: false, anchor: false, prio: false, prioAt: null, createdAt: now,
    completedAt: null, archivedAt: null, deferredOn: null, carriedOn: null,
  };
}

// Adds a task to the front of a list and stamps the list. Returns the task,
// or null for an empty text or a missing list.
export function addTaskTo(state, key, text, now, counters) {
  const clean = typeof text === 'string' ? text.trim() : '';
  const list = state.lists && state.lists[key];
  if (!clean || !list) return null;
  const task = newTask('t' + counters.nextTask, clean, now);
  counters.nextTask += 1;
  list.tasks.unshift(task);
  touchList(state, key);
  return task;
}

// A caret or selection kept within a text of the given length.
export function clampSelection(length, start, end) {
  const clamp = (n) => Math.max(0, Math.min(length, Number.isInteger(n) ? n : length));
  const s = clamp(start);
  return { start: s, end: Math.max(s, clamp(end)) };
}
