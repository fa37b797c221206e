// The Reports view: generating from the review's period and filters, the
// archive, reading, copying with the clipboard read back, deleting with its
// confirmation and undo, and old text bodies.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const MAIN = '?surface=main&shell=card';
const ZONE = 'Asia/Shanghai';
// Local time in Shanghai (UTC+8, no daylight saving).
const sh = (y, m, d, h = 0, min = 0) => Date.UTC(y, m, d, h - 8, min);
const NOW = sh(2025, 10, 19, 15);

function reviewDoc(extra = {}) {
  const doc = nativeDoc({ range: 'week', rangeAnchor: sh(2025, 10, 19), reports: [], ...extra });
  doc.lists.work.tasks = [
    { id: 't1', text: '写周报', done: true, createdAt: sh(2025, 10, 17, 9), completedAt: sh(2025, 10, 18, 10, 30) },
    { id: 't2', text: '<img src=x onerror="window.__hit=1">买菜', done: false, prio: true, createdAt: sh(2025, 10, 19, 8, 5) },
  ];
  doc.lists.l1.tasks = [{ id: 't3', text: '读书', done: true, createdAt: sh(2025, 10, 19, 7), completedAt: sh(2025, 10, 19, 9) }];
  return doc;
}

// Two archived reports: a week of one list with a filter, and a day of all lists.
function archive() {
  return [
    {
      id: 'week:2025-11-10:l1|status=done', type: 'week', start: sh(2025, 10, 10), cat: 'l1', catName: '学习',
      status: 'done', prio: 'all', done: 4, left: 0, createdAt: sh(2025, 10, 18, 20, 5),
      doc: [{ k: 'title', t: 'Tessary待办 · 该周报告 · 学习' }, { k: 'sec', t: '概览' }, { k: 'item', t: '完成 4 件' }],
      text: 'Tessary待办 · 该周报告 · 学习\n\n概览\n  完成 4 件\n',
    },
    {
      id: 'day:2025-11-03:all', type: 'day', start: sh(2025, 10, 3), cat: 'all', catName: '全部', status: 'all', prio: 'all',
      done: 2, left: 1, createdAt: sh(2025, 10, 3, 18, 0),
      doc: [{ k: 'title', t: 'Tessary待办 · 11月3日报告' }], text: 'Tessary待办 · 11月3日报告\n',
    },
  ];
}

async function mainPage(doc, options = {}) {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct', time: NOW, timezoneId: ZONE, ...options });
  await p.receive('stateLoaded', JSON.stringify(doc));
  await p.clearCalls();
  return p;
}

// The Review's generate button. Forced: a refused button is still clicked as
// a user clicks it, and the page must ignore it.
function generate(p) {
  return p.page.locator('#rvReport').click({ force: true });
}

