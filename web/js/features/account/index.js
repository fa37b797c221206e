// Sign-in on the page: the account button of the title bar, the account
// menu, and the sign-in dialog in the modal's sign-in layer. The page never
// talks to the account service: it calls the bridge's sign-in slots and draws
// the account state and the sign-in progress the native side sends.

import { signedOutAuth } from '../../core/state.js';
import * as sync from '../../core/sync.js';
import {
  QR_CHANNEL, readAuth, readProgress, isPending, isSignedIn, isBrowserChannel, chipLook, menuLook, dialogBody,
  frameAddress,
} from './model.js';
import { dialogHtml, dialogInnerHtml, loadingHtml, stalledHtml, chipInnerHtml, accountMenuHtml } from './markup.js';

// How long the sign-in page may take to load before the dialog offers a retry.
export const QR_WATCHDOG_MS = 20000;
// A loaded frame is shown after two animation frames, or this long at most
// (a hidden window runs no animation frames).
const REVEAL_MS = 120;
// The account menu's right edge lies this far inside the window's, its top
// this far below the button.
const MENU_RIGHT_INSET = 90;
const MENU_DROP = 8;
const POP_GAP = 6;

export function install(frame) {
  const { t, env, timers, doc } = frame;
  const en = env.EN_UI;
  const chip = doc.getElementById('accountChip');

  let loginChannel = null;
  let progress = null;
  // What an attempt ended at while the dialog stayed open: { kind, message }.
  let ended = null;
  let watchdog = null;
  let shownBody = null;

  const auth = () => frame.state.auth;
  const resetAuth = () => { frame.state.auth = signedOutAuth(); };
  const dialogOpen = () => frame.authQuery('#loginDialog') !== null;
  const signedInIdle = () => isSignedIn(auth()) && !isPending(auth());

  function stopWatchdog() {
    if (watchdog !== null) timers.clearTimeout(watchdog);
    watchdog = null;
  }

  function startWatchdog() {
    stopWatchdog();
    watchdog = timers.setTimeout(() => {
      watchdog = null;
      const layer = frame.authQuery('#wxLoginLoading');
      if (!layer) return;
      layer.innerHTML = stalledHtml(t, progress ? progress.qrDataUrl : '');
      layer.classList.add('is-stalled');
    }, QR_WATCHDOG_MS);
  }

  // The frame's page loaded: its loading layer goes, and the watchdog with it.
  function revealOnLoad(frameEl) {
    frameEl.addEventListener('load', () => {
      let done = false;
      const reveal = () => {
        if (done) return;
        done = true;
        if (!frameEl.isConnected) return;
        frame.authQuery('#wxLoginLoading')?.remove();
        stopWatchdog();
      };
      const win = doc.defaultView;
      win.requestAnimationFrame(() => win.requestAnimationFrame(reveal));
      timers.setTimeout(reveal, REVEAL_MS);
    }, { once: true });
  }

  function view() {
    const body = dialogBody({ en, auth: auth(), channel: loginChannel, progress, ended: ended && ended.kind });
    return { body, channel: loginChannel, brand: env.BRAND, frameSrc: frameAddress(loginChannel, progress), ended };
  }

  // The control that takes the keyboard in each body.
  const FOCUS = { choose: '#authMicrosoft', expired: '#authAgain', error: '#authAgain' };

  function renderLoginDialog() {
    const v = view();
    shownBody = v.body;
    const box = frame.authQuery('#loginDialog');
    const focus = FOCUS[v.body] || '#authCancel';
    if (box) {
      // Only the inside: the dialog's opening animation does not run again.
      box.innerHTML = dialogInnerHtml(t, en, v);
      box.querySelector(focus)?.focus();
    } else {
      frame.openAuthLayer(dialogHtml(t, en, v), { focus });
    }
    const frameEl = frame.authQuery('#wxLoginFrame');
    if (frameEl && frameEl.getAttribute('src')) guardFrame(frameEl);
  }

  // However the frame got its address, a page that never comes is caught.
  function guardFrame(frameEl) {
    if (watchdog === null) startWatchdog();
    revealOnLoad(frameEl);
  }

  // A new address for the frame, without rebuilding the dialog.
  function paintLoginQr() {
    const frameEl = frame.authQuery('#wxLoginFrame');
    if (!frameEl) {
      if (view().body !== shownBody) renderLoginDialog();
      return;
    }
    const address = frameAddress(loginChannel, progress);
    if (!address || address === frameEl.getAttribute('src')) return;
    let layer = frame.authQuery('#wxLoginLoading');
    if (!layer) {
      layer = doc.createElement('div');
      layer.className = 'qr-loading';
      layer.id = 'wxLoginLoading';
      layer.setAttribute('role', 'status');
      frameEl.after(layer);
    }
    layer.classList.remove('is-stalled');
    layer.innerHTML = loadingHtml(t);
    guardFrame(frameEl);
    frameEl.setAttribute('src', address);
  }

  function syncUserChip() {
    const look = chipLook(auth(), t);
    chip.innerHTML = chipInnerHtml(look);
    chip.classList.toggle('is-signed', !look.guest);
    chip.title = look.label;
    chip.setAttribute('aria-label', look.label);
    chip.dataset.tip = look.label;
  }

  function redraw() {
    frame.renderAll();
    refreshAccountPop();
  }

  function startLogin(channel) {
    loginChannel = channel;
    progress = null;
    ended = null;
    if (!frame.hasNative()) {
      resetAuth();
      frame.closeModal();
      frame.renderAll();
      frame.toast(t('登录仅支持桌面客户端', 'Sign-in requires the desktop app'));
      return;
    }
    if (en) {
      auth().state = 'pending';
      auth().error = null;
      syncUserChip();
    }
    renderLoginDialog();
    startWatchdog();
    frame.callNative('loginStart', channel);
  }

  function openLoginDialog() {
    frame.closePop({ restoreFocus: false });
    if (signedInIdle()) return;
    if (!frame.hasNative()) {
      frame.toast(t('登录仅支持桌面客户端', 'Sign-in requires the desktop app'));
      return;
    }
    // A fresh code every time, also over a stale "pending".
    if (!en) startLogin(loginChannel || QR_CHANNEL);
    else {
      loginChannel = null;
      ended = null;
      renderLoginDialog();
    }
  }

  function openAuthCard() {
    if (env.SURFACE === 'overlay' && frame.hasNative()) {
      frame.callNative('requestOpenAuth');
      return;
    }
    if (signedInIdle()) return;
    openLoginDialog();
  }

  // Every way of closing the dialog tells the native side, so that it never
  // stays "pending" behind a closed dialog.
  frame.onModalClose(({ authOpen }) => {
    if (!authOpen || !dialogOpen()) return;
    progress = null;
    ended = null;
    shownBody = null;
    stopWatchdog();
    frame.callNative('loginCancel');
  });

  function cancelLoginFlow() {
    if (dialogOpen()) frame.closeModal();
    else frame.callNative('loginCancel');
    resetAuth();
    redraw();
  }

  // The renewal after a code ran out: the native side starts the last channel again.
  function renewLogin() {
    progress = null;
    ended = null;
    if (en && isBrowserChannel(loginChannel)) {
      auth().state = 'pending';
      syncUserChip();
    }
    renderLoginDialog();
    startWatchdog();
    frame.callNative('loginRefreshQr');
  }

  // An attempt ended: the open dialog shows why and the way on; a closed one
  // leaves a warning toast.
  function endAttempt(kind, message) {
    resetAuth();
    if (dialogOpen()) {
      // The account state that follows a run-out code repeats its text.
      if (!(ended && ended.kind === 'expired')) ended = { kind, message };
      stopWatchdog();
      renderLoginDialog();
    } else {
      frame.toast(message, 'warn');
    }
    redraw();
  }

  function applyLoginQr(json) {
    const p = readProgress(json);
    if (!p) return;
    if (p.status === 'expired') {
      // A renewal restarts this channel.
      if (p.channel) loginChannel = p.channel;
      endAttempt('expired', p.error || t('登录失败', 'Sign-in failed'));
      return;
    }
    progress = p;
    if (dialogOpen() && !ended) paintLoginQr();
  }

  function applyAuth(json) {
    const next = readAuth(json);
    if (!next) return;
    sync.applyingRemote(frame.book, () => {
      frame.state.auth = next;
      if (next.error) {
        endAttempt('error', next.error);
        return;
      }
      // Signed in: the dialog has done its work.
      if (signedInIdle() && dialogOpen()) frame.closeModal();
      redraw();
    });
    sync.markSent(frame.book, frame.state);
  }

  function openAccountCard(anchor) {
    if (frame.openPopKind() === 'account') { frame.closePop(); return; }
    const r = anchor.getBoundingClientRect();
    const right = doc.defaultView.innerWidth - MENU_RIGHT_INSET;
    frame.showPop(accountMenuHtml(t, menuLook(auth(), t)), anchor, 'right', 'pop-menu', 'account',
      { left: right, right, top: r.top, bottom: r.bottom + MENU_DROP - POP_GAP });
  }

  function refreshAccountPop() {
    if (frame.openPopKind() !== 'account') return;
    frame.closePop({ restoreFocus: false });
    openAccountCard(chip);
  }

  function doLogout() {
    frame.closePop();
    frame.callNative('logout');
    resetAuth();
    frame.renderAll();
    frame.toast(t('已退出登录 · 记录仍保存在本机', 'Signed out · records stay on this device'));
  }

  frame.registerAction('account', (el) => {
    if (signedInIdle()) openAccountCard(el);
    else openLoginDialog();
  }, { ownPopover: true });
  frame.registerAction('signIn', () => openLoginDialog());
  frame.registerAction('loginMicrosoft', () => startLogin('microsoft'));
  frame.registerAction('loginGoogle', () => startLogin('google'));
  frame.registerAction('closeLogin', () => frame.closeModal());
  frame.registerAction('cancelLogin', () => cancelLoginFlow());
  frame.registerAction('retryLogin', () => startLogin(loginChannel || QR_CHANNEL));
  frame.registerAction('renewLogin', () => renewLogin());
  frame.registerAction('logout', () => doLogout());
  frame.hook('chrome', syncUserChip);

  frame.registerReceiver('openAuth', () => openAuthCard());
  frame.registerReceiver('applyAuth', applyAuth);
  frame.registerReceiver('applyLoginQr', applyLoginQr);
  frame.registerDialog('signIn', { open: openAuthCard, isOpen: dialogOpen });
}
