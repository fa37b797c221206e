// The update dialog's markup, one template per state. Templates only: the
// values come from the core module and the feature's controller. The button
// that takes the keyboard as a state opens carries data-focus.

import { escapeHtml } from '../../core/text.js';
import { notesHtml, sizeText } from '../../core/update.js';

// Every fixed text of the dialog and its toasts: [Chinese, English].
export const TEXT = Object.freeze({
  checkTitle: ['检查更新', 'Check for updates'],
  current: ['当前版本：', 'Current version: '],
  fetching: ['正在获取最新版本信息…', 'Fetching the latest version…'],
  noDesktop: ['更新检查仅在桌面客户端中可用。', 'Update check is available in the desktop app.'],
  timedOut: ['更新服务器没有响应，请稍后重试。', 'The update server did not respond. Try again later.'],
  checkFailed: ['检查更新失败，请稍后重试。', 'Update check failed. Try again later.'],
  retry: ['重试', 'Retry'],
  availableTitle: ['发现新版本', 'New version available'],
  newVersion: ['新版本：', 'New version: '],
  defaultNotes: ['本次更新包含问题修复与稳定性提升。', 'This update includes fixes and stability improvements.'],
  released: ['发布于 ', 'Released '],
  insideApp: ['安装包会在软件内下载，完成后可直接安装。', 'The installer downloads inside the app, then installs from here.'],
  later: ['稍后再说', 'Later'],
  updateNow: ['立即更新', 'Update now'],
  latest: ['已是最新版本，无需更新。', 'You are on the latest version.'],
  gotIt: ['知道了', 'Got it'],
  downloadingTitle: ['正在下载更新', 'Downloading update'],
  preparing: ['准备下载…', 'Preparing the download…'],
  background: ['后台下载', 'Continue in background'],
  downloadedTitle: ['下载完成', 'Download complete'],
  downloaded: ['安装包已下载：', 'Installer downloaded: '],
  installHint: ['点击「立即安装」后软件会退出，由安装程序完成升级。',
    'Click Install now. The app will quit and the installer will take over.'],
  installLater: ['稍后安装', 'Install later'],
  installNow: ['立即安装', 'Install now'],
  installingTitle: ['正在启动安装程序', 'Starting the installer'],
  willQuit: ['软件会退出，由安装程序覆盖当前版本。', 'The app will quit so the installer can replace it.'],
  // The installer asks for the administrator password through the system's own prompt.
  adminHint: ['如果系统要求输入管理员密码，请输入后继续。',
    'If the system asks for the administrator password, enter it to continue.'],
  desktopOnly: ['安装程序只能在桌面客户端中启动。', 'Only the desktop app can run the installer.'],
  updateFailed: ['更新失败，请稍后重试。', 'The update failed. Try again later.'],
  installFailedTitle: ['安装程序未能启动', 'Could not start the installer'],
  downloadFailedTitle: ['下载失败', 'Download failed'],
  openPage: ['打开下载页', 'Open download page'],
  pageOpened: ['已在浏览器中打开下载页', 'The download page is open in your browser.'],
});

const IDEOGRAPHIC_SPACE = '\u3000';

function button(t, key, act, { primary = false, focus = false } = {}) {
  return `<button type="button" class="btn${primary ? ' btn-primary' : ''}" data-act="${act}"${focus ? ' data-focus' : ''}>`
    + `${escapeHtml(t(...TEXT[key]))}</button>`;
}

function dialog(state, t, title, body, buttons = []) {
  const foot = buttons.length ? `\n  <div class="upd-foot">${buttons.join('')}</div>` : '';
  return `<section class="upd-dialog" id="updDialog" data-state="${state}" aria-labelledby="updTitle">
  <h3 class="upd-title" id="updTitle">${escapeHtml(t(...TEXT[title]))}</h3>
  ${body.join('\n  ')}${foot}
</section>`;
}

const line = (cls, html) => `<p class="${cls}">${html}</p>`;
const labelled = (t, key, value, bold) => escapeHtml(t(...TEXT[key])) + (bold ? `<b>${escapeHtml(value)}</b>` : escapeHtml(value));

export function checkingHtml(t, current) {
  return dialog('checking', t, 'checkTitle', [
    line('upd-line', labelled(t, 'current', current, true)),
    line('upd-line upd-muted', escapeHtml(t(...TEXT.fetching))),
  ]);
}

export function latestHtml(t, current) {
  return dialog('latest', t, 'checkTitle', [
    line('upd-line', labelled(t, 'current', current, false)),
    line('upd-line', escapeHtml(t(...TEXT.latest))),
  ], [button(t, 'gotIt', 'updateClose', { primary: true, focus: true })]);
}

// notes: the manifest's text, or empty; publishedAt: its date text, or empty.
export function availableHtml(t, { version, current, notes, publishedAt }) {
  const fine = [t(...TEXT.insideApp)];
  if (publishedAt) fine.unshift(t(...TEXT.released) + publishedAt);
  return dialog('available', t, 'availableTitle', [
    line('upd-line', labelled(t, 'newVersion', version, true) + IDEOGRAPHIC_SPACE + labelled(t, 'current', current, false)),
    `<div class="upd-notes" id="updNotes">${notes ? notesHtml(notes) : escapeHtml(t(...TEXT.defaultNotes))}</div>`,
    line('upd-fine', escapeHtml(fine.join(' · '))),
  ], [button(t, 'later', 'updateClose'), button(t, 'updateNow', 'updateDownload', { primary: true, focus: true })]);
}

// The bar's width is set from script: the page's rules allow no inline styles.
export function downloadingHtml(t, version) {
  return dialog('downloading', t, 'downloadingTitle', [
    line('upd-line', labelled(t, 'newVersion', version, false)),
    `<div class="upd-bar" id="updBar" role="progressbar" aria-valuemin="0" aria-valuemax="100" aria-valuenow="0">`
      + '<span class="upd-fill" id="updFill"></span></div>',
    `<p class="upd-line upd-muted" id="updProgress" aria-live="polite">${escapeHtml(t(...TEXT.preparing))}</p>`,
  ], [button(t, 'background', 'updateClose', { focus: true })]);
}

// size: bytes, or null when the native side did not say.
export function downloadedHtml(t, version, size) {
  const tail = size === null ? '' : escapeHtml(' · ' + sizeText(size));
  return dialog('downloaded', t, 'downloadedTitle', [
    line('upd-line', labelled(t, 'downloaded', version, true) + tail),
    line('upd-fine', escapeHtml(t(...TEXT.installHint))),
  ], [button(t, 'installLater', 'updateClose'), button(t, 'installNow', 'updateInstall', { primary: true, focus: true })]);
}

export function installingHtml(t) {
  return dialog('installing', t, 'installingTitle', [
    line('upd-line', escapeHtml(t(...TEXT.willQuit))),
    line('upd-fine', escapeHtml(t(...TEXT.adminHint))),
  ]);
}

// A download failure offers a new try and the download page; an install
// failure only the page.
export function failedHtml(t, phase, message) {
  const install = phase === 'install';
  const buttons = install
    ? [button(t, 'openPage', 'updateOpenPage', { focus: true })]
    : [button(t, 'retry', 'updateDownload'), button(t, 'openPage', 'updateOpenPage', { primary: true, focus: true })];
  return dialog(install ? 'installFailed' : 'downloadFailed', t, install ? 'installFailedTitle' : 'downloadFailedTitle',
    [line('upd-line upd-msg', escapeHtml(message))], buttons);
}
