// What the account button, menu and sign-in dialog show, from the account
// state and the sign-in progress.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readAuth, readProgress, displayName, hasQrContent, chipLook, menuLook, dialogBody, frameAddress,
} from '../../../web/js/features/account/model.js';
import { textPicker } from '../../../web/js/core/env.js';

const zh = textPicker(false);
const en = textPicker(true);
const auth = (extra = {}) => ({ state: 'guest', userId: '', nickname: '', error: null, ...extra });
const QR = { channel: 'wechat', url: 'https://account.morvanta.com/qr?a=1', qrDataUrl: '', status: 'ready', error: null };

test('the account state is read from its text; anything else is ignored', () => {
  assert.deepEqual(readAuth('{"state":"pending","userId":"u1","nickname":"Ann","error":""}'),
    { state: 'pending', userId: 'u1', nickname: 'Ann', error: null });
  assert.deepEqual(readAuth('{"state":"signed","userId":7,"error":"Nope"}'),
    { state: 'guest', userId: '', nickname: '', error: 'Nope' }, 'unknown state reads as guest, non-texts as empty');
  for (const bad of ['', '   ', 'not json', '[1]', '"x"', 'null']) assert.equal(readAuth(bad), null, bad);
});

test('the progress is read from its text; only image data URLs are kept', () => {
  assert.deepEqual(readProgress('{"channel":"wechat","url":"u","qrDataUrl":"data:image/png;base64,AA","status":"ready","error":""}'),
    { channel: 'wechat', url: 'u', qrDataUrl: 'data:image/png;base64,AA', status: 'ready', error: null });
  assert.equal(readProgress('{"url":"u","qrDataUrl":"javascript:alert(1)"}').qrDataUrl, '');
  assert.deepEqual(readProgress('{"status":"expired","error":"Timed out"}'),
    { channel: '', url: '', qrDataUrl: '', status: 'expired', error: 'Timed out' });
  assert.equal(readProgress('[]'), null);
});

// name, account, Chinese, English
const NAMES = [
  ['nickname', auth({ userId: 'abc123456', nickname: '小林' }), '小林', '小林'],
  ['id without nickname: its last four', auth({ userId: 'abc123456' }), '用户 3456', 'User 3456'],
  ['short id', auth({ userId: 'a1' }), '用户 a1', 'User a1'],
  ['nobody', auth(), '', ''],
];

test('the display name', () => {
  for (const [name, a, z, e] of NAMES) {
    assert.equal(displayName(a, zh), z, name);
    assert.equal(displayName(a, en), e, name);
  }
});

test('QR content: never for the browser channels', () => {
  assert.equal(hasQrContent('wechat', QR), true);
  assert.equal(hasQrContent(null, { ...QR, url: '', qrDataUrl: 'data:image/png;base64,AA' }), true);
  assert.equal(hasQrContent('wechat', { ...QR, url: '' }), false);
  assert.equal(hasQrContent('wechat', null), false);
  for (const ch of ['microsoft', 'google']) {
    assert.equal(hasQrContent(ch, QR), false, ch);
    assert.equal(frameAddress(ch, QR), '', ch);
  }
  assert.equal(frameAddress('wechat', QR), QR.url);
});

// name, account, Chinese look, English look
const CHIPS = [
  ['guest', auth(), { guest: true, initial: '', label: '未登录，点击登录' },
    { guest: true, initial: '', label: 'Not signed in. Click to sign in' }],
  ['pending without a name', auth({ state: 'pending' }), { guest: false, initial: '…', label: '等待扫码确认' },
    { guest: false, initial: '…', label: 'Waiting for scan confirmation' }],
  ['signed in', auth({ userId: 'u9', nickname: 'Émile' }), { guest: false, initial: 'É', label: 'Émile' },
    { guest: false, initial: 'É', label: 'Émile' }],
  ['signed in without a nickname', auth({ userId: 'x77ab' }), { guest: false, initial: '用', label: '用户 77ab' },
    { guest: false, initial: 'U', label: 'User 77ab' }],
  ['a name starting with a pair', auth({ userId: 'u', nickname: '😀x' }), { guest: false, initial: '😀', label: '😀x' },
    { guest: false, initial: '😀', label: '😀x' }],
];

test('the account button', () => {
  for (const [name, a, z, e] of CHIPS) {
    assert.deepEqual(chipLook(a, zh), z, name);
    assert.deepEqual(chipLook(a, en), e, name);
  }
});

test('the account menu: its name, line and one action', () => {
  assert.deepEqual(menuLook(auth(), en), {
    guest: true, initial: '', name: 'Not signed in', sub: '',
    action: { act: 'signIn', label: 'Sign in', danger: false },
  });
  assert.deepEqual(menuLook(auth({ state: 'pending' }), zh), {
    guest: false, initial: '…', name: '已登录用户', sub: '等待扫码确认',
    action: { act: 'cancelLogin', label: '取消登录', danger: false },
  });
  assert.deepEqual(menuLook(auth({ userId: 'u1', nickname: 'Ann' }), zh), {
    guest: false, initial: 'A', name: 'Ann', sub: '',
    action: { act: 'logout', label: '退出登录', danger: true },
  });
});

// name, inputs, body
const BODIES = [
  ['Chinese: always the frame', { en: false, auth: auth(), channel: 'wechat', progress: null }, 'qr'],
  ['English, idle: the providers', { en: true, auth: auth(), channel: null, progress: null }, 'choose'],
  ['English, pending: the wait', { en: true, auth: auth({ state: 'pending' }), channel: 'google', progress: null }, 'browser'],
  ['English, browser address arrives: still the wait',
    { en: true, auth: auth({ state: 'pending' }), channel: 'google', progress: { ...QR, channel: 'google' } }, 'browser'],
  ['English with QR content: the frame', { en: true, auth: auth({ state: 'pending' }), channel: 'wechat', progress: QR }, 'qr'],
  ['an ended attempt', { en: false, auth: auth(), channel: 'wechat', progress: QR, ended: 'expired' }, 'expired'],
];

test('the dialog body', () => {
  for (const [name, inputs, body] of BODIES) {
    assert.equal(dialogBody({ ended: null, ...inputs }), body, name);
  }
});
