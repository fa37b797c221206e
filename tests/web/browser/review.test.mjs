// The Review view: granularity, previous/next, the range picker, the filters,
// paging, marking an open row done, the empty states and the report button,
// in both languages, on a page clock stopped at Wednesday 18 March 2026, 15:00.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const ZONE = 'Europe/Berlin';
process.env.TZ = ZONE;   // the test's dates are the page's
const at = (d, h = 0, m = 0, month = 2) => new Date(2026, month, d, h, m).getTime();
const NOW = at(18, 15);

let nextId = 1;
function task(text, createdAt, completedAt = null, extra = {}) {
  return { id: 't' + nextId++, text, done: completedAt !== null, prio: false, prioAt: null, createdAt, completedAt, ...extra };
}

// Work: done Monday and today, one open priority task from Tuesday, one open from today; Study: done Tuesday.
function weekDoc(extra = {}) {
  const doc = nativeDoc({ range: 'day', rangeAnchor: at(18), ...extra });
  doc.lists.work.tasks = [
    task('周一完成', at(16, 9), at(16, 11)),
    task('今天完成', at(18, 8), at(18, 12, 5)),
    task('周二优先', at(17, 14), null, { prio: true, prioAt: at(17, 15) }),
    task('今天未完成', at(18, 9, 30)),
  ];
  doc.lists.l1.tasks = [task('学习完成', at(16, 20), at(17, 21))];
  return doc;
}

async function review(doc, options = {}) {
  const p = await TodoPage.open(env, {
    query: '?surface=main&shell=card', bridge: 'direct', time: NOW, timezoneId: ZONE, ...options,
  });
  await p.receive('stateLoaded', JSON.stringify(doc));
  await p.clearCalls();
  return p;
}

