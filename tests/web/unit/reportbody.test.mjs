import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportSpec, reportSets } from '../../../web/js/core/reportsets.js';
import { reportBlocks, plainText, reportName, typeLabel } from '../../../web/js/core/reportbody.js';
import { reviewFilters } from '../../../web/js/core/filters.js';
import { inZones, local, task, reportDoc } from '../support/reportdocs.mjs';

const BRAND = { zh: 'Tessary待办', en: 'Plintock Todo' };

function blocksOf(state, now, en) {
  const spec = reportSpec(state, now);
  const filters = reviewFilters(state);
  const sets = reportSets(state, spec, filters, now);
  return reportBlocks({ state, spec, filters, sets, now, en, brand: en ? BRAND.en : BRAND.zh });
}

const textOf = (state, now, en) => plainText(blocksOf(state, now, en));
const items = (blocks, heading) => {
  const at = blocks.findIndex((b) => b.k === 'sec' && b.t === heading);
  const out = [];
  for (let i = at + 1; i < blocks.length && blocks[i].k === 'item'; i++) out.push(blocks[i].t);
  return out;
};

function weekDoc(extra = {}) {
  return reportDoc({
    range: 'week', anchor: local(2025, 10, 19), ...extra,
    work: [
      task('写周报', local(2025, 10, 17, 9), local(2025, 10, 18, 10, 30)),
      task('买菜 <b>', local(2025, 10, 19, 8, 5), null, { prio: true }),
    ],
    study: [task('读书', local(2025, 10, 19, 7), local(2025, 10, 19, 9))],
  });
}

test('the plain text of a week report, word for word in both languages', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    assert.equal(textOf(weekDoc(), now, false), [
      'Tessary待办 · 本周报告',
      '11月17日 – 11月23日',
      '',
      '概览',
      '  完成 2 件',
      '  新增 3 件',
      '  未完成 1 件（按创建时间落在本范围）',
      '',
      '按清单分布',
      '  工作：完成 1 件 / 未完成 1 件',
      '  学习：完成 1 件 / 未完成 0 件',
      '',
      '每天完成节奏',
      '  11月17日 · 周一：完成 0 件',
      '  11月18日 · 周二：完成 1 件',
      '  11月19日 · 周三：完成 1 件',
      '',
      '未完成',
      '  工作 · 买菜 <b>（优先） · 11月19日 08:05 创建',
      '',
    ].join('\n'), zone);
    assert.equal(textOf(weekDoc({ cat: 'work', status: 'pending', prio: 'prio' }), now, true), [
      'Plintock Todo · This Week Report · 工作',
      'Nov 17 – Nov 23 · 工作',
      'Filter: Not done · Priority',
      '',
      'Overview',
      '  Done: 0',
      '  Created: 2',
      '  Not done: 1 (created in this period)',
      '',
      'Daily rhythm',
      '  Nov 17 · Mon: 0 done',
      '  Nov 18 · Tue: 0 done',
      '  Nov 19 · Wed: 0 done',
      '',
      'Not done',
      '  工作 · 买菜 <b> (priority) · created Nov 19 08:05',
      '',
    ].join('\n'), zone + ': list filter, no By list section; created count without the priority filter');
  });
});

test('report names of each type', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const rows = [
      ['day', local(2025, 2, 5), '3月5日报告', 'Mar 5 Report'],
      ['week', local(2025, 10, 17), '本周报告', 'This Week Report'],
      ['week', local(2025, 10, 10), '该周报告', 'Week Report'],
      ['month', local(2025, 1, 1), '2月报告', 'Feb Report'],
      ['quarter', local(2025, 9, 1), 'Q4 报告', 'Q4 Report'],
    ];
    for (const [type, start, zh, en] of rows) {
      assert.deepEqual([reportName(type, start, now, false), reportName(type, start, now, true)], [zh, en], zone + ' ' + en);
    }
    assert.deepEqual(['day', 'week', 'month', 'quarter'].map((k) => typeLabel(k, true)), ['Daily', 'Weekly', 'Monthly', 'Quarterly']);
    assert.deepEqual(['day', 'week', 'month', 'quarter'].map((k) => typeLabel(k, false)), ['日报', '周报', '月报', '季报']);
  });
});

