// Start-up: surface, language, version, first state, render mode, preview.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

test('a plain browser page: no surface, preview version, first-launch state, window shown', async () => {
  const p = await TodoPage.open(env, { locale: 'zh-CN' });
  assert.equal(await p.page.title(), 'Tessary待办 v1.0.0.1');
  assert.equal(await p.page.evaluate(() => document.body.className), '');
  assert.equal(await p.page.evaluate(() => document.documentElement.hasAttribute('data-surface')), false);
  assert.equal(await p.text('#verLine'), 'v1.0.0.1 - Stable');
  assert.equal(await p.text('#deskNote'), 'Tessary待办 v1.0.0.1');
  assert.equal(await p.mainShown(), true);
  assert.equal(await p.visible('#desk'), true, 'the preview keeps its desktop');
  const s = await p.state();
  assert.deepEqual(Object.keys(s.lists), ['work']);
  assert.equal(s.lists.work.name, '工作');
  assert.equal(s.win.id, 'w1');
  assert.equal(await p.title(), '回顾');
  assert.equal(await p.subtitle(), '首次使用 · 欢迎');
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('an English browser gets the English page; the address language wins over it', async () => {
  const en = await TodoPage.open(env, { locale: 'en-US' });
  assert.equal(await en.page.title(), 'Plintock Todo v1.0.0.1');
  assert.equal(await en.title(), 'Review');
  assert.equal(await en.visible('#brandTag'), false, 'the tagline is Chinese only');
  await en.close();
  const zh = await TodoPage.open(env, { locale: 'en-US', query: '?lang=zh' });
  assert.equal(await zh.title(), '回顾');
  assert.equal(await zh.visible('#brandTag'), true);
  await zh.close();
});

test('the injected language and version win; an unknown injected language falls back', async () => {
  const cases = [
    [{ lang: 'en', locale: 'zh-CN' }, 'Plintock Todo v1.0.2.1'],
    [{ lang: 'fr', locale: 'zh-CN', query: '?lang=en' }, 'Plintock Todo v1.0.2.1'],
    [{ lang: 'fr', locale: 'zh-CN' }, 'Tessary待办 v1.0.2.1'],
  ];
  for (const [options, title] of cases) {
    const p = await TodoPage.open(env, { ...options, version: ' 1.0.2.1 ' });
    assert.equal(await p.page.title(), title, JSON.stringify(options));
    await p.close();
  }
});

test('the main surface with the card shell marks the document and hides the preview desktop', async () => {
  const p = await TodoPage.open(env, { query: '?surface=main&shell=card', bridge: 'channel' });
  assert.equal(await p.page.evaluate(() => document.body.className), 'surface-main shell-card');
  assert.equal(await p.page.evaluate(() => document.documentElement.getAttribute('data-surface')), 'main');
  assert.equal(await p.visible('#desk'), false);
  const radius = await p.page.locator('#mainWin').evaluate((el) => getComputedStyle(el).borderTopLeftRadius);
  assert.equal(radius, '12px');
  assert.equal(await p.mainShown(), false, 'hidden until the native state arrives');
  await p.close();
});

test('a bridge present at start: first-launch state, waiting for the native state', async () => {
  const p = await TodoPage.open(env, { query: '?surface=main&demo=1', bridge: 'direct' });
  const s = await p.state();
  assert.deepEqual(Object.keys(s.lists), ['work'], 'no demo data before the native state');
  assert.equal(await p.hydrated(), false);
  assert.deepEqual(await p.calls('saveState'), []);
  await p.close();
});

test('the preview with the demo parameter starts from the demonstration data', async () => {
  const p = await TodoPage.open(env, { query: '?demo=1', locale: 'en-US' });
  const s = await p.state();
  assert.deepEqual(s.listOrder, ['work', 'meet', 'life']);
  assert.equal(s.lists.meet.name, 'Meetings');
  assert.match(await p.badge(), /^\d+$/);
  await p.close();
});

test('without a GPU the styles drop blur and entry animations', async () => {
  const read = (p) => p.page.evaluate(() => {
    const veil = document.getElementById('veil');
    veil.hidden = false;
    veil.classList.add('is-open');
    const exit = document.getElementById('exitScreen');
    exit.hidden = false;
    const v = getComputedStyle(veil);
    const e = getComputedStyle(exit);
    return { veilBlur: v.backdropFilter, veilBg: v.backgroundColor, veilAnim: v.animationName, exitBg: e.backgroundColor, exitBlur: e.backdropFilter };
  });
  const gpu = await TodoPage.open(env, {});
  const withGpu = await read(gpu);
  assert.notEqual(withGpu.veilBlur, 'none');
  assert.equal(withGpu.veilAnim, 'fade-in');
  await gpu.close();
  const sw = await TodoPage.open(env, { renderMode: 'software' });
  assert.deepEqual(await read(sw), {
    veilBlur: 'none', veilBg: 'rgba(65, 42, 33, 0.2)', veilAnim: 'none', exitBg: 'rgba(26, 22, 27, 0.66)', exitBlur: 'none',
  });
  await sw.close();
});
