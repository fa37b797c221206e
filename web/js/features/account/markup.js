// The markup of the sign-in dialog, its bodies and the account menu. Pure:
// texts come through t(zh, en); every value is escaped here.

import { escapeHtml } from '../../core/text.js';

const PERSON = '<svg viewBox="0 0 20 20" aria-hidden="true"><circle cx="10" cy="7" r="3.2"/>'
  + '<path d="M3.8 17c.8-3.3 3.3-5 6.2-5s5.4 1.7 6.2 5"/></svg>';
const MICROSOFT = '<svg class="auth-mark" viewBox="0 0 20 20" aria-hidden="true">'
  + '<rect x="1" y="1" width="8.5" height="8.5" fill="#F25022"/><rect x="10.5" y="1" width="8.5" height="8.5" fill="#7FBA00"/>'
  + '<rect x="1" y="10.5" width="8.5" height="8.5" fill="#00A4EF"/><rect x="10.5" y="10.5" width="8.5" height="8.5" fill="#FFB900"/></svg>';
const GOOGLE = '<svg class="auth-mark" viewBox="0 0 20 20" aria-hidden="true">'
  + '<path d="M18.6 10.2c0-.6-.1-1.2-.2-1.8H10v3.4h4.8a4.1 4.1 0 0 1-1.8 2.7v2.2h2.9c1.7-1.6 2.7-3.9 2.7-6.5z" fill="#4285F4"/>'
  + '<path d="M10 19c2.4 0 4.5-.8 5.9-2.2l-2.9-2.2c-.8.5-1.8.9-3 .9-2.3 0-4.3-1.6-5-3.7H2v2.3A9 9 0 0 0 10 19z" fill="#34A853"/>'
  + '<path d="M5 11.8a5.4 5.4 0 0 1 0-3.5V6H2a9 9 0 0 0 0 8.1l3-2.3z" fill="#FBBC05"/>'
  + '<path d="M10 4.6c1.3 0 2.5.5 3.4 1.3L16 3.4A9 9 0 0 0 2 6l3 2.3c.7-2.1 2.7-3.7 5-3.7z" fill="#EA4335"/></svg>';
const WECHAT = '<svg class="auth-mark" viewBox="0 0 20 20" aria-hidden="true">'
  + '<path d="M7.6 3C4 3 1 5.4 1 8.4c0 1.7 1 3.3 2.5 4.3L3 14.6l2.3-1.2c.7.2 1.5.3 2.3.3h.5a4.6 4.6 0 0 1-.2-1.3'
  + 'c0-2.9 2.8-5.2 6.3-5.2h.4C13.9 4.7 11 3 7.6 3z" fill="#07C160"/>'
  + '<path d="M19 12.3c0-2.5-2.4-4.4-5.3-4.4s-5.3 2-5.3 4.4 2.4 4.4 5.3 4.4c.6 0 1.2-.1 1.8-.3l1.9 1-.5-1.6'
  + 'c1.3-.8 2.1-2.1 2.1-3.5z" fill="#07C160"/></svg>';

const button = (act, label, cls = 'btn', extra = '') =>
  `<button type="button" class="${cls}" data-act="${act}"${extra}>${label}</button>`;

// The loading layer over the frame: a spinner and its line.
export function loadingHtml(t) {
  return `<span class="auth-spinner" aria-hidden="true"></span>
      <span class="auth-line">${escapeHtml(t('正在获取登录二维码…', 'Fetching sign-in QR code…'))}</span>`;
}

// What the loading layer shows when the sign-in page did not come: the
// program's own picture of the address when there is one, and a retry.
export function stalledHtml(t, qrDataUrl) {
  const picture = qrDataUrl
    ? `<img class="auth-qr" src="${escapeHtml(qrDataUrl)}" alt="${escapeHtml(t('微信扫码登录', 'WeChat sign-in'))}" width="174" height="174">`
    : '';
  return `${picture}<span class="auth-line">${escapeHtml(t('二维码加载超时，请重试', 'Loading the sign-in page timed out'))}</span>
      ${button('retryLogin', escapeHtml(t('重新获取', 'Retry')), 'btn btn-primary', ' id="authRetry"')}`;
}

function qrBody(t, src) {
  const source = src ? ` src="${escapeHtml(src)}"` : '';
  return `<div class="qr-holder">
    <iframe id="wxLoginFrame" title="${escapeHtml(t('微信扫码登录', 'WeChat sign-in'))}" scrolling="no"
      referrerpolicy="no-referrer"${source}></iframe>
    <div class="qr-loading" id="wxLoginLoading" role="status">${loadingHtml(t)}</div>
  </div>`;
}