test('the daily rhythm: a week lists its days up to today, other periods only days with work', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const past = weekDoc({ anchor: local(2025, 10, 10) });
    past.lists.work.tasks.push(task('上周的事', local(2025, 10, 10, 9), local(2025, 10, 16, 23, 30)));
    assert.deepEqual(items(blocksOf(past, now, true), 'Daily rhythm'), [
      'Nov 10 · Mon: 0 done', 'Nov 11 · Tue: 0 done', 'Nov 12 · Wed: 0 done', 'Nov 13 · Thu: 0 done',
      'Nov 14 · Fri: 0 done', 'Nov 15 · Sat: 0 done', 'Nov 16 · Sun: 1 done',
    ], zone + ' a past week: all seven days');
    const month = weekDoc({ range: 'month', anchor: local(2025, 10, 1) });
    assert.deepEqual(items(blocksOf(month, now, false), '每天完成节奏'), ['11月18日 · 周二：完成 1 件', '11月19日 · 周三：完成 1 件'], zone);
    const quiet = weekDoc({ range: 'day', anchor: now, status: 'pending' });
    assert.deepEqual(items(blocksOf(quiet, now, true), 'Daily rhythm'), ['No completed records in this period'], zone);
    assert.deepEqual(items(blocksOf(quiet, now, false), '每天完成节奏'), ['区间内暂无完成记录'], zone);
  });
});

test('with status "done" nothing is open and the last section says so', () => {
  inZones((zone) => {
    const now = local(2025, 10, 19, 15);
    const blocks = blocksOf(weekDoc({ status: 'done' }), now, true);
    assert.deepEqual(items(blocks, 'Overview'), ['Done: 2', 'Created: 3', 'Not done: 0 (created in this period)'], zone);
    assert.deepEqual(items(blocks, 'Not done'), ['None — everything in this period is done'], zone);
    assert.deepEqual(blocks[2], { k: 'meta', t: 'Filter: Done' }, zone);
    assert.deepEqual(items(blocksOf(weekDoc({ status: 'done' }), now, false), '未完成'), ['无，本范围的未完成项已清空'], zone);
  });
});

test('days across a daylight saving change keep their dates', () => {
  inZones((zone) => {
    // New York leaves summer time on Sunday 2 November 2025 and enters it on Sunday 9 March.
    const now = local(2025, 10, 19, 15);
    const week = reportDoc({
      range: 'week', anchor: local(2025, 9, 29),
      work: [task('late Sunday', local(2025, 9, 27, 9), local(2025, 10, 2, 23, 30))],
    });
    const rhythm = items(blocksOf(week, now, true), 'Daily rhythm');
    assert.equal(rhythm.length, 7, zone);
    assert.deepEqual([rhythm[0], rhythm[6]], ['Oct 27 · Mon: 0 done', 'Nov 2 · Sun: 1 done'], zone);

    const quarter = reportDoc({
      range: 'quarter', anchor: local(2025, 1, 1),
      work: [
        task('on the change', local(2025, 0, 2, 9), local(2025, 2, 9, 12)),
        task('last minute', local(2025, 0, 2, 9), local(2025, 2, 31, 23, 59)),
        task('next quarter', local(2025, 0, 2, 9), local(2025, 3, 1, 0, 10)),
      ],
    });
    const blocks = blocksOf(quarter, now, true);
    assert.equal(blocks[0].t, 'Plintock Todo · Q1 Report', zone);
    assert.equal(blocks[1].t, 'Q1 2025 (Jan – Mar)', zone);
    assert.deepEqual(items(blocks, 'Daily rhythm'), ['Mar 9 · Sun: 1 done', 'Mar 31 · Mon: 1 done'], zone);
  });
});

test('plain text: headings after an empty line, items indented, one line break at the end', () => {
  const blocks = [
    { k: 'title', t: 'T' }, { k: 'meta', t: 'M' }, { k: 'sec', t: 'S' }, { k: 'item', t: 'a' }, { k: 'sec', t: 'S2' },
  ];
  assert.equal(plainText(blocks), 'T\nM\n\nS\n  a\n\nS2\n');
  assert.equal(plainText([{ k: 'sec', t: 'only' }]), 'only\n', 'trimmed');
  const state = weekDoc();
  state.lists.work.tasks[1].text = 'two\nlines';
  assert.match(textOf(state, local(2025, 10, 19, 15), true), /\n {2}工作 · two lines \(priority\) · created/, 'a task text stays on its line');
});