test('generating saves the report of the review\'s period, shows the archive and flashes its row', async () => {
  const p = await mainPage(reviewDoc({ reports: archive() }));
  await generate(p);
  assert.deepEqual(await p.toasts(), ['已存入报告']);
  assert.deepEqual([await p.activeNav(), await p.title(), await p.subtitle()], ['report', '报告', '仅留档 · 共 3 份']);
  assert.deepEqual(await p.reportRowIds(), ['week:2025-11-17:all', 'week:2025-11-10:l1|status=done', 'day:2025-11-03:all']);
  const first = p.reportRows().first();
  assert.equal(await first.evaluate((el) => el.classList.contains('is-flash')), true);
  assert.deepEqual((await first.innerText()).split(/\s*\n\s*/),
    ['周报', '全部', '11月17日 – 11月23日', '生成于 11月19日 15:00', '完成 2 件 · 未完成 1 件', '删除']);

  const saved = (await p.saved()).at(-1);
  const report = saved.reports[0];
  assert.equal(saved.view, 'report');
  assert.deepEqual([report.id, report.type, report.start, report.cat, report.catName, report.done, report.left, report.createdAt],
    ['week:2025-11-17:all', 'week', sh(2025, 10, 17), 'all', '全部', 2, 1, NOW]);
  assert.equal(report.text.split('\n')[0], 'Tessary待办 · 本周报告');
  assert.deepEqual(report.doc.at(-1), { k: 'item', t: '工作 · <img src=x onerror="window.__hit=1">买菜（优先） · 11月19日 08:05 创建' });

  await p.tick(1799);
  assert.equal(await first.evaluate((el) => el.classList.contains('is-flash')), true);
  await p.tick(2);
  assert.equal(await first.evaluate((el) => el.classList.contains('is-flash')), false, 'the flash ends after 1800 ms');

  // Made again later for the same period and filters: one report, the newer, on top.
  await p.tick(60000);
  await p.nav('review');
  await generate(p);
  const again = (await p.saved()).at(-1).reports;
  assert.deepEqual(again.map((r) => r.id), ['week:2025-11-17:all', 'week:2025-11-10:l1|status=done', 'day:2025-11-03:all']);
  assert.equal(again[0].createdAt, NOW + 61801);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('filters reach the report: its id, list, filter line and counts; nothing to report does nothing', async () => {
  const p = await mainPage(reviewDoc({ reportCat: 'work', revStatus: 'pending', revPrio: 'prio' }), { lang: 'en' });
  await generate(p);
  assert.deepEqual(await p.toasts(), ['Report saved']);
  assert.deepEqual(await p.reportRowIds(), ['week:2025-11-17:work|status=pending|prio=prio']);
  assert.deepEqual((await p.reportRows().first().innerText()).split(/\s*\n\s*/),
    ['Weekly', '工作', 'Nov 17 – Nov 23', 'Generated Nov 19 15:00 · Filter: Not done · Priority', 'Done 0 · Not done 1', 'Delete']);
  assert.equal(await p.text('.rep-archive-head'), 'Archive · 1 report; generate a new one next to the range controls in Review.');
  await p.close();

  const q = await mainPage(reviewDoc({ rangeAnchor: sh(2025, 9, 1) }));
  await generate(q);
  assert.deepEqual([await q.toasts(), (await q.state()).reports, await q.activeNav()], [[], [], 'review']);
  assert.equal(await q.page.locator('#rvReport').getAttribute('aria-disabled'), 'true');
  await q.close();
});

test('reading a report: header, body, note, subtitle, back; with the keyboard', async () => {
  const p = await mainPage(reviewDoc({ view: 'report', reports: archive() }));
  await p.reportRows().first().locator('.rep-open').focus();
  await p.key('Enter');
  assert.equal((await p.state()).reportView, 'week:2025-11-10:l1|status=done');
  assert.deepEqual(await p.page.locator('.rep-read-meta > span').allTextContents(),
    ['周报', '11月10日 – 11月16日', '学习', '已完成', '生成于 11月18日 20:05']);
  assert.deepEqual(await p.reportBlocks(),
    [['rep-title', 'Tessary待办 · 该周报告 · 学习'], ['rep-sec', '概览'], ['rep-item', '完成 4 件']]);
  assert.equal(await p.text('.rep-note'), '回看态只读；需要删除时返回列表，在对应一行右侧删除。');
  assert.deepEqual([await p.title(), await p.subtitle()], ['报告', '回看 · 周报 · 11月10日 – 11月16日']);
  assert.equal(await p.page.locator('.rep-del').count(), 0, 'no deleting while reading');
  await p.page.locator('#repBack').focus();
  await p.key('Enter');
  assert.deepEqual([(await p.state()).reportView, await p.subtitle()], [null, '仅留档 · 共 2 份']);
  await p.openReportRow(1);
  await p.nav('report');
  assert.equal((await p.state()).reportView, null, 'choosing Reports closes the open report');
  await p.close();
});

test('user text is text: task texts and list names are never markup', async () => {
  const doc = reviewDoc();
  doc.lists.work.name = '<b id="bad">工作</b>';
  const p = await mainPage({ ...doc, reportCat: 'work' });
  await generate(p);
  assert.equal(await p.page.locator('#viewRoot #bad').count(), 0);
  assert.equal(await p.text('.rep-row .list-name'), '<b id="bad">工作</b>');
  await p.openReportRow(0);
  assert.equal(await p.page.locator('.rep-doc img').count(), 0);
  assert.match(await p.text('.rep-doc'), /<img src=x onerror/);
  assert.equal(await p.page.evaluate(() => window.__hit), undefined);
  await p.close();
});

test('copying puts the plain text on the clipboard: the selection first, the clipboard interface next', async () => {
  const p = await mainPage(reviewDoc());
  await p.grantClipboard();
  await generate(p);
  const text = (await p.state()).reports[0].text;
  await p.openReportRow(0);
  await p.page.evaluate(async () => {
    await navigator.clipboard.writeText('before');
    const select = document.execCommand.bind(document);
    const write = navigator.clipboard.writeText.bind(navigator.clipboard);
    window.__ways = [];
    document.execCommand = (c) => { window.__ways.push('selection'); return select(c); };
    navigator.clipboard.writeText = (t) => { window.__ways.push('clipboard'); return write(t); };
  });
  await p.click('#repCopy');
  assert.deepEqual(await p.toasts(), ['已存入报告', '报告已复制到剪贴板']);
  assert.deepEqual([await p.clipboard(), await p.page.evaluate(() => window.__ways)], [text, ['selection']]);
  assert.equal(await p.page.evaluate(() => document.activeElement.id), 'repCopy', 'the keyboard stays on the button');
  assert.equal(await p.page.locator('textarea.copy-buffer').count(), 0);

  // The selection copy refused: the asynchronous clipboard takes it.
  await p.page.evaluate(async () => {
    await navigator.clipboard.writeText('before');
    window.__ways = [];
    document.execCommand = () => { window.__ways.push('selection'); return false; };
  });
  await p.tick(3000);
  await p.click('#repCopy');
  await p.page.waitForFunction(() => document.querySelectorAll('#toastWrap .toast:not(.is-leaving)').length === 1);
  assert.deepEqual([await p.toasts(), await p.clipboard(), await p.page.evaluate(() => window.__ways)],
    [['报告已复制到剪贴板'], text, ['selection', 'clipboard']]);

  // Both refused.
  await p.page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('denied'));
  });
  await p.tick(3000);
  await p.click('#repCopy');
  await p.page.waitForFunction(() => document.querySelectorAll('#toastWrap .toast:not(.is-leaving)').length === 1);
  assert.deepEqual(await p.toasts(), ['复制失败，可手动选择文本']);
  await p.close();
});