function chooseBody(t, brand) {
  return `<p class="auth-welcome">${escapeHtml(t('欢迎使用', 'Welcome to ') + brand)}</p>
  <div class="auth-providers">
    ${button('loginMicrosoft', MICROSOFT + '<span>Sign in with Microsoft</span>', 'btn auth-provider', ' id="authMicrosoft"')}
    ${button('loginGoogle', GOOGLE + '<span>Sign in with Google</span>', 'btn auth-provider', ' id="authGoogle"')}
  </div>`;
}

function browserBody(t, channel) {
  const provider = channel === 'google' ? 'Google' : 'Microsoft';
  return `<div class="auth-wait" role="status">
    <span class="auth-spinner" aria-hidden="true"></span>
    <p class="auth-line">${escapeHtml(t('正在打开浏览器的 ', 'Your web browser is opening the ') + provider
      + t(' 登录页面，在那里完成登录后此窗口会自动更新。', ' sign-in page. Complete sign-in there and this window will update automatically.'))}</p>
  </div>`;
}

// The end of an attempt the dialog stays open at: the message, and the one
// way on (a fresh QR code after "expired", a new attempt after an error).
function endedBody(t, ended) {
  const [act, label] = ended.kind === 'expired'
    ? ['renewLogin', t('刷新二维码', 'Refresh QR code')]
    : ['retryLogin', t('重试', 'Try again')];
  return `<div class="auth-ended is-${ended.kind}" role="alert">
    <p class="auth-line" id="authMessage">${escapeHtml(ended.message)}</p>
    ${button(act, escapeHtml(label), 'btn btn-primary', ' id="authAgain"')}
  </div>`;
}

const NOTES = {
  choose: ['浏览器将打开以安全登录，此窗口会自动更新。',
    'Your browser will open for secure sign-in. This window updates automatically.'],
  browser: null,
};
const DEFAULT_NOTE = ['登录仅与官方页面交互，不会获取或保存微信密码。',
  'Sign-in only talks to the official page. Your password is never read or stored.'];

// The inside of the dialog for one body (see dialogBody in model.js).
// view: { body, channel, brand, frameSrc, ended }
export function dialogInnerHtml(t, en, view) {
  let body;
  if (view.body === 'choose') body = chooseBody(t, view.brand);
  else if (view.body === 'browser') body = browserBody(t, view.channel);
  else if (view.body === 'qr') body = qrBody(t, view.frameSrc);
  else body = endedBody(t, view.ended);
  const note = view.body in NOTES ? NOTES[view.body] : DEFAULT_NOTE;
  const title = en
    ? '<h3 class="auth-title" id="authTitle">Sign in</h3>'
    : `${WECHAT}<h3 class="auth-title" id="authTitle">微信扫码登录</h3>`;
  const close = escapeHtml(t('关闭', 'Close'));
  return `<div class="auth-head">
    ${title}
    <button type="button" class="auth-x" data-act="closeLogin" title="${close}" aria-label="${close}">×</button>
  </div>
  <div class="auth-body is-${view.body}" id="authBody">${body}</div>
  ${note ? `<p class="auth-note"><span class="info-mark" aria-hidden="true">i</span>${escapeHtml(t(...note))}</p>` : ''}
  <div class="auth-foot">${button('cancelLogin', escapeHtml(t('取消登录', 'Cancel')), 'btn', ' id="authCancel"')}</div>`;
}

export function dialogHtml(t, en, view) {
  return `<div class="modal-mask" data-act="closeLogin"></div>
<div class="modal auth-modal" id="loginDialog" role="dialog" aria-modal="true" aria-labelledby="authTitle" tabindex="-1">
  ${dialogInnerHtml(t, en, view)}
</div>`;
}

// The account button's inside: the person icon, or the avatar's initial.
export function chipInnerHtml(look) {
  return look.guest ? PERSON : `<span class="acct-avatar">${escapeHtml(look.initial)}</span>`;
}

export function accountMenuHtml(t, look) {
  const avatar = look.guest ? `<span class="acct-avatar is-guest">${PERSON}</span>`
    : `<span class="acct-avatar">${escapeHtml(look.initial)}</span>`;
  const sub = look.sub ? `<span class="acct-sub">${escapeHtml(look.sub)}</span>` : '';
  const { act, label, danger } = look.action;
  return `<div class="menu acct-menu" role="menu" aria-label="${escapeHtml(t('账号', 'Account'))}" id="accountMenu">
  <div class="acct-head">${avatar}<span class="acct-texts"><strong class="acct-name">${escapeHtml(look.name)}</strong>${sub}</span></div>
  <div class="menu-sep" role="separator"></div>
  <button type="button" class="menu-item${danger ? ' is-danger' : ''}" role="menuitem" data-act="${act}">${escapeHtml(label)}</button>
</div>`;
}
