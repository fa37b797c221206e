// Markup of the frame's own pieces. Pure functions of their inputs: t picks
// the text of the interface language.

import { escapeHtml } from '../core/text.js';

export function welcomeHtml(t, brand) {
  return `<section class="welcome" data-view-body="welcome">
  <span class="welcome-badge">${t('首次使用', 'First run')}</span>
  <h2 class="welcome-title">${escapeHtml(t('欢迎使用' + brand, 'Welcome to ' + brand))}</h2>
  <p class="welcome-text">${t('悬浮窗常驻在桌面角落，随手就能记下一件事，回车落盘、记完不打扰。主窗口只负责回顾与输出，不做录入。',
    'The floating window stays in a desktop corner. Type a task, press Enter, and get on with your day. The main window is for review and reports, not entry.')}</p>
  <div class="welcome-note">
    <strong>${t('随时查看', 'Always available')}</strong>
    <span>${t('已记录的任务、回顾与导出报告不受限制', 'Saved tasks, reviews and exported reports are always available')}</span>
  </div>
  <button type="button" class="btn btn-primary" data-act="beginUse" id="beginUse">${t('开始使用', 'Get started')}</button>
</section>`;
}

export function moreMenuHtml(t) {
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

// The body of a view that has not been built yet: its title, in the view's
// own scroller.
export function placeholderViewHtml(name, title) {
  return `<div class="page-scroll" data-view-body="${escapeHtml(name)}">
  <div class="view-head"><h2 class="view-title">${escapeHtml(title)}</h2></div>
</div>`;
}
