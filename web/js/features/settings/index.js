// The settings dialog in the modal card: three switches whose values the page
// only flips in the document; the native side applies the tray icon and
// auto-start from the page's snapshots and the leftover bar from the
// document. The native side's request (the tray menu) opens it only on the
// main surface and not again while it is open; it then takes the keyboard.

import { escapeHtml } from '../../core/text.js';

// One row per switch: the document field, its action, its texts, whether it
// is on (a missing value reads as the field's default), and the toast after
// a switch: on and off.
const ROWS = Object.freeze([
  {
    field: 'autoStart', act: 'toggleAutoStart',
    title: ['开机自动启动', 'Launch at startup'],
    desc: ['开机后在后台静默运行，驻留托盘，不弹出主窗口',
      'Runs quietly in the background and stays in the tray without opening the main window'],
    isOn: (state) => state.autoStart !== false,
    toast: [['开机自启已开启', 'Launch at startup enabled'], ['开机自启已关闭', 'Launch at startup disabled']],
  },
  {
    field: 'trayIcon', act: 'toggleTray',
    title: ['托盘图标', 'Tray icon'],
    desc: ['关闭后主窗口无法从托盘唤回', 'When off, the main window cannot be reopened from the tray'],
    isOn: (state) => state.trayIcon !== false,
    toast: [['托盘图标已开启', 'Tray icon on'], ['托盘图标已关闭', 'Tray icon off']],
  },
  {
    field: 'carryEnabled', act: 'toggleCarryBar',
    title: ['昨天遗留收拢', 'Collect leftovers'],
    desc: ['关闭时，今天之前创建的未完成待办照旧平铺在列表；打开后收进顶部「昨天遗留」条，可逐条继续或搁置',
      'Off: unfinished tasks from earlier days stay in the list. On: they move into a “Left over from yesterday” bar to Keep or Set aside.'],
    isOn: (state) => state.carryEnabled === true,
    toast: [['昨天遗留条已开启', 'Leftover bar on'], ['昨天遗留条已关闭', 'Leftover bar off']],
  },
]);

function rowHtml(row, state, t) {
  const on = row.isOn(state);
  const titleId = 'setTitle-' + row.field;
  return `<div class="set-row" data-setting="${row.field}">
  <div class="set-texts">
    <strong class="set-title" id="${titleId}">${escapeHtml(t(...row.title))}</strong>
    <span class="set-desc">${escapeHtml(t(...row.desc))}</span>
  </div>
  <button type="button" class="switch${on ? ' is-on' : ''}" role="switch" aria-checked="${on}"
    aria-labelledby="${titleId}" data-act="${row.act}" title="${escapeHtml(on ? t('点击关闭', 'Click to turn off') : t('点击开启', 'Click to turn on'))}"><span class="switch-knob"></span></button>
</div>`;
}

export function settingsHtml(state, t) {
  return `<section class="settings-panel" aria-labelledby="settingsTitle">
  <div class="set-head">
    <h3 class="set-heading" id="settingsTitle">${escapeHtml(t('基本设置', 'Settings'))}</h3>
    <button type="button" class="set-x" data-act="closeSettings" title="${escapeHtml(t('关闭', 'Close'))}" aria-label="${escapeHtml(t('关闭', 'Close'))}">×</button>
  </div>
  ${ROWS.map((row) => rowHtml(row, state, t)).join('\n  ')}
  <div class="set-foot">
    <button type="button" class="btn btn-primary" data-act="closeSettings" id="settingsDone">${escapeHtml(t('完成', 'Done'))}</button>
  </div>
</section>`;
}

export function install(frame) {
  const { t } = frame;
  const isOpen = () => frame.modalQuery('.set-row') !== null;

  // Draws the panel into the card, another dialog there or not; the control
  // that had the keyboard keeps it.
  function drawPanel(focus) {
    const had = frame.modalQuery(':focus');
    const act = had ? had.dataset.act : null;
    frame.openModal(settingsHtml(frame.state, t), { focus });
    const again = act ? frame.modalQuery(`[data-act="${act}"]`) : null;
    if (again) again.focus();
  }

  function openSettings(focus) {
    // Another dialog gives way as a closed one does (its pending work dropped).
    if (frame.modalOpen() && !isOpen()) frame.closeModal();
    drawPanel(focus === true);
  }

  function refreshSettingsModal() {
    if (isOpen()) drawPanel(false);
  }

  frame.registerDialog('settings', { open: openSettings, isOpen });
  // A document from the native side redraws the chrome: an open panel shows its values.
  frame.hook('chrome', refreshSettingsModal);

  // Inverts the row's value and redraws what shows it (redraw reports the
  // change to the native side), then tells the new value.
  function switchAction(field, redraw, options) {
    const row = ROWS.find((r) => r.field === field);
    frame.registerAction(row.act, () => {
      const on = !row.isOn(frame.state);
      frame.state[field] = on;
      redraw();
      frame.toast(t(...row.toast[on ? 0 : 1]));
    }, options);
  }

  switchAction('autoStart', () => { refreshSettingsModal(); frame.persistState(); });
  // The tray notice strip is part of the chrome.
  switchAction('trayIcon', () => frame.renderChrome());
  // The floating card's rows change; the action may come from its menu too.
  switchAction('carryEnabled', () => frame.renderAll(), { ownPopover: true });
  frame.registerAction('closeSettings', () => frame.closeModal());

  // The native side's request (the tray menu), to whichever settings dialog is installed.
  frame.registerReceiver('openSettings', () => {
    if (frame.env.SURFACE !== 'main' || frame.dialogOpen('settings')) return;
    frame.showMain();
    frame.openDialog('settings', true);
  });
}
