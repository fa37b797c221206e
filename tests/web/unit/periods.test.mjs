import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inZones, local } from '../support/zones.mjs';
import { rangeEnd, shiftRange } from '../../../web/js/core/days.js';
import { periodLabel, dayText, timeText } from '../../../web/js/core/periodtext.js';
import { reviewFilters, filterText, periodTasks } from '../../../web/js/core/filters.js';
import { completeTask } from '../../../web/js/core/taskops.js';


test('period ends and steps stay on midnights across daylight saving', () => {
  inZones((zone) => {
    // The last Sunday of March and the first Sunday of November change the clocks in two of the zones.
    assert.equal(rangeEnd('day', local(2025, 2, 30)), local(2025, 2, 31), zone);
    assert.equal(rangeEnd('week', local(2025, 2, 24)), local(2025, 2, 31), zone);
    assert.equal(rangeEnd('week', local(2025, 9, 27)), local(2025, 10, 3), zone);
    assert.equal(rangeEnd('month', local(2025, 1, 1)), local(2025, 2, 1), zone);
    assert.equal(rangeEnd('quarter', local(2025, 9, 1)), local(2026, 0, 1), zone);
    assert.equal(rangeEnd('nonsense', local(2025, 9, 1)), local(2025, 9, 2), zone);
    assert.equal(shiftRange('day', local(2025, 2, 31), -1), local(2025, 2, 30), zone);
    assert.equal(shiftRange('week', local(2025, 10, 3), -1), local(2025, 9, 27), zone);
    assert.equal(shiftRange('month', local(2025, 2, 1), -1), local(2025, 1, 1), zone + ' from March to February');
    assert.equal(shiftRange('quarter', local(2025, 0, 1), -1), local(2024, 9, 1), zone);
  });
});

test('period labels in both languages', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15, 0);
    const rows = [
      ['day', local(2025, 10, 19, 8), false, '今天 · 11月19日'],
      ['day', local(2025, 10, 19, 8), true, 'Today · Nov 19'],
      ['day', local(2025, 10, 18, 8), true, 'Nov 18 · Tue'],
      ['day', local(2025, 10, 16, 8), false, '11月16日 · 周日'],
      ['week', local(2025, 10, 19), true, 'Nov 17 – Nov 23'],
      ['week', local(2025, 11, 31), false, '12月29日 – 1月4日'],
      ['month', local(2025, 1, 14), true, 'Feb 2025'],
      ['month', local(2025, 1, 14), false, '2025年2月'],
      ['quarter', local(2025, 10, 15), true, 'Q4 2025 (Oct – Dec)'],
      ['quarter', local(2025, 10, 15), false, '2025 Q4（10月 – 12月）'],
    ];
    for (const [range, ts, en, want] of rows) assert.equal(periodLabel(range, ts, now, en), want, zone + ' ' + want);
    assert.equal(dayText(local(2025, 0, 5), false), '1月5日 · 周日');
    assert.equal(timeText(local(2025, 0, 5, 7, 3)), '07:03');
  });
});

test('filters read from the document and their text', () => {
  const state = { lists: { work: { tasks: [] } }, reportCat: 'gone', revStatus: 'done', revPrio: 'odd' };
  assert.deepEqual(reviewFilters(state), { cat: 'all', status: 'done', prio: 'all' });
  assert.deepEqual(reviewFilters({ ...state, reportCat: 'work' }).cat, 'work');
  assert.equal(filterText({ status: 'pending', prio: 'prio' }, true), 'Not done · Priority');
  assert.equal(filterText({ status: 'done', prio: 'normal' }, false), '已完成 · 普通');
  assert.equal(filterText({ status: 'all', prio: 'all' }, true), '');
});

test('a period holds what was done and what was created in it', () => {
  const day = local(2025, 4, 7);
  const h = 3600000;
  const task = (id, createdAt, completedAt) => ({ id, createdAt, completedAt, done: completedAt !== null });
  const state = {
    listOrder: ['a', 'b', 'gone'],
    lists: {
      a: { tasks: [task('t1', day - 24 * h, day + h), task('t2', day + 2 * h, null), task('t3', day + 3 * h, day + 4 * h)] },
      b: { tasks: [task('t4', day - 48 * h, day - 24 * h), { ...task('t5', day + h, day + 2 * h), done: false }] },
    },
  };
  const ids = (rows) => rows.map((r) => r.key + ':' + r.task.id);
  const all = periodTasks(state, day, day + 24 * h, 'all');
  assert.deepEqual(ids(all.done), ['a:t1', 'a:t3'], 'created yesterday and done today counts as done today; reopened is not done');
  assert.deepEqual(ids(all.created), ['a:t2', 'a:t3', 'b:t5']);
  assert.deepEqual(ids(periodTasks(state, day, day + 24 * h, 'b').created), ['b:t5']);
  assert.deepEqual(periodTasks(state, day, day + 24 * h, 'gone'), { done: [], created: [] });
});

test('completing from the page', () => {
  const t = { id: 't1', done: false, prio: true, prioAt: 5, completedAt: null, archivedAt: 9, remindAt: 7 };
  const state = { lists: { a: { tasks: [t] } } };
  assert.equal(completeTask(state, 'a', 't1', 100), true);
  assert.deepEqual(t, { id: 't1', done: true, prio: false, prioAt: null, completedAt: 100, archivedAt: null, remindAt: 7 });
  assert.equal(completeTask(state, 'a', 't1', 200), false, 'already done');
  assert.equal(t.completedAt, 100);
  assert.equal(completeTask(state, 'a', 'nope', 200), false);
  assert.equal(completeTask(state, 'x', 't1', 200), false);
});
