// The local account service's QR page in Chromium: it goes on to the callback
// address once the sign-in is confirmed (by a test, or by its own button for a
// person), inside its frame when asked to with self_redirect=true, as the
// sign-in dialog shows it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { once } from 'node:events';
import readline from 'node:readline';

// Debian's Chromium driven by the page tests' playwright-core (tests/web).
const require = createRequire(new URL('../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const SERVICE = new URL('../fixtures/accountservice.mjs', import.meta.url).pathname;

let service, base, browser;

before(async () => {
  service = spawn(process.execPath, [SERVICE, '--exit-on-stdin-close'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const [line] = await once(readline.createInterface({ input: service.stdout }), 'line');
  assert.match(line, /^TESSARY_AUTH_BASE=http:\/\/127\.0\.0\.1:\d+$/);
  base = line.slice('TESSARY_AUTH_BASE='.length);
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, chromiumSandbox: false });
});

after(async () => {
  await browser?.close();
  service?.stdin.end();
});

// A QR page address as the program shows it: self_redirect=true before the fragment.
async function qrAddress() {
  const reply = await (await fetch(`${base}/wechat/getqrcode?pid=0123456789abcdef0123456789abcdef`)).json();
  assert.equal(reply.code, 0);
  const [address, fragment] = reply.data.url.split('#');
  return { ticket: new URL(address).searchParams.get('ticket'),
    url: `${address}&self_redirect=true#${fragment}` };
}

async function framedPage(url) {
  const page = await browser.newPage();
  await page.setContent(`<iframe id="qr" src="${url}" width="320" height="320"></iframe>`);
  const frame = await (await page.$('#qr')).contentFrame();
  await frame.waitForSelector('#confirm');
  return { page, frame };
}

const isCallback = (request) => request.url().startsWith(`${base}/wechat/oauthcallback?`);

test('the framed QR page goes on to the callback in its frame when a test confirms', async () => {
  const { ticket, url } = await qrAddress();
  const { page, frame } = await framedPage(url);
  const navigation = page.waitForRequest(isCallback);
  const confirmed = await (await fetch(`${base}/_control/confirm?ticket=${ticket}&user=alice`)).json();
  const request = await navigation;
  assert.equal(request.url(), confirmed.callback);
  assert.ok(request.isNavigationRequest());
  assert.equal(request.frame(), frame);
  assert.equal(page.url(), 'about:blank');
  const callback = new URL(request.url());
  assert.ok(callback.searchParams.get('code'));
  assert.ok(callback.searchParams.get('state'));
  await page.close();
});

test('the QR page\'s button confirms for a person', async () => {
  const { url } = await qrAddress();
  const { page, frame } = await framedPage(url);
  const navigation = page.waitForRequest(isCallback);
  await frame.click('#confirm');
  const request = await navigation;
  assert.equal(request.frame(), frame);
  await page.close();
});

test('without self_redirect the whole page goes on to the callback', async () => {
  const { ticket, url } = await qrAddress();
  const { page } = await framedPage(url.replace('&self_redirect=true', ''));
  const navigation = page.waitForRequest(isCallback);
  await fetch(`${base}/_control/confirm?ticket=${ticket}`);
  const request = await navigation;
  assert.equal(request.frame(), page.mainFrame());
  await page.close();
});
