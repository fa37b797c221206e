// The frame of the main page: its state, the redraw cycle, action dispatch,
// keyboard and pointer handling, the receivers the native side calls, the
// sync with it, and start-up. The window, document, clock and timers are
// handed in. Views, actions, receivers, dialogs and hooks are installed by the
// features (features/<name>/), each through the same calls of this object.

import { textPicker } from './core/env.js';
import { startOfDay, rangeStart, midnightRefreshDelay } from './core/days.js';
import {
  initialState, firstStartState, restoreState, isUsableDocument, parseIncoming, countersFor,
  createWinRecord, clampOpacity, dockFrom,
} from './core/state.js';
import { demoState } from './core/demo.js';
import * as sync from './core/sync.js';
import { createBridgeLink } from './core/bridge.js';
import { titlesFor, reviewBadge, navActive, chooseView } from './core/chrome.js';
import { createContract } from './core/contract.js';
import { captureTarget, addTaskTo } from './core/capture.js';
import { createPopover } from './view/popover.js';
import { createModal } from './view/modal.js';
import { createToasts } from './view/toast.js';
import { installHoverTips } from './view/tips.js';
import { installTranslator } from './view/translator.js';
import { createViewRegistry } from './view/views.js';
import { createCaptureBox } from './view/capture.js';
import { createNotice } from './view/notice.js';

const CLOCK_TICK_MS = 30000;
const NO_DRAG = 'button,input,select,textarea';

