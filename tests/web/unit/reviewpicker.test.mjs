import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startOfDay, startOfMonth } from '../../../web/js/core/days.js';
import { recordCounts, pickerCursor, stepCursor, canStepNext, pickerModel } from '../../../web/js/core/reviewpicker.js';
import { inZones, local } from '../support/zones.mjs';

function doc(tasks) {
  return {
    lists: { work: { key: 'work', name: 'Work', color: '#FF7156', tasks } },
    listOrder: ['work'],
  };
}

const task = (createdAt, completedAt = null) => ({ id: 't', text: 'x', done: completedAt !== null, createdAt, completedAt });

// Monday 17, created; Wednesday 19, completed; a second task created and done on Wednesday.
const MARCH = () => doc([
  task(local(2025, 2, 17, 9), local(2025, 2, 19, 16)),
  task(local(2025, 2, 19, 8), local(2025, 2, 19, 9)),
  task(local(2025, 2, 31, 23, 30), local(2025, 3, 1, 0, 30)),
]);

test('records: a task counts on the day it was created and the day it was done, once when both are one', () => {
  inZones((zone) => {
    const days = recordCounts(MARCH(), startOfDay);
    assert.equal(days.get(local(2025, 2, 17)), 1, zone);
    assert.equal(days.get(local(2025, 2, 19)), 2, zone);
    assert.equal(days.get(local(2025, 2, 18)), undefined, zone);
    const months = recordCounts(MARCH(), startOfMonth);
    assert.equal(months.get(local(2025, 2, 1)), 3, zone + ' Monday to Wednesday counts once in March');
    assert.equal(months.get(local(2025, 3, 1)), 1, zone + ' done after midnight counts in April too');
  });
});

