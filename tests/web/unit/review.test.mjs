import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  reviewRows, groupRows, pageOf, headline, doneByList, emptyState, rangeNav, rowTime,
} from '../../../web/js/core/review.js';
// The report's counts must say what the review shows.
import { reportCounts } from '../../../web/js/core/reportsets.js';
import { inZones, local } from '../support/zones.mjs';

let nextId = 1;
function task(text, createdAt, completedAt = null, extra = {}) {
  return {
    id: 't' + nextId++, text, done: completedAt !== null, prio: false, prioAt: null,
    createdAt, completedAt, ...extra,
  };
}

// Two lists, "work" and "l1"; the review on range and anchor with the filters given.
function doc({ work = [], study = [], ...review } = {}) {
  return {
    lists: {
      work: { key: 'work', name: 'Work', color: '#FF7156', tasks: work },
      l1: { key: 'l1', name: 'Study', color: '#7C9BE8', tasks: study },
    },
    listOrder: ['work', 'l1'],
    range: 'day', reportCat: 'all', revStatus: 'all', revPrio: 'all', page: 1,
    ...review,
  };
}

const texts = (entries) => entries.map(({ task: t }) => t.text);

test('row sets: done by completion in the period, open by creation and still open', () => {
  inZones((zone) => {
    const now = local(2025, 2, 19, 18);
    const state = doc({
      range: 'day', rangeAnchor: local(2025, 2, 19, 8),
      work: [
        task('yesterday, done today', local(2025, 2, 18, 9), local(2025, 2, 19, 10)),
        task('today, done today', local(2025, 2, 19, 9), local(2025, 2, 19, 11)),
        task('today, open', local(2025, 2, 19, 7)),
        task('today, open later', local(2025, 2, 19, 12)),
        task('yesterday, open', local(2025, 2, 18, 7)),
      ],
    });
    const rows = reviewRows(state, now);
    assert.deepEqual(texts(rows.done), ['today, done today', 'yesterday, done today'], zone + ' newest first');
    assert.deepEqual(texts(rows.open), ['today, open later', 'today, open'], zone);

    state.rangeAnchor = local(2025, 2, 18, 12);
    const before = reviewRows(state, now);
    assert.deepEqual(texts(before.done), [], zone + ' completed today is not under yesterday');
    assert.deepEqual(texts(before.open), ['yesterday, open'], zone);
  });
});

test('open rows: priority ones first by when they were marked, then the rest by creation', () => {
  const state = doc({
    range: 'week', rangeAnchor: local(2025, 2, 19),
    work: [
      task('old', local(2025, 2, 17, 9)),
      task('prio marked first', local(2025, 2, 18, 9), null, { prio: true, prioAt: local(2025, 2, 18, 10) }),
      task('new', local(2025, 2, 19, 9)),
      task('prio marked last', local(2025, 2, 17, 8), null, { prio: true, prioAt: local(2025, 2, 19, 10) }),
    ],
  });
  assert.deepEqual(texts(reviewRows(state, local(2025, 2, 20)).open), ['prio marked last', 'prio marked first', 'new', 'old']);
});

test('filters in order period, list, status, priority; counts and report counts follow them', () => {
  const now = local(2025, 2, 19, 18);
  const work = [
    task('w done', local(2025, 2, 17, 9), local(2025, 2, 18, 9)),
    task('w open prio', local(2025, 2, 18, 9), null, { prio: true, prioAt: local(2025, 2, 18, 9) }),
    task('w open', local(2025, 2, 19, 9)),
    task('w last week', local(2025, 2, 10, 9)),
  ];
  const study = [task('s done', local(2025, 2, 19, 8), local(2025, 2, 19, 9))];
  const cases = [
    { name: 'no filter', f: {}, done: ['s done', 'w done'], open: ['w open prio', 'w open'], filtered: false },
    { name: 'list', f: { reportCat: 'work' }, done: ['w done'], open: ['w open prio', 'w open'], filtered: false },
    { name: 'deleted list reads as all', f: { reportCat: 'gone' }, done: ['s done', 'w done'], open: ['w open prio', 'w open'], filtered: false },
    { name: 'status done', f: { revStatus: 'done' }, done: ['s done', 'w done'], open: [], filtered: true },
    { name: 'status pending', f: { revStatus: 'pending' }, done: [], open: ['w open prio', 'w open'], filtered: true },
    { name: 'priority', f: { revPrio: 'prio' }, done: [], open: ['w open prio'], filtered: true },
    { name: 'normal in study', f: { revPrio: 'normal', reportCat: 'l1' }, done: ['s done'], open: [], filtered: true },
  ];
  for (const c of cases) {
    const state = doc({ range: 'week', rangeAnchor: local(2025, 2, 19), work, study, ...c.f });
    const rows = reviewRows(state, now);
    assert.deepEqual(texts(rows.done), c.done, c.name);
    assert.deepEqual(texts(rows.open), c.open, c.name);
    assert.deepEqual(headline(rows), { done: c.done.length, open: c.open.length, filtered: c.filtered }, c.name);
    assert.deepEqual(reportCounts(state, now), { done: c.done.length, left: c.open.length }, c.name);
  }
});

