// The page object of the browser tests: starts Debian's Chromium and a static
// server for web/, opens the page with a fake native side, and reads and
// drives the page the way a user and the native side do.

import { chromium } from 'playwright-core';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readFile } from 'node:fs/promises';
import { startServer } from '../support/server.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const WEB_ROOT = path.resolve(HERE, '../../../web');
export const SUPPORT = path.resolve(HERE, '../support');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

// Every slot of the native page bridge.
export const SLOTS = [
  'requestDockMode', 'reportRenderCrash', 'requestPin', 'requestOpacity', 'beginWindowDrag',
  'requestMinimize', 'requestClose', 'requestShow', 'requestOverlayMode', 'requestOpenAuth',
  'requestQuit', 'saveState', 'surfaceLoaded', 'reportSnapshot', 'loginStart', 'loginCancel',
  'loginRefreshQr', 'logout', 'openExternal', 'checkUpdate', 'downloadUpdate', 'installUpdate',
  'loginCallback', 'isLoginCallback',
];

// Runs in the page before its own script. `bridge` is "channel" (the web
// channel client and transport, connecting when the test says so), "direct"
// (window.brisklet) or null (a plain browser).
function fakeNative({ bridge, slots, lang, version, renderMode }) {
  window.__calls = [];
  window.__opened = [];
  window.open = (url, target, features) => { window.__opened.push([url, target, features]); return null; };
  if (lang !== undefined) window.__TESSARY_LANG__ = lang;
  if (version !== undefined) window.__TODO_APP_VERSION__ = version;
  if (renderMode) {
    document.addEventListener('DOMContentLoaded', () => {
      document.documentElement.classList.add('is-software-render');
      document.documentElement.setAttribute('data-render', renderMode);
    });
  }
  if (!bridge) return;
  const fake = {};
  for (const name of slots) {
    fake[name] = function (...args) {
      window.__calls.push({ name, argc: arguments.length, args });
      if (window.__throwIn === name) throw new Error('native side gone');
    };
  }
  if (bridge === 'direct') {
    window.brisklet = fake;
    return;
  }
  window.qt = { webChannelTransport: { send() {}, onmessage: null } };
  window.QWebChannel = function (transport, ready) {
    window.__connectChannel = () => ready({ objects: { brisklet: fake } });
  };
}

export async function launch() {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, chromiumSandbox: false });
  const server = await startServer(WEB_ROOT);
  return {
    browser, server,
    async close() { await browser.close(); await server.close(); },
  };
}

export class TodoPage {
  constructor(page) { this.page = page; }

  // options: query, locale, timezoneId, viewport, bridge, slots, lang, version,
  // renderMode, time (the page clock starts there and moves only with tick),
  // entry (a script served in place of the page's js/main.js)
  static async open(env, options = {}) {
    const context = await env.browser.newContext({
      locale: options.locale || 'zh-CN',
      viewport: options.viewport || { width: 1100, height: 720 },
      timezoneId: options.timezoneId,
    });
    // Generous waits: on a loaded machine a page load alone has taken over 5 s.
    context.setDefaultTimeout(15000);
    context.setDefaultNavigationTimeout(30000);
    if (options.entry) {
      const body = await readFile(options.entry);
      await context.route('**/js/main.js', (route) => route.fulfill({ contentType: 'text/javascript', body }));
    }
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    if (options.time !== undefined) {
      // Installed a minute early: the clock runs until it is paused, and
      // pausing at a time already passed fails.
      const start = typeof options.time === 'number' ? options.time : new Date(options.time).getTime();
      await page.clock.install({ time: start - 60000 });
      await page.clock.pauseAt(start);
    }
    await page.addInitScript(fakeNative, {
      bridge: options.bridge || null, slots: options.slots || SLOTS, lang: options.lang,
      version: options.version, renderMode: options.renderMode || null,
    });
    await page.goto(env.server.url('/index.html' + (options.query || '')));
    await page.waitForFunction(() => document.title.includes(' v'));
    const p = new TodoPage(page);
    p.errors = errors;
    p.context = context;
    return p;
  }

  async close() { await this.context.close(); }

