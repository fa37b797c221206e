// The page side of the state exchange: hydration, saving without echoes,
// documents from the other side, the snapshot channel.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, TodoPage, nativeDoc } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const MAIN = '?surface=main&shell=card';

// The snapshot script the native side runs every 400 ms, as its protocol
// describes it: it reads only the page's globals.
const SNAPSHOT = `(function(){try{var b=(typeof nativeBridge==='function')?nativeBridge():window.brisklet;`
  + `if(!b||typeof b.reportSnapshot!=='function')return;if(typeof state==='undefined'||!state)return;`
  + `var w=state.win||{};b.reportSnapshot(JSON.stringify({autoStart:typeof state.autoStart==='boolean'?state.autoStart:null,`
  + `trayIcon:typeof state.trayIcon==='boolean'?state.trayIcon:null,mode:w.mode?w.mode:null,dock:w.dock?w.dock:null,`
  + `capsule:typeof w.capsule==='boolean'?w.capsule:null,unsent:typeof holdsUnsent==='function'?holdsUnsent()===true:null}));`
  + `}catch(e){}})();`;

test('channel first, then the native state: nothing is saved before it, the window shows with it', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'channel' });
  await p.connectChannel();
  assert.equal(await p.hydrated(), false);
  await p.page.evaluate(() => { window.state.view = 'lists'; window.todoPage.renderAll(); });
  assert.deepEqual(await p.calls('saveState'), [], 'no save while waiting');
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  assert.equal(await p.mainShown(), true);
  assert.equal(await p.title(), '回顾', 'the native document decides the view');
  assert.deepEqual(await p.calls('saveState'), [], 'the loaded state is not echoed');
  await p.nav('lists');
  const saved = await p.saved();
  assert.equal(saved.length, 1);
  assert.equal(saved[0].view, 'lists');
  assert.equal((await p.calls('saveState'))[0].argc, 1);
  await p.close();
});

test('native state first, then the channel: the page stays able to save', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'channel' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.connectChannel();
  assert.equal(await p.hydrated(), true);
  assert.deepEqual(await p.calls('saveState'), []);
  await p.nav('report');
  assert.deepEqual((await p.saved()).map((d) => d.view), ['report']);
  await p.close();
});

test('a change made before the channel connected is sent once it connects', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'channel' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.nav('lists');
  await p.connectChannel();
  assert.deepEqual((await p.saved()).map((d) => d.view), ['lists']);
  await p.close();
});

test('the same document is sent once; a failed save is retried by the next redraw', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.nav('lists');
  await p.nav('lists');
  assert.equal((await p.saved()).length, 1);
  await p.throwIn('saveState');
  await p.nav('report');
  await p.throwIn(null);
  assert.equal(await p.page.evaluate(() => window.todoPage.book.lastSentJson), null);
  await p.page.evaluate(() => window.todoPage.renderChrome());
  assert.deepEqual((await p.saved()).map((d) => d.view), ['lists', 'report', 'report']);
  await p.close();
});

test('stateLoaded without a usable document starts fresh; with the demo parameter, from the demo data', async () => {
  for (const [query, lists] of [[MAIN, ['work']], [MAIN + '&demo=1', ['work', 'meet', 'life']]]) {
    for (const input of ['', '   ', '{"lists":{}}', 'not json']) {
      const p = await TodoPage.open(env, { query, bridge: 'direct' });
      await p.receive('stateLoaded', input);
      const s = await p.state();
      assert.deepEqual(s.listOrder, lists, query + ' ' + JSON.stringify(input));
      assert.equal(await p.hydrated(), true);
      assert.equal(await p.mainShown(), true);
      assert.equal(await p.subtitle(), '首次使用 · 欢迎');
      await p.close();
    }
  }
});

