// The settings dialog: its two ways in, the three switches with their toasts
// and saved values, closing it, the native side's request and documents while
// it is open, and the keyboard through the frame and the dialog.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const MAIN = '?surface=main&shell=card';
// The page's clock stands still: toasts stay until a test moves it, however slow the machine.
const NOW = new Date(2026, 2, 18, 10, 0).getTime();

async function mainPage(extra = {}, options = {}) {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct', time: NOW, ...options });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc(extra)));
  await p.clearCalls();
  return p;
}

const TEXTS = {
  zh: {
    heading: '基本设置', close: '关闭', done: '完成', on: '点击关闭', off: '点击开启',
    rows: [
      ['autoStart', '开机自动启动', '开机后在后台静默运行，驻留托盘，不弹出主窗口'],
      ['trayIcon', '托盘图标', '关闭后主窗口无法从托盘唤回'],
      ['carryEnabled', '昨天遗留收拢',
        '关闭时，今天之前创建的未完成待办照旧平铺在列表；打开后收进顶部「昨天遗留」条，可逐条继续或搁置'],
    ],
  },
  en: {
    heading: 'Settings', close: 'Close', done: 'Done', on: 'Click to turn off', off: 'Click to turn on',
    rows: [
      ['autoStart', 'Launch at startup',
        'Runs quietly in the background and stays in the tray without opening the main window'],
      ['trayIcon', 'Tray icon', 'When off, the main window cannot be reopened from the tray'],
      ['carryEnabled', 'Collect leftovers',
        'Off: unfinished tasks from earlier days stay in the list. On: they move into a “Left over from yesterday” bar to Keep or Set aside.'],
    ],
  },
};

