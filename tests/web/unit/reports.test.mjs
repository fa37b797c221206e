import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  reportId, createReport, keepReport, removeReport, putBackReport, reportDoc, reportCopyText, reportStart, reportLabel,
} from '../../../web/js/core/reports.js';
import { inZones, local, task, reportDoc as docWith } from '../support/reportdocs.mjs';

const NAMES = { en: true, brand: 'Plintock Todo' };

test('ids name the type, the start day and the list, and only the filters that are set', () => {
  inZones((zone) => {
    const rows = [
      ['day', local(2025, 2, 5, 14), { cat: 'all', status: 'all', prio: 'all' }, 'day:2025-03-05:all'],
      ['week', local(2025, 10, 17), { cat: 'l1', status: 'all', prio: 'all' }, 'week:2025-11-17:l1'],
      ['month', local(2025, 0, 1), { cat: 'all', status: 'pending', prio: 'all' }, 'month:2025-01-01:all|status=pending'],
      ['quarter', local(2025, 9, 1), { cat: 'work', status: 'done', prio: 'normal' }, 'quarter:2025-10-01:work|status=done|prio=normal'],
      ['day', local(2025, 11, 31), { cat: 'all', status: 'all', prio: 'prio' }, 'day:2025-12-31:all|prio=prio'],
    ];
    for (const [type, start, filters, id] of rows) assert.equal(reportId(type, start, filters), id, zone);
  });
});

test('a report record of the review\'s period; none when nothing is done or open', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const state = docWith({
      range: 'week', anchor: local(2025, 10, 20), cat: 'l1', prio: 'prio',
      study: [task('a', local(2025, 10, 18, 9), local(2025, 10, 19, 9), { prio: true }), task('b', local(2025, 10, 18, 9))],
    });
    const r = createReport(state, now, NAMES);
    assert.deepEqual(
      { ...r, text: undefined, doc: undefined },
      {
        id: 'week:2025-11-17:l1|prio=prio', type: 'week', start: local(2025, 10, 17), cat: 'l1', catName: '学习',
        status: 'all', prio: 'prio', text: undefined, doc: undefined, done: 1, left: 0, createdAt: now,
      }, zone);
    assert.equal(r.text.split('\n')[0], 'Plintock Todo · This Week Report · 学习', zone);
    assert.equal(createReport({ ...state, reportCat: 'all' }, now, { en: false, brand: 'Tessary待办' }).catName, '全部', zone);
    assert.equal(createReport({ ...state, reportCat: 'all' }, now, NAMES).catName, 'All lists', zone);
    assert.equal(createReport({ ...state, revStatus: 'pending' }, now, NAMES), null, zone + ' nothing done, nothing open');
  });
});

test('making a report again replaces it; the archive is newest first', () => {
  const state = { reports: [{ id: 'b', createdAt: 30 }, { id: 'a', createdAt: 20 }, { id: 'c', createdAt: 10 }] };
  keepReport(state, { id: 'a', createdAt: 40, text: 'new' });
  assert.deepEqual(state.reports.map((r) => r.id), ['a', 'b', 'c']);
  assert.equal(state.reports.filter((r) => r.id === 'a').length, 1);
  assert.equal(state.reports[0].text, 'new');
  keepReport(state, { id: 'd', createdAt: 25 });
  assert.deepEqual(state.reports.map((r) => r.id), ['a', 'b', 'd', 'c'], 'a record made with an older clock still sorts by its stamp');
  const none = {};
  keepReport(none, { id: 'x', createdAt: 1 });
  assert.deepEqual(none.reports.map((r) => r.id), ['x']);
});

test('a removed report goes back at its old place, or the end when fewer are left', () => {
  const rows = [
    ['same place', 1, [], ['a', 'b', 'c']],
    ['others removed meanwhile', 2, ['a', 'b'], ['c']],
    ['first', 0, ['c'], ['a', 'b']],
  ];
  for (const [name, at, alsoRemoved, want] of rows) {
    const state = { reports: [{ id: 'a' }, { id: 'b' }, { id: 'c' }], reportView: null };
    const id = state.reports[at].id;
    state.reportView = id;
    const removed = removeReport(state, id);
    assert.deepEqual([removed.index, state.reportView], [at, null], name + ': closed when open');
    for (const other of alsoRemoved) removeReport(state, other);
    assert.equal(putBackReport(state, removed), true, name);
    assert.deepEqual(state.reports.map((r) => r.id), want, name);
  }
  const state = { reports: [{ id: 'a', createdAt: 1 }] };
  const removed = removeReport(state, 'a');
  keepReport(state, { id: 'a', createdAt: 2 });
  assert.equal(putBackReport(state, removed), false, 'a report made again since stays, the old one is not doubled');
  assert.deepEqual(state.reports, [{ id: 'a', createdAt: 2 }]);
  assert.equal(removeReport(state, 'gone'), null);
});

test('a record reads as its blocks, or as blocks rebuilt from an old text', () => {
  const doc = [{ k: 'title', t: 'T' }, { k: 'item', t: 'x' }];
  assert.deepEqual(reportDoc({ doc, text: 'ignored' }), doc);
  assert.deepEqual(reportDoc({ doc: [{ k: 'bogus', t: 'x' }, null], text: '## S' }), [{ k: 'sec', t: 'S' }], 'no usable block');
  assert.deepEqual(reportDoc({ text: '# T\n- a' }), [{ k: 'title', t: 'T' }, { k: 'item', t: 'a' }]);
  assert.deepEqual(reportDoc({}), []);
  assert.equal(reportCopyText({ doc, text: 'T\n  x\n' }), 'T\n  x\n', 'the stored text');
  assert.equal(reportCopyText({ text: '# T\n## S\n- **a**' }), 'T\n\nS\n  a\n', 'an old text is copied without its marks');
});

test('an old record without a start has it in its id', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    assert.equal(reportStart({ id: 'week:2025-11-17:all' }), local(2025, 10, 17), zone);
    assert.equal(reportStart({ id: 'odd' }), null, zone);
    assert.equal(reportLabel({ id: 'week:2025-11-17:all', type: 'week' }, now, true), 'Weekly · Nov 17 – Nov 23', zone);
    assert.equal(reportLabel({ id: 'odd', type: 'day' }, now, false), '日报', zone);
  });
});