test('report counts leave out anything completed after now', () => {
  const now = local(2025, 2, 19, 12);
  const state = doc({
    range: 'day', rangeAnchor: now,
    work: [task('done', local(2025, 2, 19, 8), local(2025, 2, 19, 9)), task('later', local(2025, 2, 19, 8), local(2025, 2, 19, 15))],
  });
  assert.equal(reviewRows(state, now).done.length, 2);
  assert.deepEqual(reportCounts(state, now), { done: 1, left: 0 });
});

test('the completed-per-list line counts raw done per list in list order, whatever the status and priority', () => {
  const state = doc({
    range: 'day', rangeAnchor: local(2025, 2, 19), revStatus: 'pending', revPrio: 'prio',
    work: [task('a', local(2025, 2, 19, 8), local(2025, 2, 19, 9)), task('b', local(2025, 2, 19, 8), local(2025, 2, 19, 10))],
    study: [task('c', local(2025, 2, 19, 8), local(2025, 2, 19, 9))],
  });
  const now = local(2025, 2, 19, 18);
  state.listOrder = ['l1', 'work'];
  assert.equal(doneByList(state, reviewRows(state, now), true), 'Study 1 · Work 2');
  state.rangeAnchor = local(2025, 2, 18);
  assert.equal(doneByList(state, reviewRows(state, now), true), 'No completed records yet');
  assert.equal(doneByList(state, reviewRows(state, now), false), '暂无完成记录');
});

function namesOf(groups) {
  return groups.map((g) => [g.name, g.sub, g.rows.length]);
}

test('groups: a week by weekday, a month by weeks of seven days, a quarter by months', () => {
  inZones((zone) => {
    const now = local(2025, 11, 31);
    const week = doc({
      range: 'week', rangeAnchor: local(2025, 2, 26),   // 24-30 March: Europe moves its clocks on the 30th
      work: [task('tue', local(2025, 2, 25, 9), local(2025, 2, 25, 10)), task('sun late', local(2025, 2, 30, 23, 30))],
    });
    assert.deepEqual(namesOf(groupRows(reviewRows(week, now), true)), [
      ['Mon', 'Mar 24', 0], ['Tue', 'Mar 25', 1], ['Wed', 'Mar 26', 0], ['Thu', 'Mar 27', 0],
      ['Fri', 'Mar 28', 0], ['Sat', 'Mar 29', 0], ['Sun', 'Mar 30', 1],
    ], zone);

    const feb = doc({ range: 'month', rangeAnchor: local(2026, 1, 10) });
    assert.deepEqual(namesOf(groupRows(reviewRows(feb, now), false)).map((g) => g[0]), ['第一周', '第二周', '第三周', '第四周'], zone + ' 28 days');
    const oct = doc({
      range: 'month', rangeAnchor: local(2025, 9, 3),
      work: [task('29th', local(2025, 9, 29, 9)), task('31st', local(2025, 9, 31, 23, 50)), task('22nd', local(2025, 9, 22, 0, 10))],
    });
    assert.deepEqual(namesOf(groupRows(reviewRows(oct, now), true)), [
      ['Week 1', 'Oct 1 – Oct 7', 0], ['Week 2', 'Oct 8 – Oct 14', 0], ['Week 3', 'Oct 15 – Oct 21', 0],
      ['Week 4', 'Oct 22 – Oct 28', 1], ['Week 5', 'Oct 29 – Oct 31', 2],
    ], zone + ' 31 days');

    const q = doc({ range: 'quarter', rangeAnchor: local(2025, 10, 15), work: [task('nov', local(2025, 10, 30, 23))] });
    assert.deepEqual(namesOf(groupRows(reviewRows(q, now), false)), [
      ['第一个月', '10月', 0], ['第二个月', '11月', 1], ['第三个月', '12月', 0],
    ], zone);
  });
});

