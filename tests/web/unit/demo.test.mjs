import { test } from 'node:test';
import assert from 'node:assert/strict';
import { demoState } from '../../../web/js/core/demo.js';
import { startOfDay, startOfWeek, startOfMonth, startOfQuarter, DAY } from '../../../web/js/core/days.js';

const NOW = new Date(2025, 4, 14, 16, 20).getTime();   // a Wednesday afternoon
const EARLY = new Date(2025, 4, 14, 7, 5).getTime();    // before most demo times of today

test('three demo lists in order with their names, colours and ticks', () => {
  for (const [en, names] of [[false, ['工作', '会议', '生活']], [true, ['Work', 'Meetings', 'Life']]]) {
    const s = demoState(NOW, en);
    assert.deepEqual(s.listOrder, ['work', 'meet', 'life']);
    assert.deepEqual(s.listOrder.map((k) => s.lists[k].name), names);
    assert.deepEqual(s.listOrder.map((k) => s.lists[k].color), ['#FF7156', '#7C9BE8', '#EFB057']);
    assert.deepEqual(s.listOrder.map((k) => s.lists[k].lastUsed), [3, 2, 1]);
    assert.deepEqual(s.listOrder.map((k) => s.lists[k].tasks.length), [35, 25, 25]);
    assert.equal(s.defaultList, 'work');
  }
});

test('ids run t1, t2, … in list order; texts are stored in the interface language', () => {
  const zh = demoState(NOW, false);
  const en = demoState(NOW, true);
  const ids = zh.listOrder.flatMap((k) => zh.lists[k].tasks.map((t) => t.id));
  assert.deepEqual(ids, ids.map((_, i) => 't' + (i + 1)));
  const zhTexts = zh.listOrder.flatMap((k) => zh.lists[k].tasks.map((t) => t.text));
  const enTexts = en.listOrder.flatMap((k) => en.lists[k].tasks.map((t) => t.text));
  for (const t of zhTexts) assert.match(t, /[\u4e00-\u9fff]/);
  for (const t of enTexts) assert.doesNotMatch(t, /[\u4e00-\u9fff]/);
  assert.equal(new Set(enTexts).size, enTexts.length);
});

test('open tasks of today first, then completed ones; times and archive marks follow the rules', () => {
  for (const now of [NOW, EARLY]) {
    const s = demoState(now, false);
    const today0 = startOfDay(now);
    for (const key of s.listOrder) {
      const tasks = s.lists[key].tasks;
      const firstDone = tasks.findIndex((t) => t.done);
      assert.ok(firstDone > 0, key);
      assert.ok(tasks.slice(0, firstDone).every((t) => !t.done && t.createdAt >= today0 && t.completedAt === null), key);
      assert.ok(tasks.slice(firstDone).every((t) => t.done), key);
      for (const t of tasks) {
        assert.ok(t.createdAt <= now, 'nothing is created in the future');
        if (t.done) {
          assert.ok(t.completedAt <= now && t.createdAt <= t.completedAt);
          assert.equal(t.archivedAt, t.completedAt < today0 ? t.completedAt + DAY : null);
          assert.equal(t.prio, false);
        }
        assert.equal(t.anchor, false);
        for (const k of ['planOn', 'remindAt', 'remindedAt']) assert.equal(k in t, false);
      }
    }
  }
});

test('every review range of now has completed work, and the data reaches back about four months', () => {
  const s = demoState(NOW, false);
  const done = s.listOrder.flatMap((k) => s.lists[k].tasks).filter((t) => t.done).map((t) => t.completedAt);
  for (const start of [startOfDay(NOW), startOfWeek(NOW), startOfMonth(NOW), startOfQuarter(NOW)]) {
    assert.ok(done.some((c) => c >= start && c <= NOW));
  }
  const oldest = Math.min(...done);
  assert.ok(NOW - oldest > 100 * DAY && NOW - oldest < 130 * DAY);
});
