// The frame: navigation and titles, the first-run card, the title bar and its
// window buttons, the More menu, the tray notice, the badge and the midnight
// refresh.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const MAIN = '?surface=main&shell=card';

async function mainPage(extra = {}, options = {}) {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct', ...options });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc(extra)));
  await p.clearCalls();
  return p;
}

test('the first-run card until a view is chosen or "Get started" is pressed', async () => {
  const p = await mainPage({ welcomeDone: false });
  assert.equal(await p.visible('#beginUse'), true);
  assert.deepEqual([await p.title(), await p.subtitle()], ['回顾', '首次使用 · 欢迎']);
  await p.click('#beginUse');
  assert.deepEqual([await p.title(), await p.subtitle()], ['回顾', '']);
  assert.equal(await p.visible('#beginUse'), false);
  assert.deepEqual(await p.toasts(), ['已开始使用']);
  assert.equal((await p.saved()).at(-1).welcomeDone, true);
  await p.close();

  const q = await mainPage({ welcomeDone: false });
  await q.nav('lists');
  await q.nav('review');
  assert.equal(await q.visible('#beginUse'), false, 'choosing any view ends the first run');
  assert.equal((await q.state()).welcomeDone, true);
  await q.close();
});

test('choosing views: titles, subtitles, highlight, page reset, report closed', async () => {
  const doc = nativeDoc({ page: 3, reportView: 'day:2025-01-01:all', reports: [{ id: 'a' }, { id: 'b' }] });
  doc.lists.work.tasks = [{ id: 't1', text: 'a', done: false }, { id: 't2', text: 'b', done: false }, { id: 't3', text: 'c', done: true }];
  const p = await mainPage(doc);
  assert.equal(await p.activeNav(), 'review');
  await p.nav('lists');
  assert.deepEqual([await p.title(), await p.subtitle(), await p.activeNav()], ['清单', '2 个清单 · 2 件待办', 'lists']);
  assert.equal((await p.state()).page, 1);
  await p.nav('report');
  assert.deepEqual([await p.title(), await p.subtitle()], ['报告', '仅留档 · 共 2 份']);
  assert.equal((await p.state()).reportView, null);
  assert.equal(await p.text('#viewRoot .view-title'), '报告');
  assert.deepEqual((await p.saved()).map((d) => d.view), ['lists', 'report']);
  await p.close();
});

test('a redraw keeps the inner scroll position; switching views resets it', async () => {
  const p = await mainPage({ view: 'lists' });
  await p.page.evaluate(() => {
    // Sized through the style object: the page's policy refuses style attributes in markup.
    window.todoPage.registerView('lists', {
      render: () => '<div class="page-scroll" id="tall"><div>long</div></div>',
      mounted: (root) => { root.querySelector('#tall > div').style.height = '4000px'; },
    });
    window.todoPage.renderMain(true);
    document.getElementById('tall').scrollTop = 900;
  });
  await p.receive('applyState', JSON.stringify(nativeDoc({ view: 'lists', useTick: 9 })));
  assert.equal(await p.page.evaluate(() => document.getElementById('tall').scrollTop), 900);
  await p.nav('review');
  await p.nav('lists');
  assert.equal(await p.page.evaluate(() => document.getElementById('tall').scrollTop), 0);
  assert.equal(await p.page.locator('#mainScroll').evaluate((el) => getComputedStyle(el).overflowY), 'hidden',
    'outside the first-run card only the view scrolls');
  await p.close();
});

test('window buttons go to the native side; without it the page hides its own window', async () => {
  const p = await mainPage();
  await p.click('#minBtn');
  await p.click('#closeBtn');
  assert.deepEqual((await p.calls()).map((c) => [c.name, c.argc, ...c.args]),
    [['requestMinimize', 1, 'main'], ['requestClose', 1, 'main']]);
  assert.equal(await p.mainShown(), true);
  await p.close();

  for (const [tray, text] of [[true, '已收到托盘，悬浮窗继续运行；「退出」只在更多菜单与托盘菜单'],
    [false, '主窗口已关闭 · 托盘图标已关闭，需要重新运行程序']]) {
    for (const button of ['#minBtn', '#closeBtn']) {
      const q = await TodoPage.open(env, {});
      await q.receive('applyState', JSON.stringify(nativeDoc({ trayIcon: tray })));
      await q.click(button);
      assert.equal(await q.mainShown(), false, button);
      assert.deepEqual(await q.toasts(), [text]);
      await q.click('#deskShowMain');
      assert.equal(await q.mainShown(), true);
      await q.close();
    }
  }
});