test('an old report without blocks reads as blocks rebuilt from its text, and copies without its marks', async () => {
  const legacy = {
    id: 'week:2025-11-10:all', type: 'week', start: sh(2025, 10, 10), cat: 'all', done: 1, left: 1, createdAt: sh(2025, 10, 16, 9),
    text: '# Tessary待办 · 该周报告\n11月10日 – 11月16日\n\n## 概览\n- [x] **完成** 1 件\n\n## 未完成\n- [ ] [工作] 写报告',
  };
  const p = await mainPage(reviewDoc({ view: 'report', reports: [legacy] }), { lang: 'en' });
  await p.grantClipboard();
  await p.openReportRow(0);
  assert.deepEqual(await p.reportBlocks(), [
    ['rep-title', 'Tessary待办 · 该周报告'], ['rep-meta', '11月10日 – 11月16日'], ['rep-sec', '概览'],
    ['rep-item', '完成 1 件'], ['rep-sec', '未完成'], ['rep-item', '工作 · 写报告'],
  ], 'a Chinese body stays Chinese in the English interface');
  await p.click('#repCopy');
  assert.equal(await p.clipboard(), 'Tessary待办 · 该周报告\n11月10日 – 11月16日\n\n概览\n  完成 1 件\n\n未完成\n  工作 · 写报告\n');
  assert.deepEqual(await p.toasts(), ['Report copied to clipboard']);
  await p.close();
});

test('the archive: list tags, an empty archive, both languages', async () => {
  const reports = archive();
  reports.push({ id: 'month:2025-10-01:l9', type: 'month', start: sh(2025, 9, 1), cat: 'l9', catName: '', done: 1, left: 0, createdAt: 1 });
  reports[0].catName = '完成';
  const p = await mainPage(reviewDoc({ view: 'report', reports }), { lang: 'en' });
  assert.deepEqual(await p.page.locator('.rep-tag').allTextContents(), ['完成', 'All', 'Deleted list'],
    'a stored list name stays as typed, untranslated');
  assert.deepEqual(await p.page.locator('.rep-counts').allTextContents(), ['Done 4', 'Done 2 · Not done 1', 'Done 1']);
  assert.deepEqual(await p.page.locator('.rep-type').allTextContents(), ['Weekly', 'Daily', 'Monthly']);
  await p.close();

  const q = await mainPage(reviewDoc({ view: 'report' }));
  assert.equal(await q.text('.rep-archive-head'), '仅留档 · 共 0 份；生成入口在回顾视图的区间控件旁。');
  assert.equal(await q.text('.rep-empty'), '还没有生成过报告，在回顾里选好区间和分类后生成');
  assert.equal(await q.reportRows().count(), 0);
  await q.close();
});

