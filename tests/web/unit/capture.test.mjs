import { test } from 'node:test';
import assert from 'node:assert/strict';
import { captureTarget, addTaskTo, clampSelection } from '../../../web/js/core/capture.js';
import { feedbackUrl, siteUrl, PRODUCT_ID } from '../../../web/js/core/links.js';

function state(extra = {}) {
  return {
    lists: {
      work: { key: 'work', name: '工作', tasks: [{ id: 't4', text: 'old' }], lastUsed: 1 },
      l1: { key: 'l1', name: 'x', tasks: [], lastUsed: 1 },
      l2: { key: 'l2', name: 'y', tasks: [], lastUsed: 1 },
    },
    listOrder: ['l2', 'l1', 'work'], defaultList: 'work', mainList: 'l1', useTick: 7,
    win: { listKey: 'l2' }, ...extra,
  };
}

test('capture target: the card list, the main list, the default list, the first list', () => {
  const cases = [
    [{}, undefined, 'l2'],
    [{}, 'work', 'work'],
    [{}, 'gone', 'l2'],
    [{ win: { listKey: 'gone' } }, undefined, 'l1'],
    [{ win: null, mainList: 'gone' }, undefined, 'work'],
    [{ win: null, mainList: 'gone', defaultList: 'gone' }, undefined, 'l2'],
    [{ lists: {}, listOrder: [] }, undefined, null],
  ];
  for (const [extra, preferred, want] of cases) assert.equal(captureTarget(state(extra), preferred), want, JSON.stringify(extra));
});

test('a captured task goes to the front of its list and stamps the list', () => {
  const s = state();
  const counters = { nextTask: 5 };
  const task = addTaskTo(s, 'work', '  new thing ', 1000, counters);
  assert.deepEqual(task, {
    id: 't5', text: 'new thing', done: false, anchor: false, prio: false, prioAt: null, createdAt: 1000,
    completedAt: null, archivedAt: null, deferredOn: null, carriedOn: null,
  });
  assert.equal(s.lists.work.tasks[0], task);
  assert.deepEqual([s.useTick, s.lists.work.lastUsed, counters.nextTask], [8, 8, 6]);
  assert.equal(addTaskTo(s, 'work', '   ', 1000, counters), null);
  assert.equal(addTaskTo(s, 'gone', 'x', 1000, counters), null);
  assert.equal(s.lists.work.tasks.length, 2);
});

test('a kept selection is clamped to the text', () => {
  assert.deepEqual(clampSelection(5, 2, 4), { start: 2, end: 4 });
  assert.deepEqual(clampSelection(3, 7, 9), { start: 3, end: 3 });
  assert.deepEqual(clampSelection(3, undefined, undefined), { start: 3, end: 3 });
  assert.deepEqual(clampSelection(6, 4, 1), { start: 4, end: 4 });
});

test('feedback and site addresses by interface language', () => {
  const en = new URL(feedbackUrl(true, 'Plintock Todo'));
  assert.equal(en.pathname, '/feedback.html');
  assert.equal(en.searchParams.get('productId'), PRODUCT_ID);
  assert.equal(en.searchParams.get('productName'), 'Plintock Todo');
  assert.equal(en.searchParams.get('lan'), 'en');
  assert.match(feedbackUrl(true, 'Plintock Todo'), /productName=Plintock%20Todo/);
  const zh = new URL(feedbackUrl(false, 'Tessary待办'));
  assert.equal(zh.searchParams.get('productName'), 'Tessary待办');
  assert.equal(zh.searchParams.has('lan'), false);
  assert.notEqual(zh.host, en.host);
  assert.notEqual(new URL(siteUrl(true)).host, new URL(siteUrl(false)).host);
  assert.match(PRODUCT_ID, /^[0-9a-f]{32}$/);
});
