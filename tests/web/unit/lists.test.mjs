import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PALETTE, listCounts, nextColor, nextListKey, checkName, createList, movedBy, reorderedTo, deleteList,
} from '../../../web/js/core/lists.js';
import { startOfDay } from '../../../web/js/core/days.js';

const NOW = new Date(2025, 4, 14, 16, 20).getTime();

function list(key, name, color = '#FF7156', tasks = []) {
  return { key, name, color, lastUsed: 1, tasks };
}

// work (default) with two tasks, l3 with two, l10 empty.
function sample(extra = {}) {
  return {
    lists: {
      work: list('work', '工作', '#FF7156', [{ id: 't1', text: 'w1' }, { id: 't2', text: 'w2' }]),
      l3: list('l3', '学习', '#7C9BE8', [{ id: 't3', text: 'a' }, { id: 't4', text: 'b', done: true }]),
      l10: list('l10', '家', '#EFB057'),
    },
    listOrder: ['work', 'l3', 'l10'], defaultList: 'work', mainList: 'work', useTick: 5,
    reportCat: 'all', win: { id: 'w1', listKey: 'work', mode: 'expanded' },
    ...extra,
  };
}

test('counts: open tasks, and tasks done since the start of today', () => {
  const day0 = startOfDay(NOW);
  const l = list('x', 'x', '#FF7156', [
    { done: false }, { done: true, completedAt: day0 }, { done: true, completedAt: day0 - 1 },
    { done: true }, { done: true, completedAt: NOW }, {},
  ]);
  assert.deepEqual(listCounts(l, NOW), { pending: 2, doneToday: 2 });
});

test('new keys: one more than the largest "l" + digits key', () => {
  const cases = [
    ['only work', ['work'], 'l1'],
    ['l3 and l10', ['work', 'l3', 'l10'], 'l11'],
    ['keys that only look alike', ['work', 'l2x', 'list9', 'L7', 'l'], 'l1'],
    ['a gap', ['l1', 'l5'], 'l6'],
    ['leading zeros', ['l007'], 'l8'],
  ];
  for (const [name, keys, expected] of cases) {
    const lists = Object.fromEntries(keys.map((k) => [k, list(k, k)]));
    assert.equal(nextListKey({ lists }), expected, name);
  }
});

test('palette: the first colour no list uses, the first one when all are used', () => {
  const withColors = (colors) => ({ lists: Object.fromEntries(colors.map((c, i) => ['k' + i, list('k' + i, 'n' + i, c)])) });
  const cases = [
    ['no lists', [], '#FF7156'],
    ['the first in use', ['#FF7156'], '#7C9BE8'],
    ['a gap in the middle', ['#FF7156', '#7C9BE8', '#67BFA0'], '#EFB057'],
    ['written in lower case', ['#ff7156', '#7c9be8'], '#EFB057'],
    ['all six in use', PALETTE, '#FF7156'],
    ['colours outside the palette', ['#123456'], '#FF7156'],
  ];
  for (const [name, colors, expected] of cases) assert.equal(nextColor(withColors(colors)), expected, name);
});

test('names: trimmed; empty and another list\'s name refused; a list keeps its own name', () => {
  const s = sample();
  const cases = [
    ['plain', '会议', null, { name: '会议' }],
    ['surrounding spaces', '  会议 ', null, { name: '会议' }],
    ['empty', '', null, { error: 'empty' }],
    ['only spaces', '   ', null, { error: 'empty' }],
    ['another list\'s name', '学习', null, { error: 'duplicate' }],
    ['another list\'s name with spaces', ' 学习 ', 'l10', { error: 'duplicate' }],
    ['its own name', '学习', 'l3', { name: '学习' }],
    ['only the same text is the same name', '学习 2', null, { name: '学习 2' }],
  ];
  for (const [name, typed, key, expected] of cases) assert.deepEqual(checkName(s, typed, key), expected, name);
});

