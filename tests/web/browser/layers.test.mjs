// Layers over the window: toasts, the modal card with its veil, the popover
// under Escape, hover tips.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const T0 = new Date(2025, 4, 14, 10, 0).getTime();

async function toastStates(p) {
  return p.page.locator('#toastWrap .toast').evaluateAll((els) => els.map((e) => (e.classList.contains('is-leaving') ? 'leaving' : 'shown')));
}

test('a plain toast lasts 2600 ms and is removed 200 ms later', async () => {
  const p = await TodoPage.open(env, { time: T0 });
  await p.click('#beginUse');
  await p.tick(2599);
  assert.deepEqual(await toastStates(p), ['shown']);
  await p.tick(1);
  assert.deepEqual(await toastStates(p), ['leaving']);
  await p.tick(200);
  assert.deepEqual(await toastStates(p), []);
  await p.close();
});

test('a toast with an action: the caller\'s duration, and the button runs the action and removes it', async () => {
  const p = await TodoPage.open(env, { time: T0 });
  await p.page.evaluate(() => {
    window.__acted = 0;
    window.todoPage.toast('<b>检查失败</b>', { ms: 6000, actionLabel: '重试', onAction: () => { window.__acted++; } });
    window.todoPage.toast('warn style', 'warn');
  });
  assert.deepEqual(await p.toasts(), ['<b>检查失败</b>', 'warn style'], 'the message is shown as text');
  assert.equal(await p.page.locator('#toastWrap .toast.is-warn').count(), 1);
  await p.tick(2600);
  assert.deepEqual(await toastStates(p), ['shown', 'leaving'], 'the warn hint does not change the timing');
  await p.tick(3000);
  assert.deepEqual(await toastStates(p), ['shown']);
  await p.click('#toastWrap .toast-act');
  assert.equal(await p.page.evaluate(() => window.__acted), 1);
  assert.deepEqual(await toastStates(p), ['leaving']);
  await p.tick(200);
  assert.deepEqual(await toastStates(p), []);
  await p.close();
});

test('Escape closes the modal card first, then the popover; the veil closes the card', async () => {
  const p = await TodoPage.open(env, {});
  await p.more();
  await p.page.evaluate(() => window.todoPage.openModal('<p id="dlg">对话框</p>'));
  assert.equal(await p.visible('#dlg'), true);
  await p.key('Escape');
  assert.equal(await p.visible('#modalCard'), false);
  assert.equal(await p.menuOpen(), true);
  await p.key('Escape');
  assert.equal(await p.menuOpen(), false);

  await p.page.evaluate(() => {
    window.state.pendingDelReport = { id: 'r1' };
    window.todoPage.openModal('<p id="dlg">对话框</p>');
  });
  await p.page.mouse.click(5, 5);
  assert.equal(await p.visible('#modalCard'), false, 'a click on the veil closes it');
  assert.equal(await p.visible('#veil'), false);
  assert.equal((await p.state()).pendingDelReport, null, 'closing drops a pending report deletion');
  await p.close();
});

async function hover(p, selector) {
  const box = await p.page.locator(selector).boundingBox();
  await p.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
}

function tip(p) {
  return p.page.locator('#hoverTip').evaluate((el) => ({ shown: !el.hidden, text: el.textContent, below: el.classList.contains('is-below') }));
}

test('a button tip after 450 ms, its title kept aside meanwhile; leaving hides it at once', async () => {
  const p = await TodoPage.open(env, { time: T0, query: '?surface=main', bridge: 'direct' });
  await p.receive('stateLoaded', '');
  await hover(p, '#minBtn');
  await p.tick(449);
  assert.equal((await tip(p)).shown, false);
  await p.tick(1);
  const shown = await tip(p);
  assert.deepEqual([shown.shown, shown.text], [true, '最小化到托盘']);
  assert.equal(shown.below, true, 'near the top edge the tip goes below');
  assert.equal(await p.page.locator('#minBtn').getAttribute('title'), null);
  await p.page.mouse.move(600, 400);
  assert.equal((await tip(p)).shown, false);
  assert.equal(await p.page.locator('#minBtn').getAttribute('title'), '最小化到托盘');
  await p.close();
});

test('a text tip only when the text is cut off, with a grace period and a tip that can be entered', async () => {
  const p = await TodoPage.open(env, { time: T0 });
  await p.page.evaluate(() => {
    const add = (id, text) => {
      const el = document.createElement('div');
      el.id = id;
      el.dataset.tip = text;
      el.textContent = text;
      el.style.cssText = 'position:fixed;left:300px;top:300px;width:80px;white-space:nowrap;overflow:hidden;z-index:99;background:#fff';
      document.body.appendChild(el);
      return el;
    };
    add('cut', '一段很长很长很长很长的说明文字');
    add('fits', '短').style.top = '360px';
  });
  await hover(p, '#fits');
  await p.tick(1000);
  assert.equal((await tip(p)).shown, false, 'nothing for a text that fits');

  await hover(p, '#cut');
  await p.tick(299);
  assert.equal((await tip(p)).shown, false);
  await p.tick(1);
  assert.deepEqual(await tip(p), { shown: true, text: '一段很长很长很长很长的说明文字', below: false });

  await p.page.mouse.move(900, 600);
  await p.tick(100);
  assert.equal((await tip(p)).shown, true, 'still within the grace period');
  await p.tick(40);
  assert.equal((await tip(p)).shown, false);

  await hover(p, '#cut');
  await p.tick(300);
  await hover(p, '#hoverTip');
  await p.tick(500);
  assert.equal((await tip(p)).shown, true, 'moving into the tip keeps it');
  await p.page.mouse.down();
  assert.equal((await tip(p)).shown, true, 'a press inside the tip keeps it');
  await p.page.mouse.up();
  await p.page.mouse.move(900, 600);
  await p.page.mouse.down();
  assert.equal((await tip(p)).shown, false, 'a press outside hides it');
  await p.close();
});

test('no tips for touch, and a window blur hides a shown tip', async () => {
  const p = await TodoPage.open(env, { time: T0 });
  await p.page.locator('#moreBtn').dispatchEvent('pointerover', { pointerType: 'touch', bubbles: true });
  await p.tick(1000);
  assert.equal((await tip(p)).shown, false);
  await hover(p, '#moreBtn');
  await p.tick(450);
  assert.equal((await tip(p)).shown, true);
  await p.page.evaluate(() => window.dispatchEvent(new Event('blur')));
  assert.equal((await tip(p)).shown, false);
  await p.close();
});
