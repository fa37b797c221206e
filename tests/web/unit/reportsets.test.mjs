import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportSpec, reportSets, reportCounts } from '../../../web/js/core/reportsets.js';
import { inZones, local, task, reportDoc } from '../support/reportdocs.mjs';

const texts = (entries) => entries.map((e) => e.task.text);

// One week (Mon 17 – Sun 23 November 2025), seen on Wednesday afternoon.
function weekDoc(filters = {}) {
  return reportDoc({
    range: 'week', anchor: local(2025, 10, 19, 12), ...filters,
    work: [
      task('done Tue, made last week', local(2025, 10, 12, 9), local(2025, 10, 18, 10)),
      task('open priority', local(2025, 10, 19, 8), null, { prio: true }),
      task('done Mon', local(2025, 10, 17, 9), local(2025, 10, 17, 18)),
      task('open from last week', local(2025, 10, 14, 9)),
    ],
    study: [
      task('open study', local(2025, 10, 18, 7)),
      task('made and done Wed', local(2025, 10, 19, 7), local(2025, 10, 19, 9), { prio: true }),
      task('done next week', local(2025, 10, 19, 10), local(2025, 10, 24, 9)),
    ],
  });
}

test('the spec is the start of the review\'s period and its end', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const rows = [
      ['day', local(2025, 10, 19, 12), local(2025, 10, 19), local(2025, 10, 20)],
      ['week', local(2025, 10, 23, 22), local(2025, 10, 17), local(2025, 10, 24)],
      ['month', local(2025, 1, 14), local(2025, 1, 1), local(2025, 2, 1)],
      ['quarter', local(2025, 10, 15), local(2025, 9, 1), local(2026, 0, 1)],
      ['nonsense', local(2025, 10, 19, 12), local(2025, 10, 19), local(2025, 10, 20)],
    ];
    for (const [range, anchor, start, end] of rows) {
      const spec = reportSpec({ range, rangeAnchor: anchor }, now);
      assert.deepEqual([spec.start, spec.end], [start, end], zone + ' ' + range);
    }
    assert.equal(reportSpec({ range: 'day', rangeAnchor: null }, now).start, local(2025, 10, 19), zone + ' no anchor: today');
  });
});

test('done, created and open sets of a week under each filter', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const rows = [
      ['no filter', {}, ['done Mon', 'done Tue, made last week', 'made and done Wed'],
        ['open priority', 'made and done Wed', 'done next week', 'done Mon', 'open study'],
        ['open priority', 'open study']],
      ['status done: nothing open', { status: 'done' }, ['done Mon', 'done Tue, made last week', 'made and done Wed'], null, []],
      ['status pending: nothing done', { status: 'pending' }, [], null, ['open priority', 'open study']],
      ['priority: created unfiltered', { prio: 'prio' }, ['made and done Wed'], null, ['open priority']],
      ['normal', { prio: 'normal' }, ['done Mon', 'done Tue, made last week'], null, ['open study']],
      ['one list', { cat: 'l1' }, ['made and done Wed'], ['open study', 'made and done Wed', 'done next week'], ['open study']],
    ];
    for (const [name, filters, done, created, open] of rows) {
      const f = { cat: 'all', status: 'all', prio: 'all', ...filters };
      const state = weekDoc();
      const sets = reportSets(state, reportSpec(state, now), f, now);
      assert.deepEqual(texts(sets.done), done, zone + ' ' + name + ': done, by completion');
      if (created) assert.deepEqual(texts(sets.created).sort(), [...created].sort(), zone + ' ' + name + ': created');
      if (!created) assert.equal(sets.created.length, 5, zone + ' ' + name + ': created count unfiltered');
      assert.deepEqual(texts(sets.open), open, zone + ' ' + name + ': open, newest first');
    }
  });
});

test('a report of today leaves out what is completed after now', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const state = reportDoc({
      anchor: now,
      work: [
        task('done this morning', local(2025, 10, 19, 8), local(2025, 10, 19, 9)),
        task('stamped later today', local(2025, 10, 19, 8), local(2025, 10, 19, 16)),
        task('done at now', local(2025, 10, 19, 8), now),
      ],
    });
    const sets = reportSets(state, reportSpec(state, now), { cat: 'all', status: 'all', prio: 'all' }, now);
    assert.deepEqual(texts(sets.done), ['done this morning', 'done at now'], zone);
  });
});

test('the counts of the review\'s period and filters', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    assert.deepEqual(reportCounts(weekDoc(), now), { done: 3, left: 2 }, zone);
    assert.deepEqual(reportCounts(weekDoc({ status: 'done' }), now), { done: 3, left: 0 }, zone);
    assert.deepEqual(reportCounts(weekDoc({ cat: 'gone' }), now), { done: 3, left: 2 }, zone + ' a deleted list reads as all');
    assert.deepEqual(reportCounts(weekDoc({ anchor: local(2025, 9, 1) }), now), { done: 0, left: 0 }, zone + ' an empty week');
  });
});