test('the More menu opens the panel with its rows and switches, in both languages', async () => {
  for (const lang of ['zh', 'en']) {
    const want = TEXTS[lang];
    const p = await mainPage({ autoStart: true, trayIcon: false, carryEnabled: false }, { lang });
    await p.openSettingsFromMenu();
    assert.equal(await p.settingsOpen(), true, lang);
    assert.equal(await p.text('#settingsTitle'), want.heading);
    assert.deepEqual(await p.page.locator('#modalCard .set-x').evaluate((el) => [el.textContent, el.title, el.getAttribute('aria-label')]),
      ['×', want.close, want.close]);
    assert.deepEqual(await p.page.locator('#modalCard .set-row').evaluateAll((rows) => rows.map((r) => [
      r.dataset.setting, r.querySelector('.set-title').textContent, r.querySelector('.set-desc').textContent])), want.rows);
    assert.deepEqual(await p.switches(), [
      { field: 'autoStart', checked: 'true', tip: want.on, label: want.rows[0][1] },
      { field: 'trayIcon', checked: 'false', tip: want.off, label: want.rows[1][1] },
      { field: 'carryEnabled', checked: 'false', tip: want.off, label: want.rows[2][1] },
    ]);
    // Its accessible name is the row's title.
    assert.equal(await p.page.getByRole('switch', { name: want.rows[1][1] }).count(), 1);
    assert.equal(await p.text('#settingsDone'), want.done);
    assert.deepEqual((await p.calls()).map((c) => [c.name, ...c.args]), [['requestShow', 'main']], 'the main window is shown first');
    assert.notEqual(await p.focused(), 'modalCard', 'from the menu the card does not take the keyboard itself');
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

// field, action, the document's value, toasts after the first and second switch (Chinese, English)
const SWITCHES = [
  ['autoStart', true, ['开机自启已关闭', '开机自启已开启'], ['Launch at startup disabled', 'Launch at startup enabled']],
  ['trayIcon', true, ['托盘图标已关闭', '托盘图标已开启'], ['Tray icon off', 'Tray icon on']],
  ['carryEnabled', false, ['昨天遗留条已开启', '昨天遗留条已关闭'], ['Leftover bar on', 'Leftover bar off']],
];

test('each switch flips its value, saves it, redraws the panel and tells it', async () => {
  for (const [field, first, zh, en] of SWITCHES) {
    for (const [lang, toasts] of [['zh', zh], ['en', en]]) {
      const p = await mainPage({ autoStart: true, trayIcon: true, carryEnabled: false }, { lang });
      await p.page.evaluate(() => {
        window.__floats = 0;
        window.todoPage.hook('float', () => { window.__floats++; });
      });
      await p.openSettingsFromMenu();
      await p.flip(field);
      const row = (await p.switches()).find((s) => s.field === field);
      assert.deepEqual([row.checked, row.tip], [String(!first), !first ? TEXTS[lang].on : TEXTS[lang].off], `${field} ${lang}`);
      assert.deepEqual(await p.toasts(), [toasts[0]]);
      assert.equal((await p.state())[field], !first);
      const saved = await p.saved();
      assert.equal(saved.length, 1, 'one save per switch');
      assert.equal(saved[0][field], !first);
      assert.equal(await p.settingsOpen(), true, 'the panel stays open');
      // Only the leftover switch redraws everything (the floating card's rows).
      assert.equal(await p.page.evaluate(() => window.__floats), field === 'carryEnabled' ? 1 : 0);
      await p.flip(field);
      assert.deepEqual(await p.toasts(), toasts);
      assert.equal((await p.saved()).at(-1)[field], first);
      await p.close();
    }
  }
});

test('two quick clicks on a switch return it to the first value and show two toasts', async () => {
  const p = await mainPage({ autoStart: false });
  await p.openSettingsFromMenu();
  await p.flip('autoStart', { clickCount: 2 });
  assert.equal((await p.switches())[0].checked, 'false');
  assert.deepEqual(await p.toasts(), ['开机自启已开启', '开机自启已关闭']);
  assert.deepEqual((await p.saved()).map((d) => d.autoStart), [true, false]);
  await p.close();
});

test('the tray notice strip shows at once when the tray icon is switched off and goes when it is on', async () => {
  const p = await mainPage({ trayIcon: true });
  await p.openSettingsFromMenu();
  assert.equal(await p.visible('#trayStrip'), false);
  await p.flip('trayIcon');
  assert.equal(await p.visible('#trayStrip'), true);
  await p.flip('trayIcon');
  assert.equal(await p.visible('#trayStrip'), false);
  await p.close();
});

test('Done, the close button and Escape close the panel', async () => {
  for (const how of ['#settingsDone', '#modalCard .set-x', 'Escape']) {
    const p = await mainPage();
    await p.openSettingsFromMenu();
    if (how === 'Escape') await p.key('Escape');
    else await p.click(how);
    assert.equal(await p.settingsOpen(), false, how);
    assert.equal(await p.visible('#veil'), false, how);
    assert.deepEqual(await p.saved(), [], 'closing changes nothing');
    await p.close();
  }
});

test('the native request opens the panel with the keyboard on it, once; it replaces another dialog', async () => {
  const p = await mainPage();
  await p.page.evaluate(() => {
    window.__closedOther = 0;
    window.todoPage.onModalClose(() => { if (document.getElementById('other')) window.__closedOther++; });
    window.todoPage.openModal('<p id="other">另一个对话框</p>');
  });
  await p.receive('openSettings');
  assert.equal(await p.settingsOpen(), true);
  assert.equal(await p.visible('#other'), false, 'the other dialog gave way');
  assert.equal(await p.page.evaluate(() => window.__closedOther), 1, 'as a closed dialog does');
  assert.equal(await p.focused(), 'modalCard');
  assert.deepEqual((await p.calls()).map((c) => [c.name, ...c.args]), [['requestShow', 'main']]);

  // While it is open the request does nothing: the switch keeps the keyboard.
  await p.key('Tab');
  await p.key('Tab');
  assert.equal(await p.focused(), 'toggleAutoStart');
  await p.receive('openSettings');
  assert.equal(await p.focused(), 'toggleAutoStart');
  assert.equal((await p.calls('requestShow')).length, 1);
  await p.close();
});

test('a document from the native side while the panel is open shows its values there', async () => {
  const p = await mainPage({ autoStart: true, trayIcon: true, carryEnabled: false });
  await p.openSettingsFromMenu();
  // The auto-start entry was removed outside the program, the card switched the leftover bar on.
  await p.receive('applyState', JSON.stringify(nativeDoc({ autoStart: false, trayIcon: true, carryEnabled: true })));
  assert.deepEqual((await p.switches()).map((s) => [s.field, s.checked]),
    [['autoStart', 'false'], ['trayIcon', 'true'], ['carryEnabled', 'true']]);
  assert.deepEqual(await p.saved(), [], 'the native side\'s document is not sent back');
  await p.close();
});

test('outside the main surface the native request does nothing; the preview\'s panel works', async () => {
  const p = await TodoPage.open(env, {});
  await p.receive('openSettings');
  assert.equal(await p.settingsOpen(), false);
  await p.click('#beginUse');
  await p.openSettingsFromMenu();
  assert.equal(await p.settingsOpen(), true);
  await p.flip('trayIcon');
  assert.equal(await p.visible('#trayStrip'), true);
  assert.equal((await p.state()).trayIcon, false);
  assert.deepEqual((await p.toasts()).at(-1), '托盘图标已关闭');
  await p.key('Escape');
  assert.equal(await p.settingsOpen(), false);
  assert.deepEqual(p.errors, []);
  await p.close();
});

// ---- the keyboard -----------------------------------------------------------

test('Tab goes through the sidebar, then the title bar', async () => {
  const p = await mainPage();
  const order = [];
  for (let i = 0; i < 7; i++) {
    await p.key('Tab');
    order.push(await p.focused());
  }
  assert.deepEqual(order, ['navReview', 'navLists', 'navReport', 'accountChip', 'moreBtn', 'minBtn', 'closeBtn']);
  // Enter on a navigation button chooses its view.
  await p.page.focus('#navLists');
  await p.key('Enter');
  assert.equal(await p.activeNav(), 'lists');
  await p.close();
});

test('the keyboard reaches the panel from the More menu, stays inside it and goes back to More', async () => {
  const p = await mainPage({ autoStart: true });
  await p.page.focus('#moreBtn');
  await p.key('Enter');
  assert.equal(await p.menuOpen(), true);
  assert.equal(await p.focused(), 'feedback', 'the menu opened by the keyboard takes it');
  // Escape closes the menu and gives the keyboard back to its button.
  await p.key('Escape');
  assert.equal(await p.menuOpen(), false);
  assert.equal(await p.focused(), 'moreBtn');

  await p.key('Enter');
  for (let i = 0; i < 3; i++) await p.key('Tab');
  assert.equal(await p.focused(), 'settings');
  await p.key('Enter');
  assert.equal(await p.settingsOpen(), true);
  const round = [];
  for (let i = 0; i < 6; i++) {
    await p.key('Tab');
    round.push(await p.focused());
  }
  assert.deepEqual(round, ['closeSettings', 'toggleAutoStart', 'toggleTray', 'toggleCarryBar', 'settingsDone', 'closeSettings'],
    'Tab goes round the panel and never behind the veil');
  await p.key('Shift+Tab');
  assert.equal(await p.focused(), 'settingsDone');

  // Enter and Space on a switch flip it; the keyboard stays on it.
  await p.page.focus('#modalCard [data-act="toggleAutoStart"]');
  await p.key('Enter');
  assert.equal((await p.switches())[0].checked, 'false');
  assert.equal(await p.focused(), 'toggleAutoStart');
  await p.key('Space');
  assert.equal((await p.switches())[0].checked, 'true');
  assert.equal(await p.focused(), 'toggleAutoStart');
  assert.deepEqual(await p.toasts(), ['开机自启已关闭', '开机自启已开启']);

  await p.key('Escape');
  assert.equal(await p.settingsOpen(), false);
  assert.equal(await p.focused(), 'moreBtn', 'closed, the keyboard is back where the panel was asked for');
  await p.close();
});

test('Escape closes the panel before an open popover', async () => {
  const p = await mainPage();
  await p.openSettingsFromMenu();
  await p.page.evaluate(() => window.todoPage.showPop('<div id="probe">pop</div>', document.getElementById('moreBtn'), 'right'));
  await p.key('Escape');
  assert.equal(await p.settingsOpen(), false);
  assert.equal(await p.visible('#probe'), true);
  await p.key('Escape');
  assert.equal(await p.visible('#probe'), false);
  await p.close();
});