test('a group lists its done rows before its open ones', () => {
  const state = doc({
    range: 'week', rangeAnchor: local(2025, 2, 19),
    work: [task('open', local(2025, 2, 19, 18)), task('done', local(2025, 2, 19, 8), local(2025, 2, 19, 9))],
  });
  const wed = groupRows(reviewRows(state, local(2025, 2, 21)), true)[2];
  assert.deepEqual(wed.rows.map((r) => [r.task.text, r.done, r.at]), [['done', true, local(2025, 2, 19, 9)], ['open', false, local(2025, 2, 19, 18)]]);
});

// Groups with the given row counts.
const sized = (...counts) => counts.map((n, i) => ({ name: 'g' + i, sub: '', rows: Array.from({ length: n }, (_, k) => i * 100 + k) }));
const drawn = (p) => p.groups.map((g) => [g.name, g.rows.length, g.count, g.continued]);

test('pages of 20: clamped, groups touched drawn with empty ones between, continued headings repeated', () => {
  const cases = [
    { name: 'one page stops after the last group with rows', groups: sized(0, 3, 0, 0), page: 1,
      want: { page: 1, pages: 1, total: 3, groups: [['g0', 0, 0, false], ['g1', 3, 3, false]] } },
    { name: '45 rows, page 3 holds 5', groups: sized(45), page: 3,
      want: { page: 3, pages: 3, total: 45, groups: [['g0', 5, 45, true]] } },
    { name: 'a page past the end is the last', groups: sized(45), page: 9,
      want: { page: 3, pages: 3, total: 45, groups: [['g0', 5, 45, true]] } },
    { name: 'no page number is the first', groups: sized(45), page: undefined,
      want: { page: 1, pages: 3, total: 45, groups: [['g0', 20, 45, false]] } },
    { name: 'empty groups between, the continued one drawn again', groups: sized(15, 0, 0, 10, 0, 4), page: 1,
      want: { page: 1, pages: 2, total: 29, groups: [['g0', 15, 15, false], ['g1', 0, 0, false], ['g2', 0, 0, false], ['g3', 5, 10, false]] } },
    { name: 'second page from the continued group, no trailing empty group', groups: sized(15, 0, 0, 10, 0, 4, 0), page: 2,
      want: { page: 2, pages: 2, total: 29, groups: [['g3', 5, 10, true], ['g4', 0, 0, false], ['g5', 4, 4, false]] } },
    { name: 'an empty group on a page boundary opens the next page', groups: sized(20, 0, 1), page: 2,
      want: { page: 2, pages: 2, total: 21, groups: [['g1', 0, 0, false], ['g2', 1, 1, false]] } },
  ];
  for (const c of cases) {
    const p = pageOf(c.groups, c.page);
    assert.deepEqual({ page: p.page, pages: p.pages, total: p.total, groups: drawn(p) }, c.want, c.name);
  }
});

