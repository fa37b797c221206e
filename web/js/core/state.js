// The page's copy of the state document: its initial and first-start shapes,
// the restore that repairs a document from the other side, and the card record.
// Pure: nothing here touches the DOM; "now" and the language are passed in.

import { startOfDay } from './days.js';

export const DEFAULT_COLOR = '#FF7156';
export const DEFAULT_OPACITY = 94;
export const OPACITY_MIN = 30;
export const OPACITY_MAX = 100;

// Keys of the page's own interface: they travel in sent documents but mean
// nothing in storage, so a restore never takes them from a document.
export const INTERFACE_KEYS = Object.freeze([
  'capture', 'undo', 'highlight', 'reportFlash', 'pendingDelReport', 'exited',
  'dialogMode', 'dialogList', 'dialogWin', 'dialogName', 'dialogColor',
  'menuWin', 'menuList', 'auth', 'revFilterOpen',
]);

const DOCKS = new Set(['top', 'desktop', 'normal']);
const FONT_SIZES = new Set(['std', 'lg', 'xl']);
const COLOR_RE = /^#[0-9a-fA-F]{6}$/;

export function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

export function signedOutAuth() {
  return { state: 'guest', userId: '', nickname: '', error: null };
}

export function interfaceDefaults() {
  return {
    capture: null, undo: null, highlight: null, reportFlash: null, pendingDelReport: null,
    exited: false, dialogMode: null, dialogList: null, dialogWin: null, dialogName: '',
    dialogColor: null, menuWin: null, menuList: null, auth: signedOutAuth(), revFilterOpen: false,
  };
}

export function defaultListName(en) { return en ? 'List' : '清单'; }

export function workList(en) {
  return { key: 'work', name: en ? 'Work' : '工作', color: DEFAULT_COLOR, lastUsed: 1, tasks: [] };
}

// The page's values before any document arrived.
export function initialState(now) {
  return {
    lists: {}, listOrder: [], useTick: 3, defaultList: 'work', mainList: 'work', win: null,
    pos: {}, mainPos: null, doneOpen: {}, carryEnabled: false, opacityDefault: DEFAULT_OPACITY,
    prioTipSeen: false, welcomeDone: false, autoStart: true, trayIcon: true,
    view: 'review', range: 'day', rangeAnchor: startOfDay(now), page: 1,
    reports: [], reportView: null, reportCat: 'all', revStatus: 'all', revPrio: 'all',
    ...interfaceDefaults(),
  };
}

// No usable document: one empty "work" list and the card record still to make.
export function firstStartState(now, en) {
  return {
    ...initialState(now),
    lists: { work: workList(en) }, listOrder: ['work'], useTick: 1,
    defaultList: 'work', mainList: 'work', view: 'review', range: 'day',
    rangeAnchor: startOfDay(now), page: 1, reports: [], reportView: null,
    reportCat: 'all', revStatus: 'all', revPrio: 'all', win: null, pos: {},
    welcomeDone: false, doneOpen: {}, prioTipSeen: false, mainPos: null,
  };
}

// Percent 30..100; a number in (0, 1] is a fraction. Anything that is not a
// finite number gives the fallback.
export function clampOpacity(v, fallback = DEFAULT_OPACITY) {
  let n = typeof v === 'number' && Number.isFinite(v) ? v : null;
  if (n === null) {
    n = typeof fallback === 'number' && Number.isFinite(fallback) ? fallback : DEFAULT_OPACITY;
  } else if (n > 0 && n <= 1) {
    n *= 100;
  }
  return Math.min(OPACITY_MAX, Math.max(OPACITY_MIN, Math.round(n)));
}

export function dockFrom(mode) {
  return mode === 'desktop' || mode === 'normal' ? mode : 'top';
}

// A document the page can use: an object whose lists hold at least one key.
export function isUsableDocument(obj) {
  return isPlainObject(obj) && isPlainObject(obj.lists) && Object.keys(obj.lists).length > 0;
}

// Receiver input: a JSON text or an already parsed object; anything else,
// a blank text or invalid JSON gives null. A parsed object is copied, so the
// page never shares structure with its caller.
export function parseIncoming(input) {
  if (typeof input === 'string') {
    if (!input.trim()) return null;
    try {
      const v = JSON.parse(input);
      return isPlainObject(v) ? v : null;
    } catch {
      return null;
    }
  }
  if (isPlainObject(input)) {
    try { return JSON.parse(JSON.stringify(input)); } catch { return null; }
  }
  return null;
}

function largestNumber(values, prefix) {
  const re = new RegExp('^' + prefix + '(\\d+)$');
  let max = 0;
  for (const v of values) {
    const m = typeof v === 'string' ? re.exec(v) : null;
    if (m) max = Math.max(max, Number(m[1]));
  }
  return max;
}

export function taskIds(state) {
  const ids = [];
  for (const list of Object.values(state.lists || {})) {
    for (const t of list.tasks || []) ids.push(t && t.id);
  }
  return ids;
}

