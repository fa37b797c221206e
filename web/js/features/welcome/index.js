// The first-run card: it stands in for Review until it is dismissed or a view
// is chosen.

import { showsWelcome } from '../../core/chrome.js';
import { escapeHtml } from '../../core/text.js';

function welcomeHtml(t, brand) {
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

export function install(frame) {
  frame.registerView('welcome', {
    standsIn: showsWelcome,
    wholePage: true,
    render: ({ t, env }) => welcomeHtml(t, env.BRAND),
  });
  frame.registerAction('beginUse', () => {
    frame.state.welcomeDone = true;
    frame.renderAll();
    frame.toast(frame.t('已开始使用', 'You are all set'));
  });
}