  // native side ------------------------------------------------------------
  connectChannel() { return this.page.evaluate(() => window.__connectChannel()); }
  receive(fn, arg) {
    return this.page.evaluate(([f, a, hasArg]) => (hasArg ? window.briskletReceive[f](a) : window.briskletReceive[f]()),
      [fn, arg, arg !== undefined]);
  }
  calls(name) {
    return this.page.evaluate((n) => window.__calls.filter((c) => !n || c.name === n), name || null);
  }
  async saved() {
    return (await this.calls('saveState')).map((c) => JSON.parse(c.args[0]));
  }
  clearCalls() { return this.page.evaluate(() => { window.__calls.length = 0; }); }
  throwIn(slot) { return this.page.evaluate((s) => { window.__throwIn = s; }, slot); }
  opened() { return this.page.evaluate(() => window.__opened); }
  state() { return this.page.evaluate(() => JSON.parse(JSON.stringify(window.state))); }
  hydrated() { return this.page.evaluate(() => window.todoPage.book.stateHydrated); }

  // what a user sees ------------------------------------------------------
  text(selector) { return this.page.locator(selector).innerText(); }
  visible(selector) { return this.page.locator(selector).isVisible(); }
  title() { return this.text('#mwTitle'); }
  subtitle() { return this.page.locator('#mwSub').textContent(); }
  badge() { return this.page.locator('#reviewBadge').evaluate((el) => (el.hidden ? '' : el.textContent)); }
  mainShown() { return this.page.locator('#mainWin').evaluate((el) => getComputedStyle(el).display !== 'none'); }
  toasts() { return this.page.locator('#toastWrap .toast:not(.is-leaving) .toast-msg').allTextContents(); }
  activeNav() { return this.page.locator('.nav-btn.is-active').getAttribute('data-view'); }
  click(selector) { return this.page.locator(selector).click(); }
  nav(view) { return this.click(`.nav-btn[data-view="${view}"]`); }
  more() { return this.click('#moreBtn'); }
  menuItem(act) { return this.click(`#moreMenu [data-act="${act}"]`); }
  menuOpen() { return this.page.locator('#moreMenu').isVisible(); }
  key(k) { return this.page.keyboard.press(k); }
  tick(ms) { return this.page.clock.runFor(ms); }

  // Review ------------------------------------------------------------------
  chooseRange(range) { return this.click(`.rv-seg [data-range="${range}"]`); }
  periodLabel() { return this.page.locator('#rvPeriod').textContent().then((s) => s.replace('▾', '').trim()); }
  // Texts of the timeline's rows on this page, in order.
  rowTexts() { return this.page.locator('#rvBody .tl-row .tl-text').allTextContents(); }
  groupHeads() { return this.page.locator('#rvBody .tl-ghead').evaluateAll((hs) => hs.map((h) => [...h.children].map((c) => c.textContent).join(' '))); }
  reviewCounts() { return this.page.locator('#rvHead').evaluate((h) => h.textContent.replace(/\s+/g, ' ').trim()); }
  emptyReview() {
    return this.page.locator('#rvBody .tl-empty').evaluateAll((es) => es.map((e) => ({
      title: e.querySelector('.tl-empty-title').textContent, text: e.querySelector('.tl-empty-text').textContent,
    })));
  }
  pickerOpen() { return this.page.locator('#rangePicker').isVisible(); }
  // A cell of the open range picker by its label ("16", "Feb", "Q4").
  pickerCell(label) {
    const exact = new RegExp('^' + label + '$');
    const day = this.page.locator('#rangePicker .rp-day:not(.is-muted)').filter({ hasText: exact });
    const cell = this.page.locator('#rangePicker .rp-cell').filter({ has: this.page.locator('.rp-label', { hasText: exact }) });
    return day.or(cell);
  }
  filterPanelOpen() { return this.page.locator('#rvPanel').isVisible(); }

