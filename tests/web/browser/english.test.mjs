// The English layer over the Chinese markup, and its absence in Chinese.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

async function english() {
  const p = await TodoPage.open(env, { query: '?surface=main', bridge: 'direct', lang: 'en', locale: 'zh-CN' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc({ trayIcon: false })));
  return p;
}

test('the static markup reads in English: navigation, tooltips, labels, tray notice', async () => {
  const p = await english();
  assert.deepEqual(await p.page.locator('.nav-label').allTextContents(), ['Review', 'Lists', 'Reports']);
  const attrs = await p.page.evaluate(() => ['moreBtn', 'minBtn', 'closeBtn', 'accountChip'].map((id) => {
    const el = document.getElementById(id);
    return [el.getAttribute('title'), el.getAttribute('aria-label')];
  }));
  assert.deepEqual(attrs, [['More', 'More'], ['Minimize to tray', 'Minimize to tray'], ['Close to tray', 'Close to tray'],
    ['Not signed in. Click to sign in', 'Not signed in. Click to sign in']]);
  assert.equal(await p.text('#trayStrip'), 'Tray icon is off\nAfter closing the main window you cannot reopen it from the tray; run the app again');
  assert.equal(await p.page.locator('#captureInput').getAttribute('placeholder'), 'Jot something down and press Enter',
    'the placeholder of an input is translated although its text is not');
  assert.equal(await p.page.locator('nav').getAttribute('aria-label'), 'Navigation');
  assert.equal(await p.page.locator('#exitScreen strong').textContent(), 'The app has quit');
  await p.close();
});

test('markup added later is translated as it lands; user content never is', async () => {
  const p = await english();
  const out = await p.page.evaluate(async () => {
    const root = document.getElementById('viewRoot');
    root.innerHTML = `<div class="page-scroll">
      <span id="rule">3 天前</span><span id="phrase">共 12条记录</span><span id="exact"> 上移 </span>
      <span class="task-text" id="task">回顾</span>
      <span class="list-name" id="list">工作</span>
      <div class="task-text"><button id="inTask" title="删除">x</button></div>
      <input id="field" placeholder="例如：会议" value="回顾">
      <span id="later">x</span>
    </div>`;
    await new Promise((r) => setTimeout(r, 0));
    document.getElementById('later').textContent = '开始使用';
    document.getElementById('rule').setAttribute('data-tip', '删除清单');
    await new Promise((r) => setTimeout(r, 0));
    const $ = (id) => document.getElementById(id);
    return {
      rule: $('rule').textContent, phrase: $('phrase').textContent, exact: $('exact').textContent,
      task: $('task').textContent, list: $('list').textContent, inTask: $('inTask').getAttribute('title'),
      placeholder: $('field').placeholder, value: $('field').value, later: $('later').textContent,
      tip: $('rule').getAttribute('data-tip'),
    };
  });
  assert.deepEqual(out, {
    rule: '3 days ago', phrase: '共 12 records', exact: ' Move up ', task: '回顾', list: '工作', inTask: '删除',
    placeholder: 'e.g. Meetings', value: '回顾', later: 'Get started', tip: 'Delete list',
  });
  await p.close();
});

test('texts the page builds choose English themselves', async () => {
  const p = await english();
  await p.nav('lists');
  assert.deepEqual([await p.title(), await p.subtitle()], ['Lists', '2 lists · 0 pending']);
  await p.more();
  assert.deepEqual(await p.page.locator('#moreMenu .menu-item').allTextContents(),
    ['Send feedback', 'Check for updates', 'View website', 'Settings', 'Quit']);
  await p.close();
});

test('in the Chinese interface the layer is not installed', async () => {
  const p = await TodoPage.open(env, { locale: 'en-US', lang: 'zh' });
  const text = await p.page.evaluate(async () => {
    const el = document.createElement('span');
    el.textContent = '3 天前';
    document.body.appendChild(el);
    await new Promise((r) => setTimeout(r, 0));
    return el.textContent;
  });
  assert.equal(text, '3 天前');
  assert.equal(await p.title(), '回顾');
  await p.close();
});