test('granularity segments: the period of now on its first page; the choice is stored', async () => {
  const p = await review(weekDoc({ page: 4, rangeAnchor: at(2) }));
  assert.equal(await p.periodLabel(), '3月2日 · 周一');
  const cases = [
    ['week', '3月16日 – 3月22日', at(16), ['周一 3月16日 1 条', '周二 3月17日 2 条', '周三 3月18日 2 条']],
    ['month', '2026年3月', at(1), ['第一周 3月1日 – 3月7日 0 条', '第二周 3月8日 – 3月14日 0 条', '第三周 3月15日 – 3月21日 5 条']],
    ['quarter', '2026 Q1（1月 – 3月）', at(1, 0, 0, 0), ['第一个月 1月 0 条', '第二个月 2月 0 条', '第三个月 3月 5 条']],
    ['day', '今天 · 3月18日', at(18), []],
  ];
  for (const [range, label, anchor, heads] of cases) {
    await p.chooseRange(range);
    assert.equal(await p.periodLabel(), label, range);
    assert.deepEqual(await p.groupHeads(), heads, range);
    assert.equal(await p.page.locator(`.rv-seg [data-range="${range}"]`).getAttribute('aria-pressed'), 'true');
    const saved = (await p.saved()).at(-1);
    assert.deepEqual([saved.range, saved.rangeAnchor, saved.page], [range, anchor, 1], range);
  }
  assert.deepEqual(await p.rowTexts(), ['今天完成', '今天未完成']);
  await p.page.focus('#rvRange-month');
  await p.key('Enter');
  assert.deepEqual([await p.periodLabel(), await p.focused()], ['2026年3月', 'rvRange-month'], 'the keyboard stays on the segment');
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('previous and next: the latest period refuses next, with its tooltip; steps start on the first page', async () => {
  const p = await review(weekDoc({ page: 2 }));
  assert.deepEqual([await p.page.getAttribute('#rvNext', 'aria-disabled'), await p.page.getAttribute('#rvNext', 'title')], ['true', '已是最新']);
  assert.equal(await p.page.getAttribute('#rvPrev', 'title'), '前一天');
  await p.page.click('#rvNext', { force: true });
  assert.equal(await p.periodLabel(), '今天 · 3月18日', 'never into the future');
  await p.click('#rvPrev');
  assert.equal(await p.periodLabel(), '3月17日 · 周二');
  assert.deepEqual(await p.rowTexts(), ['学习完成', '周二优先']);
  assert.deepEqual([await p.page.getAttribute('#rvNext', 'title'), await p.page.getAttribute('#rvNext', 'aria-disabled')], ['后一天', null]);
  assert.equal((await p.saved()).at(-1).page, 1);
  assert.equal(await p.focused(), 'rvPrev', 'the keyboard stays on the button');
  await p.key('Enter');
  assert.equal(await p.periodLabel(), '3月16日 · 周一');
  await p.chooseRange('quarter');
  assert.deepEqual([await p.page.getAttribute('#rvPrev', 'title'), await p.page.getAttribute('#rvNext', 'title')], ['上一季', '已是最新']);
  await p.click('#rvPrev');
  assert.equal(await p.periodLabel(), '2025 Q4（10月 – 12月）');
  assert.equal(await p.page.getAttribute('#rvNext', 'title'), '下一季');
  await p.close();

  const e = await review(weekDoc({ range: 'week', rangeAnchor: at(9) }), { lang: 'en' });
  assert.deepEqual([await e.periodLabel(), await e.page.getAttribute('#rvPrev', 'title'), await e.page.getAttribute('#rvNext', 'title')],
    ['Mar 9 – Mar 15', 'Previous week', 'Next week']);
  await e.click('#rvNext');
  assert.deepEqual([await e.periodLabel(), await e.page.getAttribute('#rvNext', 'title')], ['Mar 16 – Mar 22', 'Already latest']);
  assert.deepEqual((await e.groupHeads()).slice(0, 2), ['Mon Mar 16 1 item', 'Tue Mar 17 2 items']);
  await e.close();
});

test('the range picker chooses a day, a week, a month and a quarter; future cells refuse; Escape closes it', async () => {
  const p = await review(weekDoc());
  await p.click('#rvPeriod');
  assert.equal(await p.pickerOpen(), true);
  assert.equal(await p.text('#rangePicker .rp-title'), '2026年3月');
  assert.equal(await p.pickerCell('17').getAttribute('title'), '3月17日 · 周二 · 2 条记录');
  assert.equal(await p.pickerCell('16').evaluate((b) => b.classList.contains('has-dot')), true);
  assert.equal(await p.pickerCell('19').isDisabled(), true, 'no day after today');
  assert.equal(await p.page.locator('#rangePicker [data-act="rangePickStep"][data-dir="1"]').isDisabled(), true);
  await p.click('#rangePicker [data-act="rangePickStep"][data-dir="-1"]');
  assert.equal(await p.text('#rangePicker .rp-title'), '2026年2月');
  await p.pickerCell('10').click();
  assert.equal(await p.pickerOpen(), false);
  assert.equal(await p.periodLabel(), '2月10日 · 周二');
  assert.equal(await p.focused(), 'rvPeriod');

  await p.chooseRange('week');
  await p.click('#rvPeriod');
  assert.equal(await p.text('#rangePicker .rp-hint'), '点击某天选中所在周');
  await p.pickerCell('12').click();
  assert.equal(await p.periodLabel(), '3月9日 – 3月15日');

  await p.chooseRange('month');
  await p.click('#rvPeriod');
  assert.equal(await p.pickerCell('3月').textContent(), '3月5 条');
  assert.equal(await p.pickerCell('4月').isDisabled(), true);
  await p.pickerCell('2月').click();
  assert.equal(await p.periodLabel(), '2026年2月');

  await p.chooseRange('quarter');
  await p.click('#rvPeriod');
  await p.click('#rangePicker [data-act="rangePickStep"][data-dir="-1"]');
  assert.equal(await p.text('#rangePicker .rp-title'), '2025年');
  await p.pickerCell('Q4').click();
  assert.equal(await p.periodLabel(), '2025 Q4（10月 – 12月）');

  await p.click('#rvPeriod');
  await p.key('Escape');
  assert.equal(await p.pickerOpen(), false);
  assert.equal(await p.focused(), 'rvPeriod', 'Escape gives the keyboard back to the label');
  await p.click('#rvPeriod');
  await p.click('#rangePicker .rp-today');
  assert.equal(await p.periodLabel(), '2026 Q1（1月 – 3月）');
  const saved = (await p.saved()).at(-1);
  assert.deepEqual([saved.range, saved.rangeAnchor], ['quarter', at(1, 0, 0, 0)]);
  await p.close();
});

test('filters: the list select, status and priority in their panel, Clear; each change starts from the first page', async () => {
  const p = await review(weekDoc({ range: 'week', rangeAnchor: at(16), page: 2 }));
  assert.equal(await p.reviewCounts(), '完成 3 未完成 2');
  await p.page.selectOption('#rvCat', 'l1');
  assert.deepEqual(await p.rowTexts(), ['学习完成']);
  let saved = (await p.saved()).at(-1);
  assert.deepEqual([saved.reportCat, saved.page], ['l1', 1]);
  await p.page.selectOption('#rvCat', 'all');

  await p.click('#rvFilter');
  assert.equal(await p.filterPanelOpen(), true);
  assert.equal(await p.text('#rvDist'), '本区间完成分布：工作 2 · 学习 1');
  await p.click('#rvPanel [data-act="revStatus"][data-value="done"]');
  assert.equal(await p.filterPanelOpen(), true, 'the panel stays open');
  assert.equal(await p.reviewCounts(), '完成 3 未完成 0 已筛选');
  assert.deepEqual(await p.rowTexts(), ['周一完成', '学习完成', '今天完成']);
  await p.click('#rvPanel [data-act="revPrio"][data-value="prio"]');
  assert.deepEqual(await p.emptyReview(), [{ title: '当前筛选下没有记录', text: '该区间共有 5 条记录，但都被「已完成 · 优先」筛掉了。' }]);
  assert.equal(await p.text('#rvFilter'), '筛选 2');
  assert.equal(await p.text('#rvDist'), '本区间完成分布：工作 2 · 学习 1', 'the split ignores status and priority');
  await p.key('Escape');
  assert.equal(await p.filterPanelOpen(), false);
  assert.equal(await p.focused(), 'rvFilter');
  await p.click('#rvBody [data-act="revClear"]');
  assert.equal(await p.reviewCounts(), '完成 3 未完成 2');
  saved = (await p.saved()).at(-1);
  assert.deepEqual([saved.revStatus, saved.revPrio], ['all', 'all']);

  await p.click('#rvFilter');
  await p.click('#rvPanel [data-act="revPrio"][data-value="normal"]');
  await p.click('#rvPanel .rv-clear');
  assert.equal(await p.reviewCounts(), '完成 3 未完成 2');
  assert.equal(await p.filterPanelOpen(), true);
  await p.close();

  const e = await review(weekDoc({ range: 'week', rangeAnchor: at(16) }), { lang: 'en' });
  await e.click('#rvFilter');
  assert.deepEqual(await e.page.locator('#rvPanel .seg-btn').allTextContents(), ['All', 'Not done', 'Done', 'All', 'Priority', 'Normal']);
  await e.click('#rvPanel [data-act="revStatus"][data-value="pending"]');
  assert.equal(await e.reviewCounts(), 'Done 0 Not done 2 Filtered');
  assert.equal(await e.text('#rvDist'), 'Completed in this period: 工作 2 · 学习 1');
  await e.close();
});

test('paging by 20: 45 rows make three pages; the pager moves; a list change returns to the first', async () => {
  const doc = weekDoc();
  for (let i = 0; i < 43; i++) doc.lists.work.tasks.push(task('行 ' + i, at(18, 0, i)));
  const p = await review(doc);
  assert.equal((await p.rowTexts()).length, 20);
  assert.equal(await p.text('.tl-pager .tl-pageno'), '1 / 3');
  assert.equal(await p.page.locator('.tl-pager [data-act="revPage"]').first().isDisabled(), true);
  await p.click('#rvPageNext');
  assert.deepEqual([await p.text('.tl-pager .tl-pageno'), await p.focused()], ['2 / 3', 'rvPageNext']);
  await p.click('.tl-pager [data-act="revPage"]:last-child');
  assert.deepEqual((await p.rowTexts()).length, 5);
  assert.equal(await p.page.locator('.tl-pager [data-act="revPage"]:last-child').isDisabled(), true);
  await p.page.selectOption('#rvCat', 'work');
  assert.equal(await p.text('.tl-pager .tl-pageno'), '1 / 3');
  await p.page.selectOption('#rvCat', 'l1');
  assert.equal(await p.visible('.tl-pager'), false, 'no pager for one page');
  await p.close();
});

test('"Not done" completes the task through the page: the row turns done, the document goes to the native side', async () => {
  const p = await review(weekDoc());
  assert.equal(await p.badge(), '1 件');
  const button = p.page.locator('.tl-row', { hasText: '今天未完成' }).locator('.tl-undone');
  assert.deepEqual([await button.textContent(), await button.getAttribute('title')], ['未完成', '标记完成']);
  await button.click();
  assert.equal(await p.page.locator('.tl-row', { hasText: '今天未完成' }).locator('.tl-status').textContent(), '✓ 已完成');
  assert.equal(await p.reviewCounts(), '完成 2 未完成 0');
  assert.equal(await p.badge(), '2 件');
  const sent = (await p.saved()).at(-1).lists.work.tasks.find((t) => t.text === '今天未完成');
  assert.deepEqual([sent.done, sent.completedAt, sent.prio], [true, NOW, false]);
  await p.close();

  const e = await review(weekDoc({ range: 'week', rangeAnchor: at(16) }), { lang: 'en' });
  const prio = e.page.locator('.tl-row', { hasText: '周二优先' });
  assert.equal(await prio.locator('.tl-time').getAttribute('title'), 'Created 14:00');
  await prio.locator('.tl-undone').focus();
  await e.key('Enter');
  assert.deepEqual(await e.rowTexts(), ['周一完成', '学习完成', '周二优先', '今天完成', '今天未完成'], 'done now, it moves from Tuesday to today');
  assert.equal(await e.page.locator('.tl-row.is-done', { hasText: '周二优先' }).count(), 1);
  await e.close();
});

test('empty states and the report button in both languages', async () => {
  const cases = [
    { lang: 'zh', extra: { rangeAnchor: at(10) },
      empty: { title: '这一天还没有任何记录', text: '可以用左箭头看向前一天，或在悬浮窗里记下一件。' },
      tip: '当前区间与筛选下没有记录', label: '生成报告' },
    { lang: 'en', extra: { range: 'week', rangeAnchor: at(2) },
      empty: { title: 'No records this week yet', text: 'Add your first task to see the week take shape.' },
      tip: 'No records under the current range and filters', label: 'Generate report' },
    { lang: 'en', extra: { range: 'month', rangeAnchor: at(1, 0, 0, 1), reportCat: 'l1' },
      empty: { title: 'No records in “学习” for this period', text: 'Try another list, or switch to a different time range.' },
      tip: 'No records under the current range and filters', label: 'Generate report' },
    { lang: 'zh', extra: { rangeAnchor: at(16), reportCat: 'work' },
      empty: { title: '「工作」新增的 1 件都已完成', text: '完成时间不在这个范围内，翻到完成它的那段时间就能看到。' },
      tip: '当前区间与筛选下没有记录', label: '生成报告', doneElsewhere: true },
  ];
  for (const c of cases) {
    const doc = weekDoc(c.extra);
    if (c.doneElsewhere) doc.lists.work.tasks = [task('周一新增', at(16, 9), at(17, 9))];
    const p = await review(doc, { lang: c.lang });
    assert.deepEqual(await p.emptyReview(), [c.empty], c.empty.title);
    assert.deepEqual([await p.text('#rvReport'), await p.page.getAttribute('#rvReport', 'title'), await p.page.getAttribute('#rvReport', 'aria-disabled')],
      [c.label, c.tip, 'true'], c.empty.title);
    await p.close();
  }
  const p = await review(weekDoc(), { lang: 'en' });
  assert.deepEqual([await p.page.getAttribute('#rvReport', 'title'), await p.page.getAttribute('#rvReport', 'aria-disabled')],
    ['Export a report for the current range and filters', null]);
  await p.close();
});