  // Reports ---------------------------------------------------------------
  reportRows() { return this.page.locator('.rep-row'); }
  reportRowIds() { return this.reportRows().evaluateAll((rows) => rows.map((r) => r.dataset.reportId)); }
  openReportRow(i) { return this.reportRows().nth(i).locator('.rep-open').click(); }
  deleteReportRow(i) { return this.reportRows().nth(i).locator('.rep-del').click(); }
  reportBlocks() {
    return this.page.locator('.rep-doc > *').evaluateAll((els) => els.map((e) => [e.className, e.textContent]));
  }
  undoToast() { return this.page.locator('#toastWrap .toast:not(.is-leaving) .toast-act'); }
  async grantClipboard() {
    await this.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(this.page.url()).origin });
  }
  clipboard() { return this.page.evaluate(() => navigator.clipboard.readText()); }

  // Lists view -------------------------------------------------------------
  listKeys() { return this.page.locator('#listRows .list-row').evaluateAll((rows) => rows.map((r) => r.dataset.key)); }
  listRow(key) { return this.page.locator(`#listRows .list-row[data-key="${key}"]`); }
  listButton(key, act) { return this.listRow(key).locator(`[data-act="${act}"]`); }
  listDialogOpen() { return this.page.locator('#listDialog').isVisible(); }
  // The point in a row's upper ("before") or lower ("after") half.
  async rowPoint(key, half) {
    const box = await this.listRow(key).boundingBox();
    return { x: box.x + box.width * 0.4, y: box.y + box.height * (half === 'before' ? 0.25 : 0.75) };
  }
  // Presses on a row's grip, moves in steps to the point and releases there
  // (or, with release false, stays pressed).
  async dragRow(key, to, { release = true } = {}) {
    const grip = await this.listRow(key).locator('.list-grip').boundingBox();
    await this.page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await this.page.mouse.down();
    await this.page.mouse.move(to.x, to.y, { steps: 8 });
    if (release) await this.page.mouse.up();
  }

  // sign-in -----------------------------------------------------------------
  // Serves the account sites' pages from here (nothing reaches the network);
  // hold: the QR page's requests wait until release() answers them; the
  // frame's request reaches the route some time after its address was set,
  // so release() waits for one to be held before it answers.
  async serveAccountSites({ hold = false } = {}) {
    const held = [];
    let arrived = null;
    this.accountRequests = [];
    const answer = (route) => route.fulfill({
      contentType: 'text/html',
      body: '<!doctype html><body style="margin:0;height:100vh;display:grid;place-items:center;font:14px sans-serif">'
        + '<div id="officialQr">QR</div></body>',
    });
    await this.context.route(/^https:\/\/account\.(morvanta|plintock)\.com\//, (route) => {
      this.accountRequests.push(route.request().url());
      if (!hold) return answer(route);
      held.push(route);
      arrived?.();
    });
    this.release = async () => {
      if (!held.length) {
        await new Promise((resolve, reject) => {
          const late = setTimeout(() => reject(new Error('no sign-in page request to release')), 15000);
          arrived = () => { clearTimeout(late); resolve(); };
        });
        arrived = null;
      }
      await Promise.all(held.splice(0).map(answer));
    };
  }
  loginOpen() { return this.page.locator('#authModalRoot #loginDialog').isVisible(); }
  // The account button as a user meets it: its tip and what it shows.
  chip() {
    return this.page.locator('#accountChip').evaluate((el) => ({
      label: el.getAttribute('aria-label'), tip: el.title,
      initial: el.querySelector('.acct-avatar')?.textContent ?? null,
    }));
  }
  frameSrc() { return this.page.locator('#wxLoginFrame').getAttribute('src'); }
  loading() { return this.page.locator('#wxLoginLoading').count().then((n) => n > 0); }

  // settings ----------------------------------------------------------------
  async openSettingsFromMenu() { await this.more(); await this.menuItem('settings'); }
  settingsOpen() { return this.page.locator('#modalCard .settings-panel').isVisible(); }
  // Each switch as the panel shows it: { field, checked, tip, label }.
  switches() {
    return this.page.locator('#modalCard .set-row').evaluateAll((rows) => rows.map((row) => {
      const sw = row.querySelector('[role="switch"]');
      const label = document.getElementById(sw.getAttribute('aria-labelledby'));
      return { field: row.dataset.setting, checked: sw.getAttribute('aria-checked'), tip: sw.getAttribute('title'), label: label.textContent };
    }));
  }
  flip(field, options) { return this.page.locator(`#modalCard .set-row[data-setting="${field}"] [role="switch"]`).click(options); }
  // What has the keyboard: its id, else its data-act, else its tag.
  focused() {
    return this.page.evaluate(() => {
      const el = document.activeElement;
      return el.id || el.dataset.act || el.tagName.toLowerCase();
    });
  }
}

// A document the native side might hold.
export function nativeDoc(extra = {}) {
  return {
    lists: {
      work: { key: 'work', name: '工作', color: '#FF7156', lastUsed: 2, tasks: [] },
      l1: { key: 'l1', name: '学习', color: '#7C9BE8', lastUsed: 1, tasks: [] },
    },
    listOrder: ['work', 'l1'], defaultList: 'work', mainList: 'work', useTick: 2,
    welcomeDone: true, view: 'review', autoStart: true, trayIcon: true,
    win: { id: 'w1', listKey: 'work', mode: 'expanded', dock: 'top', capsule: true, opacity: 96, fontSize: 'std' },
    ...extra,
  };
}
