// The rules of the user's lists as the page edits them: counts, the palette,
// new keys, names, order, and deleting a list with its tasks moved to the
// default list. Pure: edits change the state object they are given.

import { startOfDay } from './days.js';
import { orderedKeys, touchList, countersFor } from './state.js';

export const PALETTE = Object.freeze(['#FF7156', '#7C9BE8', '#EFB057', '#67BFA0', '#C99AE6', '#E58BA6']);
export const NAME_MAX = 20;

// Open tasks, and tasks done since the start of today.
export function listCounts(list, now) {
  const from = startOfDay(now);
  let pending = 0;
  let doneToday = 0;
  for (const task of list.tasks) {
    if (task.done !== true) pending++;
    else if (typeof task.completedAt === 'number' && task.completedAt >= from) doneToday++;
  }
  return { pending, doneToday };
}

// The first palette colour no list uses; the first one when all are used.
export function nextColor(state) {
  const used = new Set(Object.values(state.lists).map((list) => String(list.color).toUpperCase()));
  return PALETTE.find((c) => !used.has(c)) || PALETTE[0];
}

// "l" and one more than the largest number of any "l" + digits key, read
// from the document every time, so it follows whatever was loaded last.
export function nextListKey(state) {
  return 'l' + countersFor(state).nextList;
}

// The name of a list, or null when there is none.
export function listName(state, key) {
  return Object.hasOwn(state.lists, key) ? state.lists[key].name : null;
}

// A typed name checked for a list (`key`, or none for a new list):
// { name } trimmed, or { error: "empty" | "duplicate" }. A list keeps its own name.
export function checkName(state, typed, key = null) {
  const name = String(typed ?? '').trim();
  if (!name) return { error: 'empty' };
  for (const [other, list] of Object.entries(state.lists)) {
    if (other !== key && list.name === name) return { error: 'duplicate' };
  }
  return { name };
}

// Adds a list at the end of the order, just used; returns its key.
export function createList(state, name, color) {
  const key = nextListKey(state);
  state.lists[key] = { key, name, color, lastUsed: 0, tasks: [] };
  touchList(state, key);
  state.listOrder = [...orderedKeys(state).filter((k) => k !== key), key];
  return key;
}

// The order with `key` moved one place up (-1) or down (+1); null when it
// would leave the ends or the key is not in the order.
export function movedBy(order, key, delta) {
  const from = order.indexOf(key);
  const to = from + delta;
  if (from < 0 || to < 0 || to >= order.length) return null;
  const out = order.slice();
  out.splice(from, 1);
  out.splice(to, 0, key);
  return out;
}

// The order with `from` taken out and put before or after `to`; null when
// either is not in the order or they are the same key.
export function reorderedTo(order, from, to, after) {
  if (from === to || !order.includes(from) || !order.includes(to)) return null;
  const out = order.filter((k) => k !== from);
  out.splice(out.indexOf(to) + (after ? 1 : 0), 0, from);
  return out;
}

// Whether the list can go: it exists and is not the default list.
export function canDelete(state, key) {
  return Object.hasOwn(state.lists, key) && key !== state.defaultList;
}

// Deletes the list; its tasks go, in their order, in front of the default
// list's tasks. What pointed at it points at the default list (the report
// filter at all lists). Returns the number of tasks moved, or null when the
// list cannot be deleted.
export function deleteList(state, key) {
  if (!canDelete(state, key) || !Object.hasOwn(state.lists, state.defaultList)) return null;
  const target = state.lists[state.defaultList];
  const moved = state.lists[key].tasks;
  target.tasks = [...moved, ...target.tasks];
  touchList(state, state.defaultList);
  delete state.lists[key];
  state.listOrder = orderedKeys(state);
  if (state.mainList === key) state.mainList = state.defaultList;
  if (state.win && state.win.listKey === key) state.win.listKey = state.defaultList;
  if (state.reportCat === key) state.reportCat = 'all';
  return moved.length;
}