test('an existing document with lists is never replaced by demo data', async () => {
  const p = await TodoPage.open(env, { query: MAIN + '&demo=1', bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  assert.deepEqual((await p.state()).listOrder, ['work', 'l1']);
  await p.close();
});

test('applyState from the other side redraws and is not sent back', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  const done = nativeDoc({ view: 'lists' });
  done.lists.work.tasks = [{ id: 't1', text: '新任务', done: true, completedAt: Date.now() }];
  await p.receive('applyState', JSON.stringify(done));
  assert.equal(await p.title(), '清单');
  assert.equal(await p.subtitle(), '2 个清单 · 0 件待办');
  assert.equal(await p.badge(), '1 件');
  assert.deepEqual(await p.calls('saveState'), []);
  // an already parsed object is accepted too
  await p.receive('applyState', nativeDoc({ view: 'report', reports: [] }));
  assert.equal(await p.title(), '报告');
  assert.deepEqual(await p.calls('saveState'), []);
  await p.close();
});

test('applyState ignores blank, invalid and list-less documents', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc({ view: 'lists' })));
  for (const input of ['', ' ', '{', '[]', '{"lists":{}}', '{"view":"report"}', '"text"']) {
    await p.receive('applyState', input);
  }
  assert.equal((await p.state()).view, 'lists');
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('a half-typed quick capture survives a document from the other side', async () => {
  const p = await TodoPage.open(env, {});
  await p.receive('stateLoaded', JSON.stringify(nativeDoc({ win: { id: 'w1', listKey: 'l1' } })));
  await p.click('#deskCapture');
  await p.page.locator('#captureInput').pressSequentially('买牛奶和面包');
  await p.page.locator('#captureInput').evaluate((el) => el.setSelectionRange(2, 4));
  await p.receive('applyState', JSON.stringify(nativeDoc({ win: { id: 'w1', listKey: 'l1' }, view: 'lists' })));
  assert.equal(await p.title(), '清单');
  const box = await p.page.locator('#captureInput').evaluate((el) => ({
    value: el.value, start: el.selectionStart, end: el.selectionEnd, focused: document.activeElement === el,
  }));
  assert.deepEqual(box, { value: '买牛奶和面包', start: 2, end: 4, focused: true });
  assert.match(await p.text('#captureBox .capture-head'), /学习/);

  // its list deleted meanwhile: the box falls back to the card's list
  const without = nativeDoc({ win: { id: 'w1', listKey: 'work' } });
  delete without.lists.l1;
  without.listOrder = ['work'];
  await p.receive('applyState', JSON.stringify(without));
  assert.equal(await p.page.locator('#captureInput').inputValue(), '买牛奶和面包');
  assert.match(await p.text('#captureBox .capture-head'), /工作/);

  await p.page.locator('#captureInput').press('End');
  await p.page.locator('#captureInput').press('Enter');
  assert.equal(await p.visible('#captureBox'), false);
  const s = await p.state();
  assert.equal(s.lists.work.tasks[0].text, '买牛奶和面包');
  assert.deepEqual(await p.toasts(), ['已记到「工作」· 新条目已在悬浮窗落位']);
  await p.close();
});

