// Sign-in on the page: the account button, its menu and the sign-in dialog
// through every state of an attempt, in both languages, driven by the account
// state and the progress the native side sends, with the slots it calls; the
// keyboard; the page outside the program and on the floating window.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const MAIN = '?surface=main&shell=card';
const T0 = new Date(2025, 4, 14, 10, 0).getTime();
const QR_URL = 'https://account.morvanta.com/wechat/qrpage?ticket=a1&self_redirect=true#wechat_redirect';
const QR_URL_2 = 'https://account.morvanta.com/wechat/qrpage?ticket=b2&self_redirect=true#wechat_redirect';
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYGAAAAAEAAH2FzhVAAAAAElFTkSuQmCC';

const authJson = (extra = {}) => JSON.stringify({ state: 'guest', userId: '', nickname: '', error: '', ...extra });
const progressJson = (extra = {}) => JSON.stringify({ channel: 'wechat', url: QR_URL, qrDataUrl: PNG, status: 'ready', error: '', ...extra });

async function signInPage(lang, options = {}) {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct', lang, ...options });
  await p.serveAccountSites({ hold: options.hold });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.receive('applyAuth', authJson());
  await p.clearCalls();
  return p;
}

async function slotCalls(p) {
  return (await p.calls()).filter((c) => c.name !== 'saveState').map((c) => [c.name, ...c.args]);
}

const TEXTS = {
  zh: {
    title: '微信扫码登录', close: '关闭', cancel: '取消登录', loading: '正在获取登录二维码…',
    note: '登录仅与官方页面交互，不会获取或保存微信密码。', guest: '未登录，点击登录', pending: '等待扫码确认',
    stalled: '二维码加载超时，请重试', retry: '重新获取', renew: '刷新二维码', again: '重试',
    expired: '登录超时，请刷新二维码重试', failed: '登录失败', desktop: '登录仅支持桌面客户端',
    signedOut: '已退出登录 · 记录仍保存在本机', signOut: '退出登录', user: '用户 3456', kicked: '账号已在其他设备登录，请重新登录',
  },
  en: {
    title: 'Sign in', close: 'Close', cancel: 'Cancel', loading: 'Fetching sign-in QR code…',
    note: 'Sign-in only talks to the official page. Your password is never read or stored.',
    guest: 'Not signed in. Click to sign in', pending: 'Waiting for scan confirmation',
    stalled: 'Loading the sign-in page timed out', retry: 'Retry', renew: 'Refresh QR code', again: 'Try again',
    expired: 'Sign-in timed out. Please refresh the QR code and try again.', failed: 'Sign-in failed',
    desktop: 'Sign-in requires the desktop app', signedOut: 'Signed out · records stay on this device',
    signOut: 'Sign out', user: 'User 3456', kicked: 'Your account was signed in on another device. Please sign in again.',
  },
};

// Opens the QR dialog: in Chinese the button does it; in English the QR
// page comes when the native side hands one out.
async function openQrDialog(p, lang) {
  if (lang === 'zh') await p.click('#accountChip');
  else await p.page.evaluate(() => window.todoPage.openDialog('signIn'));
}

// The QR dialog of an attempt under way; shown: its page was handed out.
async function pendingQrDialog(p, lang, { shown = false } = {}) {
  await openQrDialog(p, lang);
  await p.receive('applyAuth', authJson({ state: 'pending' }));
  if (shown) await p.receive('applyLoginQr', progressJson());
}

