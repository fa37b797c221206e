import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  initialState, firstStartState, restoreState, isUsableDocument, parseIncoming, clampOpacity,
  createWinRecord, countersFor, INTERFACE_KEYS, touchList,
} from '../../../web/js/core/state.js';
import { startOfDay } from '../../../web/js/core/days.js';

const NOW = new Date(2025, 2, 12, 15, 30).getTime();

function doc(extra = {}) {
  return {
    lists: { work: { key: 'work', name: '工作', color: '#FF7156', lastUsed: 1, tasks: [] } },
    listOrder: ['work'], defaultList: 'work', mainList: 'work', ...extra,
  };
}

function restore(obj, en = false, current = initialState(NOW)) {
  return restoreState(current, obj, { en }).state;
}

test('first-start state: one empty work list, review of today, no card yet', () => {
  const s = firstStartState(NOW, true);
  assert.deepEqual(s.lists, { work: { key: 'work', name: 'Work', color: '#FF7156', lastUsed: 1, tasks: [] } });
  assert.deepEqual(s.listOrder, ['work']);
  assert.equal(s.useTick, 1);
  assert.equal(s.rangeAnchor, startOfDay(NOW));
  assert.equal(s.win, null);
  assert.deepEqual([s.carryEnabled, s.autoStart, s.trayIcon, s.opacityDefault, s.welcomeDone], [false, true, true, 94, false]);
  assert.equal(firstStartState(NOW, false).lists.work.name, '工作');
});

test('a document is usable only with a non-empty lists object', () => {
  assert.equal(isUsableDocument(doc()), true);
  for (const bad of [null, [], {}, { lists: {} }, { lists: [] }, { lists: 'x' }, 'text']) {
    assert.equal(isUsableDocument(bad), false, JSON.stringify(bad));
  }
});

test('incoming documents: text or object; blank, invalid and non-object input give null', () => {
  assert.deepEqual(parseIncoming('{"a":1}'), { a: 1 });
  const original = { a: { b: 1 } };
  const copy = parseIncoming(original);
  assert.deepEqual(copy, original);
  assert.notEqual(copy.a, original.a, 'a parsed object is copied');
  for (const bad of ['', '   ', '{', '[1]', '"text"', '3', 5, null, undefined, [1]]) {
    assert.equal(parseIncoming(bad), null, String(bad));
  }
});

test('opacity: fractions, rounding, limits, and a fallback for non-numbers', () => {
  const cases = [[0.5, 50], [1, 100], [5, 30], [140, 100], [96.5, 97], [30.4, 30], [80, 80],
    ['80', 94], [null, 94], [NaN, 94], [0, 30], [-3, 30]];
  for (const [v, want] of cases) assert.equal(clampOpacity(v), want, String(v));
  assert.equal(clampOpacity(undefined, 60), 60);
});

test('restore repairs the card record', () => {
  const cases = [
    [{ pinned: false }, { dock: 'normal' }],
    [{}, { dock: 'top' }],
    [{ pinned: true, dock: 'desktop' }, { dock: 'desktop' }],
    [{ dock: 'sideways', pinned: false }, { dock: 'normal' }],
    [{ opacity: 0.5 }, { opacity: 50 }],
    [{ opacity: 5 }, { opacity: 30 }],
    [{ opacity: 140 }, { opacity: 100 }],
    [{ opacity: '' }, { opacity: 94 }],
    [{ opacity: null }, { opacity: 94 }],
    [{ fontSize: 'huge' }, { fontSize: 'std' }],
    [{ fontSize: 'xl' }, { fontSize: 'xl' }],
    [{ listKey: 'gone' }, { listKey: 'work' }],
  ];
  for (const [win, want] of cases) {
    const s = restore(doc({ win: { id: 'w1', listKey: 'work', ...win } }));
    for (const [k, v] of Object.entries(want)) assert.equal(s.win[k], v, JSON.stringify(win) + ' ' + k);
    assert.equal('pinned' in s.win, false, 'pinned is always dropped');
  }
  assert.equal(restore(doc({ win: { opacity: null }, opacityDefault: 70 })).win.opacity, 70);
  assert.equal(restore(doc({ win: 'broken' })).win, null, 'a card record that is not an object is made again');
});