test('empty states, first that applies, in both languages', () => {
  const now = local(2025, 2, 19, 18);
  const doneEarlier = [task('a', local(2025, 2, 19, 8), null), task('b', local(2025, 2, 19, 9), null)];
  for (const t of doneEarlier) { t.done = true; t.completedAt = local(2025, 2, 25, 9); }
  const open = [task('o', local(2025, 2, 19, 8)), task('d', local(2025, 2, 19, 8), local(2025, 2, 19, 9))];
  const cases = [
    { name: 'nothing in a day', s: { range: 'day' }, zh: ['这一天还没有任何记录', '可以用左箭头看向前一天，或在悬浮窗里记下一件。'],
      en: ['No records for this day yet', 'Use the left arrow to view the previous day, or add a task in the floating window.'] },
    { name: 'nothing in a week', s: { range: 'week' }, zh: ['本周还没有任何记录', '记下第一件，就能看到本周的节奏。'],
      en: ['No records this week yet', 'Add your first task to see the week take shape.'] },
    { name: 'nothing in a quarter', s: { range: 'quarter' }, zh: ['这段时间还没有任何记录', '翻到别的月份或季度，或先记下一件。'],
      en: ['No records in this period yet', 'Switch to another month or quarter, or add a task first.'] },
    { name: 'nothing in a list', s: { range: 'day', reportCat: 'l1', work: open }, zh: ['「Study」在这段时间没有任何记录', '换个分类，或翻到其他时间范围看看。'],
      en: ['No records in “Study” for this period', 'Try another list, or switch to a different time range.'] },
    { name: 'all done elsewhere, a day', s: { range: 'day', work: doneEarlier },
      zh: ['这一天新增的 2 件都已完成', '完成时间不在这个范围内，翻到完成它的那段时间就能看到。'],
      en: ['All 2 tasks added this day are done', 'They were completed outside this period; open the period when they were finished to see them.'] },
    { name: 'all done elsewhere, a list', s: { range: 'week', reportCat: 'work', work: doneEarlier },
      zh: ['「Work」新增的 2 件都已完成', '完成时间不在这个范围内，翻到完成它的那段时间就能看到。'],
      en: ['All 2 tasks added in “Work” are done', 'They were completed outside this period; open the period when they were finished to see them.'] },
    { name: 'filtered out', s: { range: 'day', revStatus: 'pending', revPrio: 'prio', work: open }, clear: true,
      zh: ['当前筛选下没有记录', '该区间共有 2 条记录，但都被「未完成 · 优先」筛掉了。'],
      en: ['No records under the current filters', 'This period has 2 records, but all were filtered out by “Not done · Priority”.'] },
  ];
  for (const c of cases) {
    const { work = [], ...rest } = c.s;
    const state = doc({ rangeAnchor: local(2025, 2, 19), work, ...rest });
    const rows = reviewRows(state, now);
    for (const en of [false, true]) {
      const e = emptyState(state, rows, en);
      const want = en ? c.en : c.zh;
      assert.notEqual(e, null, c.name);
      assert.deepEqual([e.title, e.text, e.clear === true], [...want, c.clear === true], c.name + (en ? ' en' : ' zh'));
    }
  }
  // Rows to show: no empty state.
  assert.equal(emptyState(doc({ work: open, rangeAnchor: now }), reviewRows(doc({ work: open, rangeAnchor: now }), now), true), null);
});

test('previous and next: never into the future, with their tooltips', () => {
  inZones((zone) => {
    const now = local(2025, 10, 16, 15);   // a Sunday
    const cases = [
      ['day', now, true, ['前一天', '已是最新'], ['Previous day', 'Already latest']],
      ['day', local(2025, 10, 15, 23), false, ['前一天', '后一天'], ['Previous day', 'Next day']],
      ['week', local(2025, 10, 10), true, ['上一周', '已是最新'], ['Previous week', 'Already latest']],
      ['week', local(2025, 10, 9, 23), false, ['上一周', '下一周'], ['Previous week', 'Next week']],
      ['month', local(2025, 10, 1), true, ['上一月', '已是最新'], ['Previous month', 'Already latest']],
      ['month', local(2025, 9, 31), false, ['上一月', '下一月'], ['Previous month', 'Next month']],
      ['quarter', local(2025, 9, 1), true, ['上一季', '已是最新'], ['Previous quarter', 'Already latest']],
      ['quarter', local(2025, 8, 30), false, ['上一季', '下一季'], ['Previous quarter', 'Next quarter']],
    ];
    for (const [range, anchor, latest, zh, en] of cases) {
      const z = rangeNav(range, anchor, now, false);
      const e = rangeNav(range, anchor, now, true);
      assert.equal(z.atLatest, latest, `${zone} ${range} ${anchor}`);
      assert.deepEqual([z.prevTip, z.nextTip], zh, `${zone} ${range}`);
      assert.deepEqual([e.prevTip, e.nextTip], en, `${zone} ${range}`);
    }
    assert.equal(rangeNav('week', now, now, true).nextName, 'Next week', zone + ' a refused next still names itself');
  });
});

test('a row shows its clock time for days and weeks, with the date for months and quarters', () => {
  const at = local(2025, 2, 5, 9, 7);
  assert.equal(rowTime('day', at, true), '09:07');
  assert.equal(rowTime('week', at, false), '09:07');
  assert.equal(rowTime('month', at, true), 'Mar 5 09:07');
  assert.equal(rowTime('quarter', at, false), '3月5日 09:07');
});