test('a new list goes at the end with the next key, just used, and no tasks', () => {
  const s = sample({ listOrder: ['work', 'gone', 'l3', 'l10'] });
  const key = createList(s, '会议', '#67BFA0');
  assert.equal(key, 'l11');
  assert.deepEqual(s.lists.l11, { key: 'l11', name: '会议', color: '#67BFA0', lastUsed: 6, tasks: [] });
  assert.equal(s.useTick, 6);
  assert.deepEqual(s.listOrder, ['work', 'l3', 'l10', 'l11'], 'keys without a list are dropped');
});

test('moving one place up or down, never past the ends', () => {
  const order = ['a', 'b', 'c'];
  const cases = [
    ['up', 'b', -1, ['b', 'a', 'c']],
    ['down', 'b', 1, ['a', 'c', 'b']],
    ['the first up', 'a', -1, null],
    ['the last down', 'c', 1, null],
    ['the first down', 'a', 1, ['b', 'a', 'c']],
    ['a key not in the order', 'x', 1, null],
  ];
  for (const [name, key, delta, expected] of cases) assert.deepEqual(movedBy(order, key, delta), expected, name);
  assert.deepEqual(order, ['a', 'b', 'c'], 'the given order is left alone');
});

test('reordering before or after a target', () => {
  const order = ['a', 'b', 'c', 'd'];
  const cases = [
    ['down, before', 'a', 'c', false, ['b', 'a', 'c', 'd']],
    ['down, after', 'a', 'c', true, ['b', 'c', 'a', 'd']],
    ['up, before', 'd', 'b', false, ['a', 'd', 'b', 'c']],
    ['up, after', 'd', 'b', true, ['a', 'b', 'd', 'c']],
    ['after the last row: the end', 'a', 'd', true, ['b', 'c', 'd', 'a']],
    ['before the first row: the start', 'c', 'a', false, ['c', 'a', 'b', 'd']],
    ['onto itself', 'b', 'b', true, null],
    ['an unknown target', 'b', 'x', false, null],
  ];
  for (const [name, from, to, after, expected] of cases) {
    assert.deepEqual(reorderedTo(order, from, to, after), expected, name);
  }
});

test('deleting moves the tasks in front of the default list\'s, in their order', () => {
  const s = sample();
  assert.equal(deleteList(s, 'l3'), 2);
  assert.deepEqual(s.lists.work.tasks.map((t) => t.id), ['t3', 't4', 't1', 't2']);
  assert.equal(Object.hasOwn(s.lists, 'l3'), false);
  assert.deepEqual(s.listOrder, ['work', 'l10']);
  assert.deepEqual([s.lists.work.lastUsed, s.useTick], [6, 6], 'the default list is stamped as used');
});

test('what pointed at a deleted list falls back; what pointed elsewhere stays', () => {
  const cases = [
    ['the picked list', { mainList: 'l3' }, { mainList: 'work', card: 'work', reportCat: 'all' }],
    ['the card\'s list', { win: { id: 'w1', listKey: 'l3' } }, { mainList: 'work', card: 'work', reportCat: 'all' }],
    ['the report filter', { reportCat: 'l3' }, { mainList: 'work', card: 'work', reportCat: 'all' }],
    ['other lists', { mainList: 'l10', reportCat: 'l10', win: { id: 'w1', listKey: 'l10' } },
      { mainList: 'l10', card: 'l10', reportCat: 'l10' }],
  ];
  for (const [name, extra, expected] of cases) {
    const s = sample(extra);
    deleteList(s, 'l3');
    assert.deepEqual({ mainList: s.mainList, card: s.win.listKey, reportCat: s.reportCat }, expected, name);
  }
  const noCard = sample({ win: null, mainList: 'l3' });
  assert.equal(deleteList(noCard, 'l3'), 2, 'without a card record');
});

test('the default list and unknown lists are not deleted', () => {
  for (const key of ['work', 'nope']) {
    const s = sample();
    const before = JSON.stringify(s);
    assert.equal(deleteList(s, key), null, key);
    assert.equal(JSON.stringify(s), before, key);
  }
});