test('deleting asks first: Escape and Cancel keep the report, confirming removes it, Undo puts it back', async () => {
  const p = await mainPage(reviewDoc({ view: 'report', reports: archive() }));
  const ids = await p.reportRowIds();

  await p.deleteReportRow(1);
  assert.equal(await p.text('#repDelTitle'), '删除报告');
  assert.equal(await p.text('#repDelText'), '删除「日报 · 11月3日 · 周一」？删除后可在提示里点「撤销」恢复。');
  assert.equal(await p.page.evaluate(() => document.activeElement.id), 'repDelConfirm');
  assert.equal((await p.state()).pendingDelReport, 'day:2025-11-03:all');
  await p.key('Escape');
  assert.deepEqual([await p.visible('#modalCard'), (await p.state()).pendingDelReport, await p.reportRowIds()], [false, null, ids]);

  await p.deleteReportRow(1);
  await p.click('#repDelCancel');
  assert.deepEqual([await p.visible('#modalCard'), await p.reportRowIds(), await p.saved()], [false, ids, []]);

  // A document from the native side while the dialog is open does not undo the choice.
  await p.deleteReportRow(0);
  await p.receive('applyState', JSON.stringify(reviewDoc({ view: 'report', reports: archive(), useTick: 7 })));
  assert.equal(await p.visible('#repDelConfirm'), true);
  await p.page.locator('#repDelConfirm').focus();
  await p.key('Enter');
  assert.deepEqual(await p.reportRowIds(), [ids[1]]);
  assert.equal(await p.visible('#modalCard'), false);
  assert.deepEqual(await p.toasts(), ['已删除「周报 · 11月10日 – 11月16日」']);
  assert.equal(await p.undoToast().textContent(), '撤销');
  assert.deepEqual((await p.saved()).at(-1).reports.map((r) => r.id), [ids[1]]);

  await p.undoToast().click();
  assert.deepEqual(await p.reportRowIds(), ids, 'back at its old place');
  assert.deepEqual(await p.toasts(), ['已撤销删除']);
  assert.deepEqual((await p.saved()).at(-1).reports.map((r) => r.id), ids);
  await p.close();
});

test('each deletion has its own undo for 5200 ms; a report goes back at most at the end', async () => {
  const p = await mainPage(reviewDoc({ view: 'report', reports: archive() }), { lang: 'en' });
  const ids = await p.reportRowIds();
  await p.deleteReportRow(1);
  assert.equal(await p.text('#repDelText'), 'Delete “Daily · Nov 3 · Mon”? You can restore it with Undo right after.');
  await p.click('#repDelConfirm');
  await p.deleteReportRow(0);
  await p.click('#repDelConfirm');
  assert.deepEqual(await p.toasts(), ['Deleted “Daily · Nov 3 · Mon”', 'Deleted “Weekly · Nov 10 – Nov 16”']);
  assert.equal(await p.reportRows().count(), 0);

  // The first deletion's undo: index 1 of an empty archive is its end.
  await p.page.locator('#toastWrap .toast', { hasText: 'Daily' }).locator('.toast-act').click();
  assert.deepEqual(await p.reportRowIds(), [ids[1]]);
  assert.deepEqual(await p.toasts(), ['Deleted “Weekly · Nov 10 – Nov 16”', 'Deletion undone']);

  await p.tick(5199);
  assert.equal(await p.undoToast().count(), 1);
  await p.tick(2);
  assert.equal(await p.undoToast().count(), 0, 'the undo is gone after 5200 ms');
  assert.deepEqual(await p.reportRowIds(), [ids[1]]);
  await p.close();
});
