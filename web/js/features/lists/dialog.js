// The list dialogs in the modal card: new, rename and recolour (name field
// and palette), and the delete confirmation. Their values live here while
// the card is open and are never saved.

import { escapeHtml } from '../../core/text.js';
import { PALETTE, NAME_MAX, nextColor, checkName, createList, canDelete, deleteList } from '../../core/lists.js';
import { nameHtml, defaultName, paintSwatches } from './view.js';

export const NAME_FIELD = '#listNameInput';

const TITLES = {
  new: ['新建清单', 'New list'],
  recolor: ['换色', 'Change color'],
  rename: ['重命名清单', 'Rename list'],
  delete: ['删除清单', 'Delete list'],
};

function headHtml(t, mode) {
  const close = t('关闭', 'Close');
  return `<div class="ld-head">
  <h3 class="ld-title" id="listDialogTitle">${t(...TITLES[mode])}</h3>
  <button type="button" class="ld-close" data-act="cancelList" title="${close}" aria-label="${close}">×</button>
</div>`;
}

function footHtml(t, confirmLabel, danger = false) {
  return `<div class="ld-foot">
  <button type="button" class="btn" data-act="cancelList" id="listCancel">${t('取消', 'Cancel')}</button>
  <button type="button" class="btn ${danger ? 'btn-danger' : 'btn-primary'}" data-act="confirmList" id="listConfirm">${confirmLabel}</button>
</div>`;
}

function swatchesHtml(t, chosen) {
  const cells = PALETTE.map((c) => {
    const on = c === String(chosen).toUpperCase();
    return `<button type="button" class="ld-swatch${on ? ' is-on' : ''}" data-act="pickColor" data-color="${c}" `
      + `role="radio" aria-checked="${on}" aria-label="${c}"></button>`;
  }).join('');
  return `<div class="ld-label" id="listColorLabel">${t('颜色', 'Color')}</div>
<div class="ld-swatches" role="radiogroup" aria-labelledby="listColorLabel">${cells}</div>`;
}

function editHtml(t, d) {
  const parts = [headHtml(t, d.mode)];
  if (d.mode === 'new') {
    parts.push(`<p class="ld-text">${t('清单是唯一组织维度，不做标签。删除清单时任务会转移到默认清单。',
      'Lists are the only way to organize tasks — no tags. When a list is deleted, its tasks move to the default list.')}</p>`);
  }
  if (d.mode !== 'recolor') {
    parts.push(`<label class="ld-label" for="listNameInput">${t('清单名称', 'List name')}</label>
<input class="ld-input" id="listNameInput" type="text" maxlength="${NAME_MAX}" autocomplete="off" spellcheck="false" `
      + `placeholder="${t('例如：会议', 'e.g. Meetings')}" value="${escapeHtml(d.name)}">`);
  }
  if (d.mode !== 'rename') parts.push(swatchesHtml(t, d.color));
  parts.push(footHtml(t, d.mode === 'new' ? t('创建', 'Create') : t('保存', 'Save')));
  return parts.join('\n');
}

function deleteHtml(t, state, d) {
  const list = state.lists[d.key];
  const text = t('「', 'The ' + list.tasks.length + ' tasks in “') + nameHtml(list.name)
    + t('」的 ' + list.tasks.length + ' 件任务不会删除，会整体转移到「', '” will not be deleted; they will be moved to “')
    + nameHtml(defaultName(state, t)) + t('」。', '”.');
  return [headHtml(t, 'delete'), `<p class="ld-text" id="listDeleteText">${text}</p>`,
    footHtml(t, t('确认删除', 'Delete'), true)].join('\n');
}

