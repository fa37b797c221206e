import { test } from 'node:test';
import assert from 'node:assert/strict';
import { titlesFor, reviewBadge, navActive, chooseView, showsWelcome } from '../../../web/js/core/chrome.js';
import { rangeStart, startOfDay, startOfMonth } from '../../../web/js/core/days.js';
import { firstStartState } from '../../../web/js/core/state.js';

const NOW = new Date(2025, 4, 14, 16, 20).getTime();

function stateWith(extra = {}) {
  const s = firstStartState(NOW, false);
  s.lists.work.tasks = [
    { id: 't1', text: 'a', done: false },
    { id: 't2', text: 'b', done: true, completedAt: NOW - 3600000 },
    { id: 't3', text: 'c', done: true, completedAt: startOfDay(NOW) - 1 },
  ];
  s.lists.l1 = { key: 'l1', name: 'x', color: '#7C9BE8', lastUsed: 1, tasks: [{ id: 't4', done: false }] };
  s.listOrder.push('l1');
  return Object.assign(s, extra);
}

test('titles of the frame', () => {
  const cases = [
    [{}, false, '回顾', '首次使用 · 欢迎'],
    [{}, true, 'Review', 'First run · Welcome'],
    [{ welcomeDone: true }, false, '回顾', ''],
    [{ welcomeDone: true, view: 'odd' }, true, 'Review', ''],
    [{ view: 'lists' }, false, '清单', '2 个清单 · 2 件待办'],
    [{ view: 'lists' }, true, 'Lists', '2 lists · 2 pending'],
    [{ view: 'report', reports: [{}, {}, {}] }, false, '报告', '仅留档 · 共 3 份'],
    [{ view: 'report', reports: [] }, true, 'Reports', 'Archive · 0 reports'],
    [{ view: 'report', reports: [{}] }, true, 'Reports', 'Archive · 1 report'],
  ];
  for (const [extra, en, title, sub] of cases) {
    assert.deepEqual(titlesFor(stateWith(extra), { en }), { title, sub }, JSON.stringify(extra) + en);
  }
});

test('one list is counted in the singular', () => {
  const s = stateWith({ view: 'lists' });
  delete s.lists.l1;
  s.listOrder = s.listOrder.filter((key) => key !== 'l1');
  assert.deepEqual(titlesFor(s, { en: true }), { title: 'Lists', sub: '1 list · 1 pending' });
});

test('the first-run card stands in for Review only', () => {
  assert.equal(showsWelcome(stateWith()), true);
  assert.equal(showsWelcome(stateWith({ view: 'lists' })), false);
  assert.equal(showsWelcome(stateWith({ welcomeDone: true })), false);
});

test('the Review badge counts tasks completed today', () => {
  assert.equal(reviewBadge(stateWith(), NOW, false), '1 件');
  assert.equal(reviewBadge(stateWith(), NOW, true), '1');
  const tomorrow = NOW + 86400000;
  assert.equal(reviewBadge(stateWith(), tomorrow, false), '', 'after midnight nothing is done today yet');
});

test('navigation highlight: view, and range when the button names one', () => {
  const s = stateWith({ view: 'review', range: 'week' });
  assert.equal(navActive({ view: 'review' }, s), true);
  assert.equal(navActive({ view: 'review', range: 'week' }, s), true);
  assert.equal(navActive({ view: 'review', range: 'day' }, s), false);
  assert.equal(navActive({ view: 'lists' }, s), false);
  assert.equal(navActive({ view: 'review' }, stateWith({ view: 'plan' })), true, 'an unknown view is Review');
});

test('choosing a view', () => {
  const s = stateWith({ page: 4, reportView: 'r1', rangeAnchor: 5 });
  chooseView(s, 'review', null, NOW, rangeStart);
  assert.deepEqual([s.view, s.page, s.rangeAnchor, s.welcomeDone], ['review', 4, 5, true], 'same view and range keep the page');

  chooseView(s, 'review', 'month', NOW, rangeStart);
  assert.deepEqual([s.range, s.page, s.rangeAnchor], ['month', 1, startOfMonth(NOW)]);

  s.page = 3;
  chooseView(s, 'report', null, NOW, rangeStart);
  assert.deepEqual([s.view, s.page, s.reportView, s.range], ['report', 1, null, 'month']);
});
