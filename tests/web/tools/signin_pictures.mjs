// Pictures of the sign-in dialog, the account button and menu in each state,
// in English and Chinese, with the fake native side of the browser tests:
//   node tools/signin_pictures.mjs <folder> [file with a QR data URL]
// The account sites' pages are served from here; nothing reaches the network.

import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { launch, TodoPage, nativeDoc } from '../browser/page.mjs';

const [folder = 'signin-pictures', qrFile] = process.argv.slice(2);
const qr = qrFile ? (await readFile(qrFile, 'utf8')).trim() : '';
const QR_URL = 'https://account.morvanta.com/wechat/qrpage?ticket=a1&self_redirect=true#wechat_redirect';
const qrPage = '<!doctype html><body style="margin:0;height:100vh;display:flex;flex-direction:column;align-items:center;'
  + 'justify-content:center;gap:10px;font:14px sans-serif;color:#333">'
  + (qr ? `<img src="${qr}" width="220" height="220">` : '') + '<div>QR page</div></body>';

const auth = (extra = {}) => JSON.stringify({ state: 'guest', userId: '', nickname: '', error: '', ...extra });
const progress = (extra = {}) => JSON.stringify({ channel: 'wechat', url: QR_URL, qrDataUrl: qr, status: 'ready', error: '', ...extra });

const env = await launch();
await mkdir(folder, { recursive: true });

// hold: the sign-in page never comes, and the page's clock moves only when told.
async function open(lang, { hold = false } = {}) {
  const p = await TodoPage.open(env, {
    query: '?surface=main&shell=card', bridge: 'direct', lang, viewport: { width: 980, height: 640 },
    time: hold ? Date.now() : undefined,
  });
  const held = [];
  await p.context.route(/^https:\/\/account\.(morvanta|plintock)\.com\//, (route) => {
    if (hold) held.push(route);
    else route.fulfill({ contentType: 'text/html', body: qrPage });
  });
  p.held = hold;
  await p.receive('stateLoaded', JSON.stringify(nativeDoc({ view: 'lists' })));
  await p.receive('applyAuth', auth());
  return p;
}

async function shot(p, name) {
  // The dialog's opening animation ends (on the page's clock when it is held).
  if (p.held) await p.tick(400);
  else await p.page.waitForTimeout(400);
  const file = path.join(folder, name + '.png');
  await p.page.screenshot({ path: file });
  console.log(file);
}

const openQr = (p, lang) => (lang === 'zh' ? p.click('#accountChip') : p.page.evaluate(() => window.todoPage.openDialog('signIn')));

for (const lang of ['zh', 'en']) {
  const en = lang === 'en';
  let p = await open(lang);
  await p.page.locator('#accountChip').hover();
  await shot(p, lang + '-01-guest-button');
  if (en) {
    await p.click('#accountChip');
    await shot(p, lang + '-02-choose-provider');
    await p.click('#authGoogle');
    await shot(p, lang + '-03-browser-waiting');
  }
  await p.close();

  p = await open(lang, { hold: true });
  await openQr(p, lang);
  if (en) await p.receive('applyLoginQr', progress());
  await p.receive('applyAuth', auth({ state: 'pending' }));
  await shot(p, lang + '-04-loading');
  await p.tick(20000);
  await shot(p, lang + '-05-page-stalled-retry');
  await p.close();

  p = await open(lang);
  await openQr(p, lang);
  await p.receive('applyAuth', auth({ state: 'pending' }));
  await p.receive('applyLoginQr', progress());
  await p.page.frameLocator('#wxLoginFrame').locator('body').waitFor();
  await shot(p, lang + '-06-qr-shown');
  const expired = en ? 'Sign-in timed out. Please refresh the QR code and try again.' : '登录超时，请刷新二维码重试';
  await p.receive('applyLoginQr', progress({ status: 'expired', error: expired }));
  await p.receive('applyAuth', auth({ error: expired }));
  await shot(p, lang + '-07-expired-renew');
  await p.click('#authAgain');
  await p.receive('applyAuth', auth({ state: 'pending' }));
  await p.receive('applyAuth', auth({ error: en ? 'Sign-in failed. Check your connection and try again.' : '登录失败，请检查网络后重试' }));
  await shot(p, lang + '-08-error-retry');
  await p.key('Escape');
  await p.receive('applyAuth', auth({ userId: 'wx_0001233456', nickname: en ? 'Ann Lin' : '林小满' }));
  await p.page.mouse.move(10, 600);
  await p.click('#accountChip');
  await shot(p, lang + '-09-signed-in-menu');
  await p.click('#accountMenu [data-act="logout"]');
  await shot(p, lang + '-10-signed-out');
  await p.receive('applyAuth', auth({ userId: 'u1', nickname: 'Ann' }));
  await p.receive('applyAuth', auth({ error: en ? 'Your account was signed in on another device. Please sign in again.' : '账号已在其他设备登录，请重新登录' }));
  await shot(p, lang + '-11-signed-in-elsewhere');
  await p.close();
}
await env.close();