// Id counters, recomputed from the document on every restore.
export function countersFor(state) {
  return {
    nextTask: largestNumber(taskIds(state), 't') + 1,
    nextList: largestNumber(Object.keys(state.lists || {}), 'l') + 1,
  };
}

export function orderedKeys(state) {
  const lists = isPlainObject(state.lists) ? state.lists : {};
  return (Array.isArray(state.listOrder) ? state.listOrder : []).filter((k) => Object.hasOwn(lists, k));
}

function repairLists(state, en) {
  const lists = isPlainObject(state.lists) ? state.lists : {};
  const out = {};
  for (const [key, list] of Object.entries(lists)) {
    if (!isPlainObject(list)) continue;
    list.key = key;
    if (typeof list.name !== 'string' || !list.name.trim()) list.name = defaultListName(en);
    if (typeof list.color !== 'string' || !COLOR_RE.test(list.color)) list.color = DEFAULT_COLOR;
    if (typeof list.lastUsed !== 'number' || !Number.isFinite(list.lastUsed)) list.lastUsed = 1;
    // Every page view reads task fields, so entries that are not objects go.
    list.tasks = Array.isArray(list.tasks) ? list.tasks.filter(isPlainObject) : [];
    out[key] = list;
  }
  state.lists = out;
}

function repairListOrder(state, en) {
  const seen = new Set();
  const order = [];
  for (const k of Array.isArray(state.listOrder) ? state.listOrder : []) {
    if (typeof k === 'string' && Object.hasOwn(state.lists, k) && !seen.has(k)) {
      seen.add(k);
      order.push(k);
    }
  }
  for (const k of Object.keys(state.lists)) {
    if (!seen.has(k)) order.push(k);
  }
  if (order.length === 0) {
    state.lists = { work: workList(en) };
    order.push('work');
  }
  state.listOrder = order;
}

function repairWin(win, state) {
  if (!Object.hasOwn(state.lists, win.listKey)) win.listKey = state.defaultList;
  if (!DOCKS.has(win.dock)) win.dock = win.pinned === false ? 'normal' : 'top';
  delete win.pinned;
  win.opacity = win.opacity === undefined || win.opacity === null || win.opacity === ''
    ? clampOpacity(state.opacityDefault)
    : clampOpacity(win.opacity, state.opacityDefault);
  if (!FONT_SIZES.has(win.fontSize)) win.fontSize = 'std';
}

// Restores the page state from a parsed document. `current` is the page's
// present state (keys the document lacks keep their value); the result is a
// new object with its id counters.
export function restoreState(current, obj, { en = false } = {}) {
  const state = { ...current };
  for (const [k, v] of Object.entries(obj)) {
    if (!INTERFACE_KEYS.includes(k)) state[k] = v;
  }
  delete state.hotkey;
  if (typeof state.carryEnabled !== 'boolean') state.carryEnabled = false;
  if (state.view === 'plan') state.view = 'review';
  Object.assign(state, interfaceDefaults());

  repairLists(state, en);
  repairListOrder(state, en);
  if (!Object.hasOwn(state.lists, state.defaultList)) state.defaultList = state.listOrder[0];
  if (!Object.hasOwn(state.lists, state.mainList)) state.mainList = state.defaultList;

  if (!Array.isArray(state.reports)) state.reports = [];
  if (!isPlainObject(state.pos)) state.pos = {};
  if (state.reportCat !== 'all' && !Object.hasOwn(state.lists, state.reportCat)) state.reportCat = 'all';
  if (state.revStatus !== 'pending' && state.revStatus !== 'done') state.revStatus = 'all';
  if (state.revPrio !== 'prio' && state.revPrio !== 'normal') state.revPrio = 'all';

  if (isPlainObject(state.win)) repairWin(state.win, state);
  else state.win = null;
  state.prioTipSeen = obj.prioTipSeen === true;

  return { state, counters: countersFor(state) };
}

// The page's record of the one floating card, placed near the top right of
// the given viewport.
export const CARD_WIDTH = 340;
export function createWinRecord(state, viewport = { width: 1280, height: 720 }) {
  const listKey = Object.hasOwn(state.lists, state.mainList) ? state.mainList
    : Object.hasOwn(state.lists, state.defaultList) ? state.defaultList : orderedKeys(state)[0];
  return {
    id: 'w1', listKey, mode: 'expanded', dock: 'top', capsule: true,
    opacity: clampOpacity(state.opacityDefault), fontSize: 'std', edge: 'right',
    x: Math.max(12, Math.round((viewport.width || 0) - CARD_WIDTH - 24)), y: 24,
  };
}

// Stamps a list as just used.
export function touchList(state, key) {
  const list = state.lists[key];
  if (!list) return;
  const tick = (typeof state.useTick === 'number' && Number.isFinite(state.useTick) ? state.useTick : 0) + 1;
  state.useTick = tick;
  list.lastUsed = tick;
}

// Serialises the whole page state; null when it cannot be serialised.
export function serialise(state) {
  try { return JSON.stringify(state); } catch { return null; }
}