export function createPage({ win, doc, clock, env, timers = win }) {
  const t = textPicker(env.EN_UI);
  const link = createBridgeLink(win);
  const book = sync.createSyncBook();
  const byId = (id) => doc.getElementById(id);
  const els = {
    mainWin: byId('mainWin'), mainScroll: byId('mainScroll'), viewRoot: byId('viewRoot'),
    title: byId('mwTitle'), sub: byId('mwSub'), badge: byId('reviewBadge'), trayStrip: byId('trayStrip'),
    exitScreen: byId('exitScreen'), veil: byId('veil'),
  };

  let state = initialState(clock());
  let counters = countersFor(state);
  let recordedDay = startOfDay(clock());

  const views = createViewRegistry();
  const contract = createContract();

  const pop = createPopover(byId('pop'), win);
  // A dialog opened from a popover's entry gives the keyboard back to the popover's anchor.
  const modal = createModal({
    veil: els.veil, card: byId('modalCard'), authRoot: byId('authModalRoot'),
    opener: (el) => (pop.contains(el) && pop.anchor()) || el,
  });
  const { toast } = createToasts(byId('toastWrap'), timers);
  const notice = createNotice(byId('noticeStrip'));

  const capture = createCaptureBox(byId('captureBox'), {
    t,
    onSubmit(listKey, text) {
      const key = captureTarget(state, listKey);
      const task = key ? addTaskTo(state, key, text, clock(), counters) : null;
      capture.close();
      if (!task) return;
      renderAll();
      const name = state.lists[key].name;
      toast(t('已记到「' + name + '」· 新条目已在悬浮窗落位', 'Added to “' + name + '” · the new item is in the floating window'));
    },
    onClose() { state.capture = null; },
  });

  // ---- persistence -------------------------------------------------------

  function persistState() {
    return sync.persist(book, state, link.nativeBridge());
  }

  function ensureWinRecord() {
    if (!state.win) state.win = createWinRecord(state, { width: win.innerWidth, height: win.innerHeight });
  }

  function startFresh() {
    state = env.DEMO_SEED ? demoState(clock(), env.EN_UI) : firstStartState(clock(), env.EN_UI);
    counters = countersFor(state);
  }

  function restoreFrom(obj) {
    const restored = restoreState(state, obj, { en: env.EN_UI });
    state = restored.state;
    counters = restored.counters;
  }

  // ---- redraw ------------------------------------------------------------

  function viewContext() {
    return { state, t, env, now: clock(), frame: api };
  }

  function updateTitles(view, ctx) {
    const frame = titlesFor(state, { en: env.EN_UI });
    const own = typeof view.title === 'function' ? view.title(ctx) || {} : {};
    els.title.textContent = own.title !== undefined ? own.title : frame.title;
    els.sub.textContent = own.sub !== undefined ? own.sub : frame.sub;
  }

  function updateNav() {
    for (const b of doc.querySelectorAll('.nav-btn[data-view]')) {
      const on = navActive({ view: b.dataset.view, range: b.dataset.range }, state);
      b.classList.toggle('is-active', on);
      if (on) b.setAttribute('aria-current', 'page');
      else b.removeAttribute('aria-current');
    }
  }

  function drawMain(resetScroll) {
    const inner = els.viewRoot.querySelector('.page-scroll, .tl-body');
    const outerTop = els.mainScroll.scrollTop;
    const innerTop = inner ? inner.scrollTop : 0;
    // A control with an id keeps the keyboard across the redraw that replaces it.
    const focusedId = els.viewRoot.contains(doc.activeElement) ? doc.activeElement.id : '';
    const ctx = viewContext();
    const view = views.pick(state);
    els.viewRoot.innerHTML = view.render(ctx);
    els.mainScroll.classList.toggle('is-page', view.wholePage === true);
    if (typeof view.mounted === 'function') view.mounted(els.viewRoot, ctx);
    updateTitles(view, ctx);
    updateNav();
    const nextInner = els.viewRoot.querySelector('.page-scroll, .tl-body');
    els.mainScroll.scrollTop = resetScroll ? 0 : outerTop;
    if (nextInner) nextInner.scrollTop = resetScroll ? 0 : innerTop;
    const again = focusedId ? byId(focusedId) : null;
    if (again && els.viewRoot.contains(again)) again.focus({ preventScroll: true });
  }

  function renderMain(resetScroll = false) {
    drawMain(resetScroll);
    return persistState();
  }

  function applyTrayIcon() {
    els.trayStrip.hidden = state.trayIcon !== false;
  }

  function drawChrome() {
    contract.fire('chrome');
    applyTrayIcon();
    const badge = reviewBadge(state, clock(), env.EN_UI);
    els.badge.textContent = badge;
    els.badge.hidden = !badge;
  }

  function renderChrome() {
    drawChrome();
    return persistState();
  }

  // The floating card layer of the preview desktop is drawn by whoever
  // follows the "float" hook; the program's main surface has none.
  function renderAll() {
    contract.fire('float');
    drawMain(false);
    drawChrome();
    return persistState();
  }

  // ---- window actions ----------------------------------------------------

  function showMain() {
    if (state.exited) return;
    if (env.SURFACE) link.callNative('requestShow', 'main');
    els.mainWin.classList.remove('is-hidden');
  }

  function hideMain() {
    els.mainWin.classList.add('is-hidden');
    toast(state.trayIcon !== false
      ? t('已收到托盘，悬浮窗继续运行；「退出」只在更多菜单与托盘菜单',
        'Moved to tray; the floating window keeps running. “Quit” is in the More menu and the tray menu')
      : t('主窗口已关闭 · 托盘图标已关闭，需要重新运行程序',
        'Main window closed · tray icon is off, run the app again to reopen it'));
  }

  function quitApp() {
    if (link.callNative('requestQuit')) return;
    pop.closePop();
    capture.close();
    modal.closeModal();
    els.mainWin.classList.add('is-hidden');
    state.exited = true;
    els.exitScreen.hidden = false;
  }

  function openExternalUrl(url) {
    if (link.callNative('openExternal', url)) return;
    win.open(url, '_blank', 'noopener');
  }

  function openCapture() {
    const key = captureTarget(state);
    if (!key) { toast(t('还没有清单，先建一个', 'No lists yet — create one first')); return; }
    state.capture = { listKey: key };
    capture.open(key, state.lists[key].name);
  }

  // Whether letting the page go now would lose something: an open dialog, or
  // text typed into the quick capture and not yet added.
  function holdsUnsent() {
    if (modal.isOpen()) return true;
    const kept = capture.snapshot();
    return kept !== null && kept.text.trim() !== '';
  }

  // ---- actions -----------------------------------------------------------

  const { registerAction } = contract;

  registerAction('view', (el) => {
    chooseView(state, el.dataset.view, el.dataset.range || null, clock(), rangeStart);
    drawMain(true);
    renderChrome();
  });
  registerAction('min', () => { if (!link.callNative('requestMinimize', 'main')) hideMain(); });
  registerAction('closeMain', () => { if (!link.callNative('requestClose', 'main')) hideMain(); });
  registerAction('showMain', () => showMain());
  registerAction('capture', () => openCapture());
  registerAction('dismissNotice', () => notice.hide());

  // ---- events ------------------------------------------------------------

  function onClick(e) {
    if (e.target === els.veil) { modal.closeModal(); return; }
    const el = e.target.closest ? e.target.closest('[data-act]') : null;
    if (el) {
      if (el.disabled || el.getAttribute('aria-disabled') === 'true') return;
      const act = el.dataset.act;
      contract.runAction(act, el, e);
      if (!contract.ownsPopover(act)) {
        pop.closePop({ restoreFocus: !modal.isOpen() });
        contract.fire('closeMenus');
      } else if (e.detail === 0 && pop.isOpen() && !pop.contains(doc.activeElement)) {
        // Enter or Space opened it: the keyboard goes into it.
        pop.focusFirst();
      }
      return;
    }
    if (!pop.contains(e.target)) pop.closePop();
  }

  function onKeyDown(e) {
    if (state.exited) return;
    if (e.key === 'Escape') {
      if (modal.isOpen()) { e.preventDefault(); e.stopPropagation(); modal.closeModal(); return; }
      if (pop.isOpen()) { e.preventDefault(); e.stopPropagation(); pop.closePop({ restoreFocus: true }); }
      return;
    }
    if (e.key === 'Tab' && modal.keepTab(e)) return;
    if (pop.isOpen() && pop.contains(e.target) && pop.moveInMenu(e.key)) { e.preventDefault(); return; }
    if (e.key !== 'Enter' || e.isComposing || e.keyCode === 229 || !e.target.matches) return;
    const dialog = contract.confirmedBy(e.target);
    if (dialog) {
      e.preventDefault();
      dialog.confirm();
    }
  }

  function onPointerDown(e) {
    if (e.button !== 0 || !e.target.closest) return;
    if (!e.target.closest('[data-drag-main]') || e.target.closest(NO_DRAG)) return;
    pop.closePop();
    if (env.SURFACE === 'main') link.callNative('beginWindowDrag', 'main');
  }

  // ---- day change --------------------------------------------------------

  function checkDay() {
    const today = startOfDay(clock());
    if (today === recordedDay) return false;
    recordedDay = today;
    renderAll();
    return true;
  }

  function armMidnight() {
    timers.setTimeout(() => { checkDay(); armMidnight(); }, midnightRefreshDelay(clock()));
  }

  // ---- receivers ---------------------------------------------------------

  function reopenCapture(kept) {
    if (!kept) return;
    const key = captureTarget(state, kept.listKey);
    if (!key) { capture.close(); return; }
    state.capture = { listKey: key };
    capture.open(key, state.lists[key].name, kept.text, kept.selStart, kept.selEnd);
  }

  const receivers = {
    stateLoaded(json) {
      const obj = parseIncoming(json);
      sync.applyingRemote(book, () => {
        if (isUsableDocument(obj)) restoreFrom(obj);
        else startFresh();
        sync.stateLoaded(book);
        ensureWinRecord();
        renderAll();
        if (env.SURFACE === 'main') els.mainWin.classList.remove('is-hidden');
      });
      sync.markSent(book, state);
    },

    applyState(json) {
      const obj = parseIncoming(json);
      if (!isUsableDocument(obj)) return;
      const kept = capture.snapshot();
      pop.closePop();
      sync.applyingRemote(book, () => {
        restoreFrom(obj);
        ensureWinRecord();
        capture.close();
        renderAll();
        reopenCapture(kept);
      });
      sync.markSent(book, state);
    },

    applyDockMode(mode) {
      if (!state.win) return;
      state.win.dock = dockFrom(mode);
      delete state.win.pinned;
      contract.fire('dock');
    },

    applyOpacity(v) {
      if (!state.win) return;
      state.win.opacity = clampOpacity(v, state.opacityDefault);
      contract.fire('opacity');
    },

    // A notice from the native side: about the start (an unusable task file),
    // or, with an id, one it replaces and clears by sending it without a title.
    applyNotice(json) {
      const obj = parseIncoming(json);
      if (!obj) return;
      const id = typeof obj.id === 'string' ? obj.id : '';
      if (typeof obj.title === 'string' && obj.title) notice.show({ ...obj, id });
      else if (id) notice.clear(id);
    },

    // The native side calls this one without an existence check: it answers
    // nothing until the account feature takes it.
    openAuth() {},
  };

  function registerReceiver(name, fn) {
    receivers[name] = fn;
  }

  // ---- start-up ----------------------------------------------------------

  function applySurface() {
    if (!env.SURFACE) return;
    doc.body.classList.add('surface-' + env.SURFACE);
    if (env.SHELL_CARD) doc.body.classList.add('shell-card');
    doc.documentElement.setAttribute('data-surface', env.SURFACE);
  }

  function applyVersion() {
    const line = env.BRAND + ' ' + env.APP_VER;
    doc.title = line;
    const note = byId('deskNote');
    if (note) note.textContent = line;
    byId('verLine').textContent = env.APP_VER_LINE;
    byId('brandName').textContent = env.BRAND;
    byId('brandTag').hidden = env.EN_UI;
  }

  function onChannel() {
    sync.channelConnected(book);
    // Changes made after the native state arrived but before the channel
    // connected could not be sent yet.
    persistState();
  }

  function init() {
    applySurface();
    applyVersion();
    if (!book.stateLoadedOnce) {
      if (env.SURFACE && link.hasNative()) {
        state = firstStartState(clock(), env.EN_UI);
        counters = countersFor(state);
        sync.awaitNativeState(book);
      } else {
        startFresh();
        book.stateHydrated = true;
      }
      ensureWinRecord();
    }
    if (!env.SURFACE) els.mainWin.classList.remove('is-hidden');
    doc.documentElement.lang = env.EN_UI ? 'en' : 'zh-CN';
    if (env.EN_UI) installTranslator(doc.body, { Observer: win.MutationObserver });
    installHoverTips(doc, win, byId('hoverTip'), timers);
    doc.addEventListener('click', onClick);
    doc.addEventListener('keydown', onKeyDown, true);
    doc.addEventListener('pointerdown', onPointerDown);
    win.addEventListener('focus', () => checkDay());
    renderAll();
    timers.setInterval(() => checkDay(), CLOCK_TICK_MS);
    armMidnight();
    link.setupWebChannel(onChannel);
  }

  const api = {
    get state() { return state; },
    book, env, t, receivers, clock, timers, doc,
    nativeBridge: link.nativeBridge, hasNative: link.hasNative, callNative: link.callNative,
    renderAll, renderMain, renderChrome, persistState,
    registerView: views.register, registerAction, registerReceiver, registerDialog: contract.registerDialog,
    openDialog: contract.openDialog, dialogOpen: contract.dialogOpen, hook: contract.hook,
    toast, showPop: pop.showPop, showPopAt: pop.showPopAt, closePop: pop.closePop, openPopKind: pop.openKind,
    openModal: modal.openModal, closeModal: modal.closeModal, onModalClose: modal.onBeforeClose,
    modalOpen: modal.isOpen, modalQuery: modal.query,
    openAuthLayer: modal.openAuthLayer, authQuery: modal.authQuery,
    showMain, quitApp, openExternalUrl, openCapture, holdsUnsent,
    init,
  };
  return api;
}
