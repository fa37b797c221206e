// Pictures of the update dialog's states and toasts in both languages, in
// Debian's Chromium with a scripted native side: node tools/updateshots.mjs <folder>

import path from 'node:path';
import { mkdir } from 'node:fs/promises';
import { launch, TodoPage, nativeDoc } from '../browser/page.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node tools/updateshots.mjs <folder>');
  process.exit(2);
}

const MB = 1024 * 1024;
const NOW = new Date(2026, 2, 18, 10, 0).getTime();
const NOTES = {
  zh: '- 悬浮窗启动更快\n- 清单拖动排序更顺滑\n- 修复跨天后回顾计数不刷新的问题',
  en: '- The floating window starts faster\n- Smoother list reordering\n- Review counts refresh after midnight again',
};
const answer = (lang, extra = {}) => ({
  status: 'available', current: '1.0.2.1', version: '1.0.3',
  downloadUrl: 'https://dl.example.test/Todo_Setup_1.0.3.run', notes: NOTES[lang], publishedAt: '2026-03-01', ...extra,
});

// [name, steps after the page is open]: each leaves the state to picture.
const SHOTS = [
  ['checking', async (p) => { await check(p); }],
  ['latest', async (p) => { await check(p); await p.receive('updateChecked', JSON.stringify({ status: 'latest', current: '1.0.2.1', version: '1.0.2.1' })); }],
  ['available', async (p, lang) => { await check(p); await p.receive('updateChecked', JSON.stringify(answer(lang))); }],
  ['available-default-notes', async (p, lang) => {
    await check(p);
    await p.receive('updateChecked', JSON.stringify(answer(lang, { notes: '', publishedAt: '' })));
  }],
  ['downloading-preparing', async (p, lang) => { await download(p, lang); }],
  ['downloading-progress', async (p, lang) => {
    await download(p, lang);
    await p.receive('updateProgress', JSON.stringify({ percent: 42, received: 5.1 * MB, total: 12.2 * MB }));
  }],
  ['downloading-unknown-total', async (p, lang) => {
    await download(p, lang);
    await p.receive('updateProgress', JSON.stringify({ percent: -1, received: 800 * 1024, total: 0 }));
  }],
  ['retrying', async (p, lang) => {
    await download(p, lang);
    await p.receive('updateProgress', JSON.stringify({ percent: 63, received: 7.7 * MB, total: 12.2 * MB }));
    await p.receive('updateRetrying', JSON.stringify({ attempt: 2, received: 7.7 * MB }));
  }],
  ['downloaded', async (p) => { await p.receive('updateDownloaded', JSON.stringify({ version: '1.0.3', size: 12.2 * MB })); }],
  ['installing', async (p) => {
    await p.receive('updateDownloaded', JSON.stringify({ version: '1.0.3', size: 12.2 * MB }));
    await p.click('[data-act="updateInstall"]');
  }],
  ['download-failed', async (p, lang) => {
    await download(p, lang);
    await p.receive('updateDownloadFailed', JSON.stringify({ phase: 'download', message: '' }));
  }],
  ['install-failed', async (p) => {
    await p.throwIn('installUpdate');
    await p.receive('updateDownloaded', JSON.stringify({ version: '1.0.3', size: 12.2 * MB }));
    await p.click('[data-act="updateInstall"]');
  }],
  ['check-failed-toast-retry', async (p) => { await check(p); await p.tick(18000); }],
  ['check-failed-toast-plain', async (p) => {
    await check(p);
    await p.receive('updateChecked', JSON.stringify({ status: 'error' }));
    await p.tick(7000);
    await check(p);
    await p.receive('updateChecked', JSON.stringify({ status: 'error' }));
  }],
  ['download-page-toast', async (p, lang) => {
    await check(p);
    await p.receive('updateChecked', JSON.stringify(answer(lang, { downloadUrl: '' })));
    await p.click('[data-act="updateDownload"]');
  }],
];

async function check(p) {
  await p.more();
  await p.menuItem('goCheckUpdate');
}

async function download(p, lang) {
  await check(p);
  await p.receive('updateChecked', JSON.stringify(answer(lang)));
  await p.click('[data-act="updateDownload"]');
}

await mkdir(folder, { recursive: true });
const env = await launch();
let failures = 0;
try {
  for (const lang of ['zh', 'en']) {
    for (const [name, steps] of SHOTS) {
      const p = await TodoPage.open(env, { query: '?surface=main&shell=card', bridge: 'direct', lang, version: '1.0.2.1', time: NOW });
      try {
        await p.receive('stateLoaded', JSON.stringify(nativeDoc()));
        await steps(p, lang);
        // Past the entry animations.
        await p.tick(400);
        const file = path.join(folder, `update-${name}-${lang}.png`);
        await p.page.screenshot({ path: file, animations: 'disabled' });
        console.log(file);
      } catch (e) {
        failures++;
        console.error(`${name} ${lang}: ${e.message}`);
      } finally {
        await p.close();
      }
    }
  }
} finally {
  await env.close();
}
process.exit(failures ? 1 : 0);