test('a press on the title bar starts the native window drag, but not on its buttons', async () => {
  const p = await mainPage();
  await p.more();
  const box = await p.page.locator('#mwTitle').boundingBox();
  await p.page.mouse.move(box.x + 5, box.y + 5);
  await p.page.mouse.down();
  await p.page.mouse.up();
  assert.equal(await p.menuOpen(), false, 'the drag closes an open popover');
  const more = await p.page.locator('#moreBtn').boundingBox();
  await p.page.mouse.move(more.x + 5, more.y + 5);
  await p.page.mouse.down({ button: 'left' });
  await p.page.mouse.up();
  await p.page.mouse.move(box.x + 5, box.y + 5);
  await p.page.mouse.down({ button: 'right' });
  await p.page.mouse.up({ button: 'right' });
  assert.deepEqual((await p.calls('beginWindowDrag')).map((c) => [c.argc, ...c.args]), [[1, 'main']]);
  await p.close();
});

test('a menu opened from the keyboard is walked with the arrow keys, Home and End', async () => {
  const p = await mainPage();
  await p.page.focus('#moreBtn');
  await p.key('Enter');
  const focused = () => p.page.evaluate(() => document.activeElement.textContent);
  assert.equal(await focused(), '建议反馈');
  const walk = [['ArrowDown', '检查更新'], ['ArrowDown', '查看官网'], ['End', '退出软件'], ['ArrowDown', '建议反馈'],
    ['ArrowUp', '退出软件'], ['ArrowUp', '基本设置'], ['Home', '建议反馈']];
  for (const [key, item] of walk) {
    await p.key(key);
    assert.equal(await focused(), item, key);
  }
  await p.key('ArrowDown');
  await p.key('Enter');
  assert.equal(await p.menuOpen(), false);
  assert.ok(await p.page.locator('#modalCard.is-open #updDialog').isVisible(), 'Enter on "Check for updates" opens its dialog');
  await p.close();
});

test('the More menu: toggled by its button, closed by a click outside, kept by a click inside', async () => {
  const p = await mainPage();
  await p.more();
  assert.equal(await p.menuOpen(), true);
  assert.deepEqual(await p.page.locator('#moreMenu .menu-item').allTextContents(),
    ['建议反馈', '检查更新', '查看官网', '基本设置', '退出软件']);
  await p.click('#moreMenu .menu-head');
  assert.equal(await p.menuOpen(), true);
  await p.more();
  assert.equal(await p.menuOpen(), false);
  await p.more();
  await p.click('#viewRoot');
  assert.equal(await p.menuOpen(), false);
  // the menu opens under its button, its right edge at the button's
  await p.more();
  const [menu, button] = [await p.page.locator('#pop').boundingBox(), await p.page.locator('#moreBtn').boundingBox()];
  assert.ok(Math.abs(menu.x + menu.width - (button.x + button.width)) < 1.5);
  assert.ok(Math.abs(menu.y - (button.y + button.height + 6)) < 1.5);
  await p.close();
});

test('More menu entries in the program', async () => {
  const p = await mainPage();
  for (const act of ['feedback', 'site', 'goCheckUpdate', 'settings', 'quit']) {
    await p.more();
    await p.menuItem(act);
    assert.equal(await p.menuOpen(), false, act);
    // Their dialogs cover the title bar.
    if (act === 'settings' || act === 'goCheckUpdate') await p.key('Escape');
  }
  const calls = (await p.calls()).map((c) => [c.name, c.argc, ...c.args]);
  const feedback = new URL(calls[0][2]);
  assert.equal(feedback.origin + feedback.pathname, 'https://account.morvanta.com/feedback.html');
  assert.equal(feedback.searchParams.get('productName'), 'Tessary待办');
  assert.equal(feedback.searchParams.has('lan'), false);
  assert.deepEqual(calls.slice(1), [
    ['openExternal', 1, 'https://www.morvanta.com/'],
    ['requestShow', 1, 'main'],
    ['checkUpdate', 0],
    ['requestShow', 1, 'main'],
    ['requestQuit', 0],
  ]);
  await p.close();
});

test('More menu entries in a plain browser: a new tab, and quitting shows the exit screen', async () => {
  const p = await TodoPage.open(env, { locale: 'en-US' });
  await p.more();
  await p.menuItem('feedback');
  const [[url, target, features]] = await p.opened();
  assert.equal(new URL(url).searchParams.get('lan'), 'en');
  assert.equal(new URL(url).host, 'account.plintock.com');
  assert.deepEqual([target, features], ['_blank', 'noopener']);
  await p.more();
  await p.menuItem('quit');
  assert.equal(await p.visible('#exitScreen'), true);
  assert.equal(await p.mainShown(), false);
  assert.equal((await p.state()).exited, true);
  await p.page.evaluate(() => window.todoPage.showMain());
  assert.equal(await p.mainShown(), false, 'nothing comes back after the exit');
  await p.close();
});

