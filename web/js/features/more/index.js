// The More menu of the title bar and its entries. "Check for updates" and
// "Settings" show the main window and open their dialog when one is installed.

import { siteUrl, feedbackUrl } from '../../core/links.js';

function moreMenuHtml(t) {
  const item = (act, zh, en, cls = '') =>
    `<button type="button" class="menu-item${cls}" role="menuitem" data-act="${act}">${t(zh, en)}</button>`;
  return `<div class="menu" role="menu" aria-label="${t('更多', 'More')}" id="moreMenu">
  <div class="menu-head">${t('更多', 'More')}</div>
  ${item('feedback', '建议反馈', 'Send feedback')}
  ${item('goCheckUpdate', '检查更新', 'Check for updates')}
  ${item('site', '查看官网', 'View website')}
  <div class="menu-sep" role="separator"></div>
  ${item('settings', '基本设置', 'Settings')}
  ${item('quit', '退出软件', 'Quit', ' is-danger')}
</div>`;
}

export function install(frame) {
  const { env } = frame;
  frame.registerAction('more', (anchor) => {
    if (frame.openPopKind() === 'more') { frame.closePop(); return; }
    frame.showPop(moreMenuHtml(frame.t), anchor, 'right', 'pop-menu', 'more');
  }, { ownPopover: true });
  frame.registerAction('feedback', () => frame.openExternalUrl(feedbackUrl(env.EN_UI, env.BRAND)));
  frame.registerAction('site', () => frame.openExternalUrl(siteUrl(env.EN_UI)));
  frame.registerAction('goCheckUpdate', () => { frame.showMain(); frame.openDialog('update'); });
  frame.registerAction('settings', () => { frame.showMain(); frame.openDialog('settings', false); });
  frame.registerAction('quit', () => frame.quitApp());
}