export function createListDialog(frame) {
  const { t } = frame;
  let d = null;   // { mode, key, card, name, color } while open
  let opener = null;   // the control that opened it: { act, key }

  // The keyboard goes back to the control that opened the dialog, or, after
  // a redraw, to the same control drawn again.
  function refocus() {
    if (!opener) return;
    const key = opener.key ? `[data-key="${CSS.escape(opener.key)}"]` : '';
    const el = document.querySelector(`#viewRoot [data-act="${opener.act}"]${key}`)
      || document.querySelector('#viewRoot .list-row');
    el?.focus();
  }

  function rememberOpener() {
    const el = document.activeElement;
    opener = el && el.dataset && el.dataset.act && el.closest('#viewRoot')
      ? { act: el.dataset.act, key: el.dataset.key || null } : null;
  }

  frame.onModalClose(() => {
    if (d) refocus();
    d = null;
  });

  function isOpen() {
    return d !== null && document.getElementById('listDialog') !== null;
  }

  function render(focus) {
    const state = frame.state;
    const inner = d.mode === 'delete' ? deleteHtml(t, state, d) : editHtml(t, d);
    frame.openModal(`<div class="list-dialog" id="listDialog" role="dialog" aria-modal="true" aria-labelledby="listDialogTitle">${inner}</div>`);
    const root = document.getElementById('listDialog');
    paintSwatches(root);
    const field = root.querySelector(NAME_FIELD);
    if (field) field.addEventListener('input', () => { if (d) d.name = field.value; });
    if (focus) focus(root, field);
  }

  // The name field takes the keyboard with its text selected as the card
  // opens, so that nothing typed at once goes elsewhere; without one, the
  // chosen swatch or the safe button does.
  function focusOnOpen(root, field) {
    if (field) { field.focus(); field.select(); return; }
    const first = root.querySelector('.ld-swatch.is-on') || root.querySelector('#listCancel');
    if (first) first.focus();
  }

  // mode "new" (optionally from a floating card: its id), "rename", "recolor".
  function openListDialog(key, mode, card = null) {
    const state = frame.state;
    if (mode !== 'new' && !Object.hasOwn(state.lists, key)) return;
    const list = mode === 'new' ? null : state.lists[key];
    d = { mode, key: list ? key : null, card, name: list ? list.name : '', color: list ? list.color : nextColor(state) };
    rememberOpener();
    render(focusOnOpen);
  }

  function openDeleteList(key) {
    const state = frame.state;
    if (!Object.hasOwn(state.lists, key)) return;
    if (!canDelete(state, key)) { frame.toast(t('默认清单不可删除', 'The default list cannot be deleted')); return; }
    d = { mode: 'delete', key };
    rememberOpener();
    render(focusOnOpen);
  }

  function pickColor(color) {
    if (!isOpen() || !PALETTE.includes(color)) return;
    d.color = color;
    render((root) => root.querySelector('.ld-swatch.is-on')?.focus());
  }

  function done(message) {
    frame.closeModal();
    frame.renderAll();
    refocus();
    frame.toast(message);
  }

  function confirmDeleteList() {
    const state = frame.state;
    const { key } = d;
    if (!canDelete(state, key)) {
      frame.closeModal();
      if (Object.hasOwn(state.lists, key)) frame.toast(t('默认清单不可删除', 'The default list cannot be deleted'));
      return;
    }
    const n = deleteList(state, key);
    const name = defaultName(state, t);
    done(t('已删除清单，' + n + ' 件任务已转移到「' + name + '」', 'List deleted; ' + n + ' tasks moved to “' + name + '”'));
  }

  function confirmListDialog() {
    if (!isOpen()) return;
    const state = frame.state;
    if (d.mode === 'delete') { confirmDeleteList(); return; }
    // The native side may have removed the list while the card was open.
    if (d.mode !== 'new' && !Object.hasOwn(state.lists, d.key)) { frame.closeModal(); return; }
    if (d.mode === 'recolor') {
      const list = state.lists[d.key];
      list.color = d.color;
      done(t('已更新「' + list.name + '」的颜色', 'Color updated for “' + list.name + '”'));
      return;
    }
    const checked = checkName(state, d.name, d.key);
    if (checked.error === 'empty') { frame.toast(t('清单名称不能为空', 'List name cannot be empty')); return; }
    if (checked.error === 'duplicate') { frame.toast(t('已有同名清单', 'A list with this name already exists')); return; }
    const name = checked.name;
    if (d.mode === 'rename') {
      const list = state.lists[d.key];
      const old = list.name;
      list.name = name;
      done(t('「' + old + '」已重命名为「' + name + '」', '“' + old + '” renamed to “' + name + '”'));
      return;
    }
    const key = createList(state, name, d.color);
    if (d.card && state.win && state.win.id === d.card) state.win.listKey = key;
    done(t('已创建清单「' + name + '」', 'List “' + name + '” created'));
  }

  return { isOpen, openListDialog, openDeleteList, pickColor, confirmListDialog };
}