test('the tray notice strip follows the tray icon setting', async () => {
  const p = await mainPage({ trayIcon: false });
  assert.equal(await p.visible('#trayStrip'), true);
  assert.equal(await p.text('#trayStrip strong'), '托盘图标已关闭');
  await p.receive('applyState', JSON.stringify(nativeDoc({ trayIcon: true })));
  assert.equal(await p.visible('#trayStrip'), false);
  await p.close();
});

test('a native notice stays over the welcome until dismissed, in either language', async () => {
  const file = '/home/u/文档/清单/data.json.unreadable-20250301-090000';
  for (const [lang, title, button] of [['zh', '任务文件无法读取', '知道了'],
    ['en', 'Your task file could not be read', 'Got it']]) {
    const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct', lang });
    // It may come before the state: a first run's empty document follows.
    await p.receive('applyNotice', JSON.stringify({ title, text: 'kept', file }));
    await p.receive('stateLoaded', '');
    assert.equal(await p.visible('#noticeStrip'), true);
    assert.equal(await p.visible('#beginUse'), true, 'the welcome is still there');
    assert.deepEqual(await p.page.locator('#noticeStrip').evaluate((el) => [
      el.querySelector('.notice-title').textContent, el.querySelector('.notice-file').textContent]),
    [title, file], 'the file name is shown as it is, never translated');
    assert.equal(await p.text('#noticeStrip .notice-close'), button);
    // Redraws leave it; a blank or broken notice changes nothing.
    await p.receive('applyState', JSON.stringify(nativeDoc()));
    await p.receive('applyNotice', '{broken');
    await p.receive('applyNotice', JSON.stringify({ title: '' }));
    assert.equal(await p.text('#noticeStrip .notice-title'), title);
    await p.click('#noticeStrip .notice-close');
    assert.equal(await p.visible('#noticeStrip'), false);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('a notice with an id stays until the native side clears it, over the start notice', async () => {
  const start = { title: 'Your task file could not be read', text: 'kept', file: '/home/u/data.json.unreadable-20250301-090000' };
  for (const [lang, failing, worse] of [
    ['zh', '更改未能保存：Is a directory', '更改未能保存：No space left on device'],
    ['en', 'changes are not being saved: Is a directory', 'changes are not being saved: No space left on device']]) {
    const p = await mainPage({}, { lang });
    const shown = async () => (await p.visible('#noticeStrip')) && await p.text('#noticeStrip .notice-title');
    const save = (title) => p.receive('applyNotice', JSON.stringify({ id: 'save', title, text: 'stay', file: '/home/u/data.json' }));
    await p.receive('applyNotice', JSON.stringify(start));
    await save(failing);
    assert.equal(await shown(), failing);
    assert.equal(await p.visible('#noticeStrip .notice-close'), false, 'it has no button: it goes by itself');
    assert.equal(await p.text('#noticeStrip .notice-file'), '/home/u/data.json');
    // Another reason replaces it; redraws and a blank notice without an id leave it.
    await save(worse);
    await p.receive('applyState', JSON.stringify(nativeDoc()));
    await p.receive('applyNotice', JSON.stringify({ title: '' }));
    assert.equal(await shown(), worse);
    // Cleared, the start notice under it is back with its button.
    await p.receive('applyNotice', JSON.stringify({ id: 'save', title: '' }));
    assert.equal(await shown(), start.title);
    assert.equal(await p.visible('#noticeStrip .notice-close'), true);
    await p.click('#noticeStrip .notice-close');
    assert.equal(await p.visible('#noticeStrip'), false);
    // Alone, it shows and goes the same way.
    await save(failing);
    assert.equal(await shown(), failing);
    await p.receive('applyNotice', JSON.stringify({ id: 'save', title: '' }));
    assert.equal(await p.visible('#noticeStrip'), false);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('after midnight the Review badge shows nothing without any user action', async () => {
  process.env.TZ = 'Europe/Berlin';
  const night = new Date(2025, 2, 29, 23, 59, 50).getTime();   // the night the clocks go forward
  const doc = nativeDoc();
  doc.lists.work.tasks = [{ id: 't1', text: 'a', done: true, completedAt: night - 3600000 },
    { id: 't2', text: 'b', done: true, completedAt: night - 7200000 }];
  const p = await mainPage(doc, { time: night, timezoneId: 'Europe/Berlin' });
  assert.equal(await p.badge(), '2 件');
  await p.tick(10000);
  assert.equal(await p.badge(), '2 件', 'not before the refresh fires');
  await p.tick(1000);
  assert.equal(await p.badge(), '');
  assert.deepEqual(await p.calls('saveState'), [], 'the refresh changes no data');
  delete process.env.TZ;
  await p.close();
});