test('restore repairs lists, their order and the keys that name lists', () => {
  const s = restore({
    lists: {
      work: { name: '', color: 'red', lastUsed: 'x', tasks: [null, { id: 't2', text: 'a' }, 7] },
      l7: { key: 'wrong', name: 'Seven', color: '#7C9BE8', lastUsed: 4, tasks: 'none' },
      life: 'not a list',
      meet: { name: 'Meet' },
    },
    listOrder: ['l7', 'ghost', 'l7', 5],
    defaultList: 'ghost', mainList: 'gone', reportCat: 'ghost', revStatus: 'odd', revPrio: 'prio',
    reports: {}, pos: [], view: 'plan', carryEnabled: 'yes', hotkey: 'F1', prioTipSeen: 'true',
  }, true);
  assert.deepEqual(Object.keys(s.lists), ['work', 'l7', 'meet']);
  assert.deepEqual(s.lists.work, { key: 'work', name: 'List', color: '#FF7156', lastUsed: 1, tasks: [{ id: 't2', text: 'a' }] });
  assert.equal(s.lists.l7.key, 'l7');
  assert.deepEqual(s.lists.l7.tasks, []);
  assert.deepEqual(s.listOrder, ['l7', 'work', 'meet']);
  assert.equal(s.defaultList, 'l7');
  assert.equal(s.mainList, 'l7');
  assert.equal(s.reportCat, 'all');
  assert.deepEqual([s.revStatus, s.revPrio], ['all', 'prio']);
  assert.deepEqual(s.reports, []);
  assert.deepEqual(s.pos, {});
  assert.equal(s.view, 'review');
  assert.equal(s.carryEnabled, false);
  assert.equal('hotkey' in s, false);
  assert.equal(s.prioTipSeen, false);
});

test('restore keeps a report filter that names a list, and unknown keys untouched', () => {
  const s = restore(doc({ reportCat: 'work', steps: { t1: [{ id: 's1' }] }, _native: { overlay: { x: 4 } }, extra: [1] }));
  assert.equal(s.reportCat, 'work');
  assert.deepEqual(s.steps, { t1: [{ id: 's1' }] });
  assert.deepEqual(s._native, { overlay: { x: 4 } });
  assert.deepEqual(s.extra, [1]);
});

test('interface-only keys are never taken from a document and are reset', () => {
  const current = initialState(NOW);
  current.exited = true;
  current.auth = { state: 'pending', userId: 'u1' };
  const incoming = doc();
  for (const k of INTERFACE_KEYS) incoming[k] = 'from document';
  const s = restore(incoming, false, current);
  assert.equal(s.exited, false);
  assert.deepEqual(s.auth, { state: 'guest', userId: '', nickname: '', error: null });
  assert.equal(s.capture, null);
  assert.equal(s.dialogName, '');
});

test('keys missing from the document keep the page value', () => {
  const current = initialState(NOW);
  current.trayIcon = false;
  const s = restore(doc(), false, current);
  assert.equal(s.trayIcon, false);
  assert.equal(restore(doc({ trayIcon: true }), false, current).trayIcon, true);
});

test('a document whose lists are all broken still ends with the work list', () => {
  const s = restore({ lists: { a: 1, b: null }, listOrder: ['a'] }, false);
  assert.deepEqual(Object.keys(s.lists), ['work']);
  assert.deepEqual(s.listOrder, ['work']);
  assert.equal(s.defaultList, 'work');
});

test('id counters: only "t" or "l" followed by digits count', () => {
  const s = restore({
    lists: {
      life: { tasks: [{ id: 't9' }, { id: 'tx12' }, { id: 't3a' }] },
      l7: { tasks: [{ id: 't41' }] },
      l3: { tasks: [] },
      lx9: { tasks: [] },
    },
  });
  assert.deepEqual(countersFor(s), { nextTask: 42, nextList: 8 });
  assert.deepEqual(countersFor(restore(doc())), { nextTask: 1, nextList: 1 });
});

test('the card record starts expanded on the main list near the top right', () => {
  const s = restore(doc({ mainList: 'work', opacityDefault: 80 }));
  const w = createWinRecord(s, { width: 1000, height: 700 });
  assert.deepEqual(
    { id: w.id, listKey: w.listKey, mode: w.mode, dock: w.dock, capsule: w.capsule, opacity: w.opacity, fontSize: w.fontSize, edge: w.edge },
    { id: 'w1', listKey: 'work', mode: 'expanded', dock: 'top', capsule: true, opacity: 80, fontSize: 'std', edge: 'right' });
  assert.ok(w.x > 500 && w.y < 100);
});

test('touching a list advances the tick and stamps the list', () => {
  const s = restore(doc({ useTick: 5 }));
  touchList(s, 'work');
  assert.deepEqual([s.useTick, s.lists.work.lastUsed], [6, 6]);
  const t = restore(doc({ useTick: 'x' }));
  touchList(t, 'work');
  assert.equal(t.useTick, 1);
});
