// The update dialog: the check from the More menu with its answers, failures
// and time-out, the new version's notes, the download with its progress and
// retries, the install, each failure, the download page where the program
// cannot go on, and the keyboard; the native side is scripted.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const MAIN = '?surface=main&shell=card';
// The page's clock stands still and moves only when a test moves it.
const NOW = new Date(2026, 2, 18, 10, 0).getTime();
const MB = 1024 * 1024;

async function mainPage(options = {}) {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct', time: NOW, version: ' 1.0.2.1 ', ...options });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.clearCalls();
  return p;
}

async function checkFromMenu(p) {
  await p.more();
  await p.menuItem('goCheckUpdate');
}

// The dialog as it reads: its state, title, lines (notes included) and
// buttons, the primary one marked with "*"; null when it is not shown.
function dialog(p) {
  return p.page.evaluate(() => {
    const d = document.querySelector('#modalCard.is-open #updDialog');
    if (!d) return null;
    return {
      state: d.dataset.state,
      title: d.querySelector('.upd-title').textContent,
      lines: [...d.querySelectorAll('p, .upd-notes')].map((e) => e.innerText),
      buttons: [...d.querySelectorAll('.upd-foot button')].map((b) => b.textContent + (b.classList.contains('btn-primary') ? ' *' : '')),
    };
  });
}

// The toasts on screen: [message, action label or null].
function toastsWithActions(p) {
  return p.page.locator('#toastWrap .toast:not(.is-leaving)').evaluateAll((ts) => ts.map((el) => [
    el.querySelector('.toast-msg').textContent, el.querySelector('.toast-act')?.textContent ?? null]));
}

function button(p, label) {
  return p.page.locator('#updDialog .upd-foot button', { hasText: label });
}

// The download's bar: the fill's width and the value announced.
function bar(p) {
  return p.page.evaluate(() => [document.getElementById('updFill').style.width,
    document.getElementById('updBar').getAttribute('aria-valuenow')]);
}

const names = async (p) => (await p.calls()).map((c) => c.name);

const AVAILABLE = {
  status: 'available', current: '1.0.2.1', version: '1.0.3',
  downloadUrl: 'https://dl.example.test/Todo_Setup_1.0.3.run',
  notes: 'Faster start\n<b>Sync</b> & lists', publishedAt: '2026-03-01',
};

// Three answers a user gets to the keyboard's button: [lang, answer, dialog].
const ANSWERS = [
  ['zh', { status: 'latest', current: '1.0.2.1', version: '1.0.2.1' }, {
    state: 'latest', title: '检查更新', lines: ['当前版本：v1.0.2.1', '已是最新版本，无需更新。'], buttons: ['知道了 *'],
  }],
  ['en', { status: 'latest', version: '1.0.2' }, {
    state: 'latest', title: 'Check for updates', lines: ['Current version: v1.0.2.1', 'You are on the latest version.'],
    buttons: ['Got it *'],
  }],
  ['zh', AVAILABLE, {
    state: 'available', title: '发现新版本',
    lines: ['新版本：v1.0.3\u3000当前版本：v1.0.2.1', 'Faster start\n<b>Sync</b> & lists',
      '发布于 2026-03-01 · 安装包会在软件内下载，完成后可直接安装。'],
    buttons: ['稍后再说', '立即更新 *'],
  }],
  ['en', { ...AVAILABLE, version: 'V2.0', current: ' 1.0.1 ', notes: '', publishedAt: '' }, {
    state: 'available', title: 'New version available',
    lines: ['New version: V2.0\u3000Current version: v1.0.1', 'This update includes fixes and stability improvements.',
      'The installer downloads inside the app, then installs from here.'],
    buttons: ['Later', 'Update now *'],
  }],
];