test('Chinese: the button starts the QR sign-in; the dialog loads the page the native side hands out', async () => {
  const w = TEXTS.zh;
  const p = await signInPage('zh', { hold: true, time: T0 });
  assert.deepEqual(await p.chip(), { label: w.guest, tip: w.guest, initial: null });
  await p.click('#accountChip');
  assert.equal(await p.loginOpen(), true);
  assert.deepEqual(await slotCalls(p), [['loginStart', 'wechat']]);
  assert.equal(await p.text('#authTitle'), w.title);
  assert.equal(await p.page.locator('#loginDialog .auth-x').getAttribute('aria-label'), w.close);
  assert.equal(await p.text('#authCancel'), w.cancel);
  assert.equal(await p.text('#wxLoginLoading'), w.loading, 'loading');
  assert.equal(await p.page.locator('#loginDialog .auth-note').textContent(), 'i' + w.note);
  assert.equal(await p.page.locator('#wxLoginFrame').getAttribute('title'), w.title);
  assert.equal(await p.frameSrc(), null, 'no address yet');
  assert.equal(await p.focused(), 'authCancel', 'the dialog takes the keyboard');

  await p.receive('applyAuth', authJson({ state: 'pending' }));
  assert.deepEqual(await p.chip(), { label: w.pending, tip: w.pending, initial: '…' });
  await p.receive('applyLoginQr', progressJson());
  assert.equal(await p.frameSrc(), QR_URL);
  assert.equal(await p.loading(), true, 'the layer stays until the page has loaded');
  await p.release();
  await p.page.frameLocator('#wxLoginFrame').locator('#officialQr').waitFor();
  await p.tick(120);
  assert.equal(await p.loading(), false, 'QR shown');
  // The same address again does not reload the frame; a new one does.
  await p.receive('applyLoginQr', progressJson());
  assert.equal(await p.loading(), false);
  assert.equal(p.accountRequests.length, 1);
  await p.receive('applyLoginQr', progressJson({ url: QR_URL_2 }));
  assert.equal(await p.frameSrc(), QR_URL_2);
  assert.equal(await p.loading(), true);
  await p.release();
  await p.page.frameLocator('#wxLoginFrame').locator('#officialQr').waitFor();
  await p.tick(120);
  assert.equal(await p.loading(), false);
  assert.equal(p.accountRequests.length, 2);
  // The watchdog of this attempt was stopped by the load.
  await p.tick(20000);
  assert.equal(await p.page.locator('#authRetry').count(), 0);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('English: the providers, then the wait for the browser naming the chosen one', async () => {
  for (const [act, channel, provider] of [['#authMicrosoft', 'microsoft', 'Microsoft'], ['#authGoogle', 'google', 'Google']]) {
    const p = await signInPage('en');
    await p.click('#accountChip');
    assert.equal(await p.loginOpen(), true);
    assert.deepEqual(await slotCalls(p), [], 'nothing starts before a provider is chosen');
    assert.equal(await p.text('#authTitle'), 'Sign in');
    assert.equal(await p.text('.auth-welcome'), 'Welcome to Plintock Todo');
    assert.deepEqual(await p.page.locator('.auth-provider').allInnerTexts(), ['Sign in with Microsoft', 'Sign in with Google']);
    assert.equal(await p.page.locator('.auth-provider .auth-mark').count(), 2);
    assert.equal(await p.page.locator('#loginDialog .auth-note').textContent(), 'iYour browser will open for secure sign-in. This window updates automatically.');
    assert.equal(await p.focused(), 'authMicrosoft');

    await p.click(act);
    assert.deepEqual(await slotCalls(p), [['loginStart', channel]]);
    const wait = 'Your web browser is opening the ' + provider + ' sign-in page. Complete sign-in there and this window will update automatically.';
    assert.equal(await p.text('.auth-wait'), wait);
    assert.equal(await p.page.locator('#loginDialog .auth-note').count(), 0, 'no note while waiting');
    assert.equal((await p.chip()).label, 'Waiting for scan confirmation', 'pending at once');
    // The browser page's address has no QR content: the wait text stays.
    await p.receive('applyLoginQr', progressJson({ channel, url: 'https://login.example/authorize?x=1', qrDataUrl: '' }));
    assert.equal(await p.text('.auth-wait'), wait);
    assert.equal(await p.page.locator('#wxLoginFrame').count(), 0);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

// lang, the channel, its run-out text, what the renewal shows
const RUN_OUT = [
  ['zh', 'wechat', TEXTS.zh.expired, TEXTS.zh.loading],
  ['en', 'wechat', TEXTS.en.expired, TEXTS.en.loading],
  ['en', 'google', 'Sign-in timed out, please try again',
    'Your web browser is opening the Google sign-in page. Complete sign-in there and this window will update automatically.'],
];

test('an attempt whose time ran out: the dialog offers a fresh one, which the native side renews', async () => {
  for (const [lang, channel, text, renewed] of RUN_OUT) {
    const w = TEXTS[lang];
    const p = await signInPage(lang);
    if (channel === 'google') {
      await p.click('#accountChip');
      await p.click('#authGoogle');
    } else await pendingQrDialog(p, lang, { shown: true });
    await p.receive('applyLoginQr', progressJson({ channel, status: 'expired', error: text }));
    // The account state that follows carries the same text.
    await p.receive('applyAuth', authJson({ error: text }));
    assert.equal(await p.loginOpen(), true, channel);
    assert.equal(await p.text('#authMessage'), text);
    assert.equal(await p.text('#authAgain'), w.renew);
    assert.equal(await p.focused(), 'authAgain');
    assert.deepEqual(await p.chip(), { label: w.guest, tip: w.guest, initial: null });
    assert.deepEqual(await p.toasts(), [], 'the dialog says it');
    await p.clearCalls();
    await p.click('#authAgain');
    assert.deepEqual(await slotCalls(p), [['loginRefreshQr']]);
    assert.equal(await p.text('#authBody'), renewed);
    if (channel === 'wechat') {
      await p.receive('applyLoginQr', progressJson({ url: QR_URL_2 }));
      assert.equal(await p.frameSrc(), QR_URL_2);
    } else assert.equal((await p.chip()).initial, '…', 'the browser sign-in runs again');
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('a failed attempt: the open dialog shows the error and tries again; a closed one leaves a toast', async () => {
  for (const lang of ['zh', 'en']) {
    const w = TEXTS[lang];
    const p = await signInPage(lang);
    await pendingQrDialog(p, lang);
    await p.receive('applyAuth', authJson({ error: 'Sign-in failed. Check your connection and try again.' }));
    assert.equal(await p.loginOpen(), true);
    assert.equal(await p.text('#authMessage'), 'Sign-in failed. Check your connection and try again.');
    assert.equal(await p.text('#authAgain'), w.again);
    await p.clearCalls();
    await p.key('Enter');
    assert.deepEqual(await slotCalls(p), [['loginStart', 'wechat']], 'the keyboard was on the retry');
    assert.equal(await p.text('#wxLoginLoading'), w.loading);

    await p.key('Escape');
    await p.receive('applyLoginQr', progressJson({ status: 'expired', error: '' }));
    assert.deepEqual(await p.toasts(), [w.failed], 'expired with no text, dialog closed');
    assert.equal(await p.page.locator('#toastWrap .toast.is-warn').count(), 1);
    assert.equal(await p.loginOpen(), false);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('the sign-in page that does not load: after 20 s the program\'s own code and a retry', async () => {
  for (const lang of ['zh', 'en']) {
    const w = TEXTS[lang];
    const p = await signInPage(lang, { hold: true, time: T0 });
    await openQrDialog(p, lang);
    await p.receive('applyLoginQr', progressJson());
    await p.tick(19999);
    assert.equal(await p.text('#wxLoginLoading'), w.loading, lang);
    await p.tick(1);
    assert.equal(await p.text('#wxLoginLoading .auth-line'), w.stalled);
    assert.equal(await p.page.locator('#wxLoginLoading img.auth-qr').getAttribute('src'), PNG);
    assert.equal(await p.text('#authRetry'), w.retry);
    await p.clearCalls();
    await p.click('#authRetry');
    assert.deepEqual(await slotCalls(p), [['loginStart', 'wechat']]);
    assert.equal(await p.text('#wxLoginLoading'), w.loading);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('signing in closes the dialog; the menu offers sign-out, which keeps the tasks', async () => {
  for (const lang of ['zh', 'en']) {
    const w = TEXTS[lang];
    const p = await signInPage(lang);
    await pendingQrDialog(p, lang);
    await p.receive('applyAuth', authJson({ userId: 'wx_0001233456', nickname: '' }));
    assert.equal(await p.loginOpen(), false, 'signed in: the dialog has done its work');
    assert.deepEqual(await p.chip(), { label: w.user, tip: w.user, initial: lang === 'zh' ? '用' : 'U' });
    await p.receive('applyAuth', authJson({ userId: 'wx_0001233456', nickname: '林小满' }));
    assert.deepEqual(await p.chip(), { label: '林小满', tip: '林小满', initial: '林' });

    await p.clearCalls();
    await p.click('#accountChip');
    assert.deepEqual(await slotCalls(p), [], 'signed in: the button opens the menu, no sign-in');
    assert.equal(await p.text('#accountMenu .acct-name'), '林小满');
    assert.equal(await p.text('#accountMenu [role="menuitem"]'), w.signOut);
    const box = await p.page.locator('#pop').boundingBox();
    const chip = await p.page.locator('#accountChip').boundingBox();
    const width = await p.page.evaluate(() => window.innerWidth);
    assert.equal(Math.round(box.x + box.width), width - 90);
    assert.equal(Math.round(box.y), Math.round(chip.y + chip.height + 8));
    // A change while it is open is shown in it.
    await p.receive('applyAuth', authJson({ userId: 'wx_0001233456', nickname: 'Ann' }));
    assert.equal(await p.text('#accountMenu .acct-name'), 'Ann');
    await p.click('#accountChip');
    assert.equal(await p.visible('#accountMenu'), false, 'the button closes its open menu');

    await p.click('#accountChip');
    await p.click('#accountMenu [data-act="logout"]');
    assert.deepEqual(await slotCalls(p), [['logout']]);
    assert.deepEqual(await p.toasts(), [w.signedOut]);
    assert.deepEqual(await p.chip(), { label: w.guest, tip: w.guest, initial: null });
    assert.deepEqual(Object.keys((await p.state()).lists), ['work', 'l1'], 'tasks and lists stay');
    assert.deepEqual(p.errors, []);
    await p.close();
  }
});

test('signed out by another device: a warning toast and the guest button', async () => {
  const w = TEXTS.en;
  const p = await signInPage('en');
  await p.receive('applyAuth', authJson({ userId: 'u1', nickname: 'Ann' }));
  await p.receive('applyAuth', authJson({ error: w.kicked }));
  assert.deepEqual(await p.toasts(), [w.kicked]);
  assert.equal(await p.page.locator('#toastWrap .toast.is-warn').count(), 1);
  assert.deepEqual(await p.chip(), { label: w.guest, tip: w.guest, initial: null });
  assert.deepEqual(await p.saved(), [], 'applying the account state never saves the document');
  await p.close();
});

test('every way of closing tells the native side once; Cancel also shows the guest button', async () => {
  for (const how of ['Escape', 'close button', 'mask', 'Cancel']) {
    const p = await signInPage('zh');
    await p.click('#accountChip');
    await p.receive('applyAuth', authJson({ state: 'pending' }));
    await p.clearCalls();
    if (how === 'Escape') await p.key('Escape');
    else if (how === 'close button') await p.click('#loginDialog .auth-x');
    else if (how === 'mask') await p.page.mouse.click(12, 300);
    else await p.click('#authCancel');
    assert.equal(await p.loginOpen(), false, how);
    assert.deepEqual(await slotCalls(p), [['loginCancel']], how);
    // A plain close waits for the native side's next account state.
    assert.equal((await p.chip()).initial, how === 'Cancel' ? null : '…', how);
    await p.receive('applyAuth', authJson());
    assert.equal((await p.chip()).initial, null);
    await p.close();
  }
});

test('the keyboard: the button, Tab kept inside the dialog, the menu', async () => {
  const p = await signInPage('en');
  await p.page.locator('#accountChip').focus();
  await p.key('Enter');
  assert.equal(await p.focused(), 'authMicrosoft');
  const order = [];
  for (let i = 0; i < 4; i++) { await p.key('Tab'); order.push(await p.focused()); }
  assert.deepEqual(order, ['authGoogle', 'authCancel', 'closeLogin', 'authMicrosoft'], 'round the dialog only');
  await p.key('Shift+Tab');
  assert.equal(await p.focused(), 'closeLogin');
  await p.page.locator('#authGoogle').focus();
  await p.key('Space');
  assert.deepEqual(await slotCalls(p), [['loginStart', 'google']]);
  await p.key('Escape');
  assert.equal(await p.loginOpen(), false);
  assert.equal(await p.focused(), 'accountChip', 'the keyboard goes back to the button');

  await p.receive('applyAuth', authJson({ userId: 'u1', nickname: 'Ann' }));
  await p.clearCalls();
  await p.page.locator('#accountChip').focus();
  await p.key('Enter');
  assert.equal(await p.focused(), 'logout', 'the menu takes the keyboard');
  await p.key('Enter');
  assert.deepEqual(await slotCalls(p), [['logout']]);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('outside the program no sign-in is offered; the floating window asks the native side', async () => {
  for (const lang of ['zh', 'en']) {
    const p = await TodoPage.open(env, { lang });
    await p.click('#accountChip');
    assert.equal(await p.loginOpen(), false, lang);
    await p.receive('openAuth');
    assert.deepEqual(await p.toasts(), [TEXTS[lang].desktop, TEXTS[lang].desktop]);
    assert.equal(await p.loginOpen(), false);
    assert.deepEqual(p.errors, []);
    await p.close();
  }
  const overlay = await TodoPage.open(env, { query: '?surface=overlay', bridge: 'direct' });
  await overlay.receive('openAuth');
  assert.deepEqual(await slotCalls(overlay), [['requestOpenAuth']]);
  assert.equal(await overlay.loginOpen(), false);
  await overlay.close();

  const main = await signInPage('zh');
  await main.receive('openAuth');
  assert.equal(await main.loginOpen(), true, 'the main page opens it');
  await main.receive('applyAuth', authJson({ userId: 'u1', nickname: 'Ann' }));
  await main.clearCalls();
  await main.receive('openAuth');
  assert.equal(await main.loginOpen(), false, 'signed in: nothing');
  assert.deepEqual(await slotCalls(main), []);
  await main.close();
});

test('unusable account texts are ignored', async () => {
  const p = await signInPage('zh');
  await p.receive('applyAuth', authJson({ userId: 'u1', nickname: 'Ann' }));
  for (const bad of ['', 'not json', '[]', '"text"']) {
    await p.receive('applyAuth', bad);
    await p.receive('applyLoginQr', bad);
  }
  assert.equal((await p.chip()).initial, 'A');
  assert.deepEqual(await p.toasts(), []);
  assert.deepEqual(p.errors, []);
  await p.close();
});
