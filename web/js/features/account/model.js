// What the account button, the account menu and the sign-in dialog show,
// worked out from the account state and the sign-in progress the native side
// sends. Pure: texts come through t(zh, en).

import { parseIncoming } from '../../core/state.js';

export const QR_CHANNEL = 'wechat';
// Channels whose sign-in runs in the system browser: nothing to show in a frame.
export const BROWSER_CHANNELS = Object.freeze(['microsoft', 'google']);

const text = (v) => (typeof v === 'string' ? v : '');

// The account state from its JSON text, or null when it is not an object.
export function readAuth(json) {
  const obj = parseIncoming(json);
  if (!obj) return null;
  return {
    state: obj.state === 'pending' ? 'pending' : 'guest',
    userId: text(obj.userId),
    nickname: text(obj.nickname),
    error: text(obj.error) || null,
  };
}

// The sign-in progress from its JSON text, or null when it is not an object.
export function readProgress(json) {
  const obj = parseIncoming(json);
  if (!obj) return null;
  return {
    channel: text(obj.channel),
    url: text(obj.url),
    qrDataUrl: text(obj.qrDataUrl).startsWith('data:image/') ? obj.qrDataUrl : '',
    status: obj.status === 'expired' ? 'expired' : 'ready',
    error: text(obj.error) || null,
  };
}

export const isPending = (auth) => auth.state === 'pending';
export const isSignedIn = (auth) => auth.userId !== '';

export function displayName(auth, t) {
  if (auth.nickname) return auth.nickname;
  if (auth.userId) return t('用户 ', 'User ') + auth.userId.slice(-4);
  return '';
}

export function isBrowserChannel(channel) {
  return BROWSER_CHANNELS.includes(channel);
}

export function hasQrContent(channel, progress) {
  if (isBrowserChannel(channel) || !progress) return false;
  return progress.url !== '' || progress.qrDataUrl !== '';
}

// The first character of the name (a whole one, not half of a pair).
function initialOf(name) {
  return name ? [...name][0] : '';
}

// The account button: { guest, initial, label }.
export function chipLook(auth, t) {
  const pending = isPending(auth);
  if (!pending && !isSignedIn(auth)) {
    return { guest: true, initial: '', label: t('未登录，点击登录', 'Not signed in. Click to sign in') };
  }
  const name = displayName(auth, t);
  return {
    guest: false,
    initial: initialOf(name) || (pending ? '…' : t('本', 'U')),
    label: pending ? t('等待扫码确认', 'Waiting for scan confirmation') : name || t('已登录', 'Signed in'),
  };
}

// The account menu: its avatar, name, the line under it and its one action.
export function menuLook(auth, t) {
  const pending = isPending(auth);
  const guest = !pending && !isSignedIn(auth);
  const name = displayName(auth, t);
  let action;
  if (pending) action = { act: 'cancelLogin', label: t('取消登录', 'Cancel sign-in'), danger: false };
  else if (guest) action = { act: 'signIn', label: t('登录', 'Sign in'), danger: false };
  else action = { act: 'logout', label: t('退出登录', 'Sign out'), danger: true };
  return {
    guest,
    initial: guest ? '' : initialOf(name) || (pending ? '…' : t('本', 'U')),
    name: guest ? t('未登录', 'Not signed in') : name || t('已登录用户', 'Signed in'),
    sub: pending ? t('等待扫码确认', 'Waiting for scan confirmation') : '',
    action,
  };
}

// Which body the sign-in dialog draws: "choose" (the English providers),
// "browser" (waiting for the browser sign-in), "qr" (the sign-in page in its
// frame), or ended: what an attempt ended at while the dialog stayed open
// ("expired" or "error").
// English offers the providers until a channel runs; the QR channel, once
// started, shows its frame in both languages.
export function dialogBody({ en, auth, channel, progress, ended }) {
  if (ended) return ended;
  if (en && channel !== QR_CHANNEL && !hasQrContent(channel, progress)) return isPending(auth) ? 'browser' : 'choose';
  return 'qr';
}

// The frame's address: the progress's own for the QR channel, else none.
export function frameAddress(channel, progress) {
  if (isBrowserChannel(channel) || !progress) return '';
  return progress.url;
}