test('a list name and a task text with markup are shown as written, and no image they name is fetched', async () => {
  const p = await TodoPage.open(env, {});
  const asked = [];
  p.page.on('request', (r) => { if (r.url().includes('/x.png')) asked.push(r.url()); });
  const name = 'W <b>1</b> &amp; <img src="http://127.0.0.1:9/x.png">';
  const doc = nativeDoc();
  doc.lists.work.name = name;
  await p.receive('stateLoaded', JSON.stringify(doc));
  await p.click('#deskCapture');
  assert.equal(await p.text('#captureBox .capture-head .list-name'), name);
  assert.equal(await p.page.locator('#captureBox .capture-head *').count(), 1, 'the name adds no elements');
  const typed = 'a <b>b</b> &amp; <img src="http://127.0.0.1:9/x.png">';
  await p.page.locator('#captureInput').fill(typed);
  await p.page.locator('#captureInput').press('Enter');
  assert.equal((await p.state()).lists.work.tasks[0].text, typed);
  assert.deepEqual(await p.toasts(), [`已记到「${name}」· 新条目已在悬浮窗落位`]);
  assert.equal(await p.page.locator('#toastWrap img, #toastWrap b').count(), 0);
  assert.deepEqual(asked, []);
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('Escape and an empty Enter close the capture box without adding', async () => {
  const p = await TodoPage.open(env, {});
  for (const key of ['Escape', 'Enter']) {
    await p.click('#deskCapture');
    if (key === 'Escape') await p.page.locator('#captureInput').fill('draft');
    await p.key(key);
    assert.equal(await p.visible('#captureBox'), false, key);
  }
  assert.deepEqual((await p.state()).lists.work.tasks, []);
  await p.close();
});

test('the snapshot script reads the page state through its globals', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'channel' });
  await p.connectChannel();
  await p.receive('stateLoaded', JSON.stringify(nativeDoc({ trayIcon: false, win: { id: 'w1', listKey: 'work', mode: 'capsule', dock: 'desktop', capsule: false } })));
  await p.page.evaluate(SNAPSHOT);
  const [snap] = await p.calls('reportSnapshot');
  assert.deepEqual(JSON.parse(snap.args[0]), { autoStart: true, trayIcon: false, mode: 'capsule', dock: 'desktop', capsule: false, unsent: false });
  await p.close();
});

// The native side lets a hidden page go only when nothing in it would be lost.
test('the snapshot says whether the page holds input a discard would lose', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  const unsent = async () => {
    await p.clearCalls();
    await p.page.evaluate(SNAPSHOT);
    const [snap] = await p.calls('reportSnapshot');
    return JSON.parse(snap.args[0]).unsent;
  };
  assert.equal(await unsent(), false, 'nothing open');
  await p.page.evaluate(() => window.todoPage.openCapture());
  assert.equal(await unsent(), false, 'an empty capture');
  await p.page.locator('#captureInput').fill('   ');
  assert.equal(await unsent(), false, 'blanks only');
  await p.page.locator('#captureInput').fill('half typed');
  assert.equal(await unsent(), true, 'a half-typed capture');
  await p.key('Enter');
  assert.equal(await unsent(), false, 'the capture added its task');
  await p.page.evaluate(() => window.todoPage.openModal('<p>dialog</p>'));
  assert.equal(await unsent(), true, 'an open dialog');
  await p.key('Escape');
  assert.equal(await unsent(), false, 'the dialog closed');
  await p.close();
});

test('dock mode and opacity from the native side change the card record without reporting back', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc({ win: { id: 'w1', listKey: 'work', dock: 'top', pinned: true } })));
  const cases = [['applyDockMode', 'desktop', 'dock', 'desktop'], ['applyDockMode', 'sideways', 'dock', 'top'],
    ['applyDockMode', 'normal', 'dock', 'normal'], ['applyOpacity', 0.5, 'opacity', 50], ['applyOpacity', 12, 'opacity', 30],
    ['applyOpacity', 96.5, 'opacity', 97]];
  for (const [fn, arg, key, want] of cases) {
    await p.receive(fn, arg);
    assert.equal((await p.state()).win[key], want, fn + ' ' + arg);
  }
  assert.equal('pinned' in (await p.state()).win, false);
  assert.deepEqual(await p.calls('requestDockMode'), []);
  assert.deepEqual(await p.calls('requestOpacity'), []);
  await p.close();
});

test('the settings request opens only on the main surface and shows the window', async () => {
  const p = await TodoPage.open(env, { query: MAIN, bridge: 'direct' });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.clearCalls();
  await p.receive('openSettings');
  assert.deepEqual((await p.calls('requestShow')).map((c) => c.args), [['main']]);
  await p.close();
  const preview = await TodoPage.open(env, { bridge: 'direct' });
  await preview.receive('openSettings');
  assert.deepEqual(await preview.calls('requestShow'), []);
  await preview.close();
});