test('Check for updates shows the main window and the checking dialog, then the answer, in both languages', async () => {
  for (const [lang, answer, want] of ANSWERS) {
    const p = await mainPage({ lang });
    await checkFromMenu(p);
    assert.deepEqual(await dialog(p), lang === 'zh'
      ? { state: 'checking', title: '检查更新', lines: ['当前版本：v1.0.2.1', '正在获取最新版本信息…'], buttons: [] }
      : { state: 'checking', title: 'Check for updates', lines: ['Current version: v1.0.2.1', 'Fetching the latest version…'], buttons: [] });
    assert.equal(await p.page.locator('#updDialog b').textContent(), 'v1.0.2.1', 'the page\'s version in bold');
    assert.deepEqual((await p.calls()).map((c) => [c.name, ...c.args]), [['requestShow', 'main'], ['checkUpdate']]);
    // The native side sends a JSON text; an object does as well.
    await p.receive('updateChecked', lang === 'zh' ? JSON.stringify(answer) : answer);
    assert.deepEqual(await dialog(p), want, `${lang} ${answer.status}`);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('release notes are shown as text, line by line, never as markup nor translated', async () => {
  for (const lang of ['zh', 'en']) {
    const p = await mainPage({ lang });
    await checkFromMenu(p);
    const notes = '创建于 3 月：修复同步\n<img src=x onerror="window.__hit=1">\n\n- 清单';
    await p.receive('updateChecked', JSON.stringify({ ...AVAILABLE, notes }));
    const shown = p.page.locator('#updNotes');
    assert.equal(await shown.locator('img').count(), 0);
    assert.equal(await shown.locator('br').count(), 3);
    assert.equal(await shown.innerText(), notes, lang);
    assert.equal(await p.page.evaluate(() => window.__hit), undefined);
    await p.close();
  }
});

test('Got it and Later close the dialog; Escape closes the checking dialog and a second click while it runs does nothing', async () => {
  for (const [answer, label] of [[ANSWERS[0][1], '知道了'], [AVAILABLE, '稍后再说']]) {
    const p = await mainPage();
    await checkFromMenu(p);
    await p.receive('updateChecked', JSON.stringify(answer));
    await button(p, label).click();
    assert.equal(await dialog(p), null, label);
    assert.equal(await p.visible('#veil'), false);
    await p.close();
  }
  const p = await mainPage();
  await checkFromMenu(p);
  await p.key('Escape');
  assert.equal(await dialog(p), null);
  await checkFromMenu(p);
  assert.equal(await dialog(p), null, 'no second checking dialog');
  assert.deepEqual(await names(p), ['requestShow', 'checkUpdate', 'requestShow'], 'the window is shown, the check not asked again');
  // The answer of the running check still comes up.
  await p.receive('updateChecked', JSON.stringify(ANSWERS[0][1]));
  assert.equal((await dialog(p)).state, 'latest');
  await p.close();
});

// ---- failed checks ----------------------------------------------------------

test('failed checks are toasts: the first offers Retry for 6 s, the next is plain for 4.2 s, a good check restores Retry', async () => {
  const p = await mainPage();
  await checkFromMenu(p);
  await p.receive('updateChecked', JSON.stringify({ status: 'error', current: '1.0.2.1', message: '更新服务器返回异常（HTTP 500）。' }));
  assert.equal(await dialog(p), null, 'the checking dialog closes');
  assert.deepEqual(await toastsWithActions(p), [['更新服务器返回异常（HTTP 500）。', '重试']]);
  await p.tick(5900);
  assert.equal((await p.toasts()).length, 1);
  await p.tick(100);
  assert.deepEqual(await p.toasts(), []);

  // Retry from the next failure's toast.
  await checkFromMenu(p);
  await p.receive('updateChecked', 'not json');
  assert.deepEqual(await toastsWithActions(p), [['检查更新失败，请稍后重试。', null]], 'only the first failure offers Retry');
  await p.tick(4100);
  assert.equal((await p.toasts()).length, 1);
  await p.tick(100);
  assert.deepEqual(await p.toasts(), []);

  await checkFromMenu(p);
  await p.receive('updateChecked', JSON.stringify(ANSWERS[0][1]));
  await button(p, '知道了').click();
  await checkFromMenu(p);
  await p.receive('updateChecked', JSON.stringify({ status: 'error' }));
  assert.deepEqual(await toastsWithActions(p), [['检查更新失败，请稍后重试。', '重试']], 'a good check gives Retry back');
  await p.clearCalls();
  await p.page.locator('#toastWrap .toast-act').click();
  assert.deepEqual(await names(p), ['checkUpdate']);
  assert.equal((await dialog(p)).state, 'checking');
  await p.receive('updateChecked', JSON.stringify({ status: 'error', message: '' }));
  assert.deepEqual((await toastsWithActions(p)).at(-1), ['检查更新失败，请稍后重试。', null], 'the retried check failing again is plain');
  await p.close();
});

test('a check without an answer ends after 18 s with a toast; an answer in time stops the clock', async () => {
  for (const lang of ['zh', 'en']) {
    const p = await mainPage({ lang });
    await checkFromMenu(p);
    await p.tick(17999);
    assert.equal((await dialog(p)).state, 'checking');
    assert.deepEqual(await p.toasts(), []);
    await p.tick(1);
    assert.equal(await dialog(p), null);
    assert.deepEqual(await toastsWithActions(p), [lang === 'zh'
      ? ['更新服务器没有响应，请稍后重试。', '重试'] : ['The update server did not respond. Try again later.', 'Retry']]);
    // The running mark went with it: the menu checks again.
    await checkFromMenu(p);
    assert.equal((await p.calls('checkUpdate')).length, 2);
    await p.tick(10000);
    assert.deepEqual(await p.toasts(), [], 'the first toast has gone');
    await p.receive('updateChecked', JSON.stringify(ANSWERS[0][1]));
    await p.tick(8001);
    assert.equal((await dialog(p)).state, 'latest', lang);
    assert.deepEqual(await p.toasts(), [], 'no time-out after the answer');
    await p.close();
  }
});

test('without the native side, or when its check fails, the check says it needs the desktop app', async () => {
  for (const [lang, options, want] of [
    ['en', { bridge: null }, 'Update check is available in the desktop app.'],
    ['zh', {}, '更新检查仅在桌面客户端中可用。'],
  ]) {
    const p = options.bridge === null
      ? await TodoPage.open(env, { lang, time: NOW })
      : await mainPage({ lang });
    if (options.bridge === null) await p.click('#beginUse');
    else await p.throwIn('checkUpdate');
    await checkFromMenu(p);
    assert.equal(await dialog(p), null, lang);
    assert.deepEqual((await toastsWithActions(p)).at(-1), [want, lang === 'en' ? 'Retry' : '重试']);
    // Not left running: the toast's Retry tries once more.
    await p.page.locator('#toastWrap .toast-act').click();
    assert.deepEqual((await toastsWithActions(p)).at(-1), [want, null]);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

// ---- download and install -----------------------------------------------------

async function availableDialog(options, answer = AVAILABLE) {
  const p = await mainPage(options);
  await checkFromMenu(p);
  await p.receive('updateChecked', JSON.stringify(answer));
  await p.clearCalls();
  return p;
}

test('Update now downloads with the bar and the sizes; retries name their attempt', async () => {
  for (const lang of ['zh', 'en']) {
    const zh = lang === 'zh';
    const p = await availableDialog({ lang });
    await button(p, zh ? '立即更新' : 'Update now').click();
    assert.deepEqual(await names(p), ['downloadUpdate']);
    assert.deepEqual(await dialog(p), zh
      ? { state: 'downloading', title: '正在下载更新', lines: ['新版本：v1.0.3', '准备下载…'], buttons: ['后台下载'] }
      : { state: 'downloading', title: 'Downloading update', lines: ['New version: v1.0.3', 'Preparing the download…'],
        buttons: ['Continue in background'] });
    assert.deepEqual(await bar(p), ['', '0']);
    // [event, bar, line]: an unknown total (-1) leaves the bar empty; nothing received leaves the line.
    const steps = [
      [{ percent: 25, received: 1536, total: 3 * MB }, ['25%', '25'], zh ? '已下载 2 KB / 3.0 MB' : 'Downloaded 2 KB / 3.0 MB'],
      [{ percent: -1, received: 800 * 1024, total: 0 }, ['0%', '0'], zh ? '已下载 800 KB' : 'Downloaded 800 KB'],
      [{ percent: 0, received: 0, total: 0 }, ['0%', '0'], zh ? '已下载 800 KB' : 'Downloaded 800 KB'],
      [{ percent: 130, received: 3 * MB + 5, total: 3 * MB }, ['100%', '100'], zh ? '已下载 3.0 MB / 3.0 MB' : 'Downloaded 3.0 MB / 3.0 MB'],
    ];
    for (const [event, wantBar, wantLine] of steps) {
      await p.receive('updateProgress', JSON.stringify(event));
      assert.deepEqual(await bar(p), wantBar, JSON.stringify(event));
      assert.equal(await p.text('#updProgress'), wantLine, JSON.stringify(event));
    }
    await p.receive('updateRetrying', JSON.stringify({ attempt: 3, received: 1024 }));
    assert.equal(await p.text('#updProgress'), zh ? '连接中断，正在自动续传（第 3 次）…' : 'Connection dropped. Resuming (attempt 3)…');
    await p.receive('updateRetrying', '');
    assert.equal(await p.text('#updProgress'), zh ? '连接中断，正在自动续传（第 2 次）…' : 'Connection dropped. Resuming (attempt 2)…');
    assert.deepEqual(await bar(p), ['100%', '100'], 'a retry keeps the bar');
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('in the background the download shows nothing until it is complete; Install now starts the installer', async () => {
  for (const lang of ['zh', 'en']) {
    const zh = lang === 'zh';
    const p = await availableDialog({ lang });
    await button(p, zh ? '立即更新' : 'Update now').click();
    await button(p, zh ? '后台下载' : 'Continue in background').click();
    assert.equal(await dialog(p), null);
    await p.receive('updateProgress', JSON.stringify({ percent: 50, received: MB, total: 2 * MB }));
    await p.receive('updateRetrying', JSON.stringify({ attempt: 2, received: MB }));
    assert.equal(await dialog(p), null, 'progress and retries alone bring nothing up');
    await p.receive('updateDownloaded', JSON.stringify({ version: '9.9', size: 12345678 }));
    assert.deepEqual(await dialog(p), zh
      ? { state: 'downloaded', title: '下载完成', lines: ['安装包已下载：v1.0.3 · 11.8 MB', '点击「立即安装」后软件会退出，由安装程序完成升级。'],
        buttons: ['稍后安装', '立即安装 *'] }
      : { state: 'downloaded', title: 'Download complete',
        lines: ['Installer downloaded: v1.0.3 · 11.8 MB', 'Click Install now. The app will quit and the installer will take over.'],
        buttons: ['Install later', 'Install now *'] });
    await button(p, zh ? '立即安装' : 'Install now').click();
    assert.deepEqual(await names(p), ['downloadUpdate', 'installUpdate']);
    assert.deepEqual(await dialog(p), zh
      ? { state: 'installing', title: '正在启动安装程序', lines: ['软件会退出，由安装程序覆盖当前版本。', '如果系统要求输入管理员密码，请输入后继续。'], buttons: [] }
      : { state: 'installing', title: 'Starting the installer',
        lines: ['The app will quit so the installer can replace it.', 'If the system asks for the administrator password, enter it to continue.'],
        buttons: [] });
    await p.close();
  }
});

test('a completed download replaces whatever dialog is open; Install later closes it', async () => {
  const p = await mainPage();
  await p.openSettingsFromMenu();
  await p.clearCalls();
  // No check announced a version: the native side's version and no size.
  await p.receive('updateDownloaded', JSON.stringify({ version: '1.0.4' }));
  assert.equal(await p.settingsOpen(), false);
  assert.deepEqual((await dialog(p)).lines[0], '安装包已下载：v1.0.4');
  await button(p, '稍后安装').click();
  assert.equal(await dialog(p), null);
  assert.deepEqual(await names(p), [], 'nothing installed');
  await p.close();
});

// [lang, event, dialog]
const FAILURES = [
  ['zh', { phase: 'download', message: '下载安装包失败（已重试 3 次）。' }, {
    state: 'downloadFailed', title: '下载失败', lines: ['下载安装包失败（已重试 3 次）。'], buttons: ['重试', '打开下载页 *'],
  }],
  ['en', { phase: 'download' }, {
    state: 'downloadFailed', title: 'Download failed', lines: ['The update failed. Try again later.'],
    buttons: ['Retry', 'Open download page *'],
  }],
  ['zh', { phase: 'install', message: '安装包校验未通过，已删除。' }, {
    state: 'installFailed', title: '安装程序未能启动', lines: ['安装包校验未通过，已删除。'], buttons: ['打开下载页'],
  }],
  ['en', 'garbage', {
    state: 'downloadFailed', title: 'Download failed', lines: ['The update failed. Try again later.'],
    buttons: ['Retry', 'Open download page *'],
  }],
];

test('a failure is a dialog with the native message and its buttons', async () => {
  for (const [lang, event, want] of FAILURES) {
    const p = await availableDialog({ lang });
    await button(p, lang === 'zh' ? '立即更新' : 'Update now').click();
    await p.receive('updateDownloadFailed', typeof event === 'string' ? event : JSON.stringify(event));
    assert.deepEqual(await dialog(p), want, `${lang} ${JSON.stringify(event)}`);
    await p.close();
  }
});

test('Retry downloads again; Open download page opens the page of the interface language with a toast', async () => {
  for (const [lang, url, toast] of [
    ['zh', 'https://www.morvanta.com/download.html', '已在浏览器中打开下载页'],
    ['en', 'https://www.plintock.com/download.html', 'The download page is open in your browser.'],
  ]) {
    const zh = lang === 'zh';
    const p = await availableDialog({ lang });
    await button(p, zh ? '立即更新' : 'Update now').click();
    await p.receive('updateDownloadFailed', JSON.stringify({ phase: 'download', message: 'x' }));
    await button(p, zh ? '重试' : 'Retry').click();
    assert.equal((await dialog(p)).state, 'downloading');
    await p.receive('updateDownloadFailed', JSON.stringify({ phase: 'download', message: 'x' }));
    await button(p, zh ? '打开下载页' : 'Open download page').click();
    assert.equal(await dialog(p), null);
    assert.deepEqual((await p.calls()).map((c) => [c.name, ...c.args]),
      [['downloadUpdate'], ['downloadUpdate'], ['openExternal', url]]);
    assert.deepEqual(await p.toasts(), [toast]);
    await p.close();
  }
});

test('the download page stands in when there is no installer address, no native side or a failed call', async () => {
  const url = 'https://www.morvanta.com/download.html';
  // [case, answer, slot that throws, the calls the native side sees]
  const cases = [
    ['no address', { ...AVAILABLE, downloadUrl: '' }, null, [['openExternal', url]]],
    ['no address field', { status: 'available', version: '1.0.3' }, null, [['openExternal', url]]],
    ['download call fails', AVAILABLE, 'downloadUpdate', [['downloadUpdate'], ['openExternal', url]]],
  ];
  for (const [why, answer, thrown, calls] of cases) {
    const p = await availableDialog({}, answer);
    if (thrown) await p.throwIn(thrown);
    await button(p, '立即更新').click();
    assert.equal(await dialog(p), null, why);
    assert.deepEqual((await p.calls()).map((c) => [c.name, ...c.args]), calls, why);
    assert.deepEqual(await p.toasts(), ['已在浏览器中打开下载页'], why);
    await p.close();
  }

  // Outside the program: a new browser tab.
  const p = await TodoPage.open(env, { locale: 'en-US', time: NOW });
  await p.receive('updateChecked', JSON.stringify(AVAILABLE));
  await button(p, 'Update now').click();
  assert.deepEqual(await p.opened(), [['https://www.plintock.com/download.html', '_blank', 'noopener']]);
  assert.deepEqual(await p.toasts(), ['The download page is open in your browser.']);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('a failed install call gives the install failure; its button opens the download page', async () => {
  for (const lang of ['zh', 'en']) {
    const zh = lang === 'zh';
    const p = await mainPage({ lang });
    await p.throwIn('installUpdate');
    await p.receive('updateDownloaded', JSON.stringify({ version: '1.0.3', size: 2048 }));
    await button(p, zh ? '立即安装' : 'Install now').click();
    assert.deepEqual(await dialog(p), zh
      ? { state: 'installFailed', title: '安装程序未能启动', lines: ['安装程序只能在桌面客户端中启动。'], buttons: ['打开下载页'] }
      : { state: 'installFailed', title: 'Could not start the installer', lines: ['Only the desktop app can run the installer.'],
        buttons: ['Open download page'] });
    await button(p, zh ? '打开下载页' : 'Open download page').click();
    assert.deepEqual((await p.calls()).map((c) => c.name), ['installUpdate', 'openExternal']);
    await p.close();
  }
});

// ---- the keyboard -------------------------------------------------------------

test('the keyboard goes from More into each state, round its buttons, presses the primary one with Enter and comes back', async () => {
  const p = await mainPage();
  await p.page.focus('#moreBtn');
  await p.key('Enter');
  await p.key('Tab');
  assert.equal(await p.focused(), 'goCheckUpdate');
  await p.key('Enter');
  assert.equal((await dialog(p)).state, 'checking');
  assert.equal(await p.focused(), 'modalCard', 'a state without buttons takes the keyboard on the card');

  await p.receive('updateChecked', JSON.stringify(AVAILABLE));
  assert.equal(await p.focused(), 'updateDownload');
  const round = [];
  for (let i = 0; i < 3; i++) {
    await p.key('Tab');
    round.push(await p.focused());
  }
  assert.deepEqual(round, ['updateClose', 'updateDownload', 'updateClose'], 'Tab stays inside the dialog');
  await p.key('Shift+Tab');
  assert.equal(await p.focused(), 'updateDownload');
  // A click on the text leaves the keyboard on the card: Enter still presses the primary button.
  await p.click('#updNotes');
  assert.equal(await p.focused(), 'modalCard');
  await p.key('Enter');
  assert.equal((await dialog(p)).state, 'downloading');
  assert.equal(await p.focused(), 'updateClose');
  await p.key('Escape');
  assert.equal(await dialog(p), null);
  assert.equal(await p.focused(), 'moreBtn', 'closed, the keyboard is back on More');

  await p.receive('updateDownloaded', { version: '1.0.3', size: 3 * MB });
  assert.equal(await p.focused(), 'updateInstall');
  await p.key('Enter');
  assert.equal((await dialog(p)).state, 'installing');
  assert.deepEqual(await names(p), ['requestShow', 'checkUpdate', 'downloadUpdate', 'installUpdate']);
  assert.deepEqual(p.errors, []);
  await p.close();
});