test('the calendar: Monday first, whole weeks over the month, dots and record tips, nothing after today', () => {
  inZones((zone) => {
    const now = local(2025, 2, 19, 12);
    const m = pickerModel(MARCH(), 'day', local(2025, 2, 17), local(2025, 2, 1), now, true);
    assert.equal(m.title, '2025 Mar', zone);
    assert.deepEqual(m.head, ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
    // 1 March 2025 is a Saturday: from 24 February, six weeks to 6 April.
    assert.equal(m.weeks.length, 6, zone);
    assert.equal(m.weeks[0].cells[0].start, local(2025, 1, 24), zone);
    assert.equal(m.weeks[5].cells[6].start, local(2025, 3, 6), zone);
    const cell = (d) => m.weeks.flatMap((w) => w.cells).find((c) => c.start === local(2025, 2, d));
    assert.deepEqual([cell(17).dot, cell(17).selected, cell(17).tip], [true, true, 'Mar 17 · Mon · 1 record'], zone);
    assert.deepEqual([cell(18).dot, cell(18).tip], [false, 'Mar 18 · Tue'], zone + ' no count without records');
    assert.deepEqual([cell(19).today, cell(19).disabled, cell(20).disabled], [true, false, true], zone);
    assert.equal(m.weeks[0].cells[0].muted, true, zone);
    assert.equal(m.hint, 'Days with a dot have records');
    assert.equal(m.canNext, false, zone + ' the current month is the last');

    const zh = pickerModel(MARCH(), 'day', local(2025, 2, 17), local(2025, 2, 1), now, false);
    assert.equal(zh.title, '2025年3月');
    assert.deepEqual(zh.head, ['一', '二', '三', '四', '五', '六', '日']);
    assert.equal(zh.weeks[3].cells[2].tip, '3月19日 · 周三 · 2 条记录', zone);
    assert.equal(zh.hint, '有圆点的日期有记录');

    // February 2021 starts on a Monday and has 28 days: exactly four weeks.
    assert.equal(pickerModel(doc([]), 'day', now, local(2021, 1, 1), now, true).weeks.length, 4, zone);
  });
});

test('the week calendar: the anchor\'s week marked, a week after the current one wholly disabled', () => {
  inZones((zone) => {
    const now = local(2025, 1, 26, 12);   // Wednesday 26 February
    const m = pickerModel(doc([]), 'week', local(2025, 1, 12), local(2025, 1, 1), now, false);
    assert.deepEqual(m.weeks.map((w) => w.selected), [false, false, true, false, false], zone);
    assert.equal(m.hint, '点击某天选中所在周');
    const last = m.weeks[4];   // 24 February to 2 March
    assert.deepEqual(last.cells.map((c) => c.disabled), [false, false, false, true, true, true, true], zone);
    // A month shown ahead: its weeks after the current one are disabled, those days in the month too.
    const march = pickerModel(doc([]), 'week', local(2025, 1, 12), local(2025, 2, 1), now, false);
    assert.ok(march.weeks.slice(1).every((w) => w.cells.every((c) => c.disabled)), zone);
    assert.equal(march.weeks.flatMap((w) => w.cells).some((c) => c.selected), false, zone + ' no day selected in week range');
  });
});

test('months and quarters of a year: counts, dash for none, the anchor\'s one selected, none after now', () => {
  inZones((zone) => {
    const now = local(2025, 3, 10);
    const months = pickerModel(MARCH(), 'month', local(2025, 2, 5), local(2025, 0, 1), now, false);
    assert.equal(months.title, '2025年');
    assert.deepEqual(months.cells.slice(1, 5).map((c) => [c.label, c.meta, c.selected, c.disabled]), [
      ['2月', '—', false, false], ['3月', '3 条', true, false], ['4月', '1 条', false, false], ['5月', '—', false, true],
    ], zone);
    assert.equal(months.cells[2].tip, '3月1日 · 3 条记录', zone);
    assert.equal(months.cells[1].tip, '2月1日', zone);
    const en = pickerModel(MARCH(), 'month', local(2025, 2, 5), local(2025, 0, 1), now, true);
    assert.deepEqual([en.title, en.cells[2].label, en.cells[2].meta, en.cells[2].tip, en.hint],
      ['2025', 'Mar', '3', 'Mar 1 · 3 records', 'Numbers show records in each month'], zone);

    const q = pickerModel(MARCH(), 'quarter', local(2025, 2, 5), local(2025, 0, 1), now, true);
    assert.deepEqual(q.cells.map((c) => [c.label, c.meta, c.selected, c.disabled]), [
      ['Q1', 'Jan – Mar · 3', true, false], ['Q2', 'Apr – Jun · 1', false, false],
      ['Q3', 'Jul – Sep · —', false, true], ['Q4', 'Oct – Dec · —', false, true],
    ], zone);
    assert.deepEqual([q.cells[0].tip, q.cells[2].tip, q.hint],
      ['Q1 2025 · Jan – Mar · 3 records', 'Q3 2025 · Jul – Sep', 'Numbers show records in each quarter'], zone);
    const qz = pickerModel(MARCH(), 'quarter', local(2025, 2, 5), local(2025, 0, 1), now, false);
    assert.deepEqual([qz.cells[1].meta, qz.cells[1].tip, qz.hint], ['4–6月 · 1 条', 'Q2 2025 · 4–6月 · 1 条记录', '数字为该季度记录条数'], zone);
  });
});

test('the cursor: opens on the anchor\'s month or year, steps by a month or a year, never past now', () => {
  inZones((zone) => {
    const now = local(2025, 10, 15);
    const cases = [
      ['day', local(2025, 9, 20, 9), local(2025, 9, 1), local(2025, 10, 1), true],
      ['week', local(2025, 10, 3), local(2025, 10, 1), local(2025, 11, 1), false],
      ['month', local(2024, 4, 20), local(2024, 0, 1), local(2025, 0, 1), true],
      ['quarter', local(2025, 10, 15), local(2025, 0, 1), local(2026, 0, 1), false],
    ];
    for (const [range, anchor, cursor, next, canNext] of cases) {
      assert.equal(pickerCursor(range, anchor), cursor, `${zone} ${range}`);
      assert.equal(stepCursor(range, cursor, 1), next, `${zone} ${range}`);
      assert.equal(canStepNext(range, cursor, now), canNext, `${zone} ${range}`);
    }
    assert.equal(stepCursor('day', local(2025, 2, 1), -1), local(2025, 1, 1), zone);
  });
});
