// The frame and the contract features install through: what a feature
// registers is dispatched, received and drawn; a frame without features
// still draws its chrome and dispatches its own actions.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch, TodoPage, nativeDoc, SUPPORT } from './page.mjs';

let env;
before(async () => { env = await launch(); });
after(async () => { await env.close(); });

const ENTRY = path.join(SUPPORT, 'contract-entry.js');

async function frame(query) {
  const p = await TodoPage.open(env, { query: '?surface=main&' + query, bridge: 'direct', entry: ENTRY });
  await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
  await p.clearCalls();
  return p;
}
const seen = (p) => p.page.evaluate(() => window.__seen.slice());

test('a feature installed into the frame gets its view drawn, its action dispatched, its receiver called', async () => {
  const p = await frame('probe=1');
  await p.nav('lists');
  assert.deepEqual([await p.title(), await p.subtitle()], ['清单', 'probe sub']);
  await p.click('#probeBtn');
  await p.receive('probeReceive', 'hello');
  assert.deepEqual((await seen(p)).filter((s) => s !== 'chrome'), ['action probeBtn', 'receiver hello']);
  assert.ok((await seen(p)).includes('chrome'), 'its hook follows the redraw');
  assert.deepEqual(p.errors, []);
  await p.close();
});

test('one feature opens the dialog another installed', async () => {
  const p = await frame('features=all&probe=1');
  await p.more();
  await p.menuItem('settings');
  await p.receive('openSettings');
  assert.deepEqual((await seen(p)).filter((s) => s.startsWith('settings')), ['settings false', 'settings true']);
  await p.close();
});

test('a frame without features draws and dispatches the rest', async () => {
  const p = await frame('');
  assert.deepEqual([await p.title(), await p.subtitle()], ['回顾', '']);
  assert.equal(await p.page.locator('#viewRoot').innerHTML(), '');
  await p.nav('lists');
  assert.deepEqual([await p.title(), await p.activeNav()], ['清单', 'lists']);
  await p.click('#moreBtn');
  await p.click('#accountChip');
  await p.receive('openAuth');
  await p.click('#minBtn');
  assert.deepEqual((await p.calls()).map((c) => [c.name, ...c.args]).filter(([n]) => n !== 'saveState'),
    [['requestMinimize', 'main']]);
  assert.equal(await p.visible('#moreMenu'), false);
  assert.equal(await p.page.evaluate(() => typeof window.briskletReceive.openSettings), 'undefined');
  assert.deepEqual(p.errors, []);
  await p.close();
});
