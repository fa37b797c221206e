// The Lists view: every list in order with its counts, picking the main
// list, reordering by the arrows or by dragging, the list dialogs, and
// showing the floating window.

import { orderedKeys, createWinRecord } from '../../core/state.js';
import { movedBy, reorderedTo, listName } from '../../core/lists.js';
import { listsHtml, paintSwatches } from './view.js';
import { installRowDrag } from './drag.js';
import { createListDialog, NAME_FIELD } from './dialog.js';

export function install(frame) {
  const { t } = frame;
  const dialog = createListDialog(frame);

  function setOrder(order) {
    if (!order) return false;
    frame.state.listOrder = order;
    frame.renderAll();
    return true;
  }

  // moveListBy: the arrow keeps the keyboard on the moved row where it can.
  function moveListBy(key, delta) {
    if (!setOrder(movedBy(orderedKeys(frame.state), key, delta))) return;
    const row = document.querySelector(`.list-row[data-key="${CSS.escape(key)}"]`);
    if (!row) return;
    const same = row.querySelector(`[data-act="${delta < 0 ? 'moveListUp' : 'moveListDown'}"]`);
    const other = row.querySelector(`[data-act="${delta < 0 ? 'moveListDown' : 'moveListUp'}"]`);
    (same && !same.disabled ? same : other)?.focus();
  }

  function reorderListTo(from, to, after) {
    setOrder(reorderedTo(orderedKeys(frame.state), from, to, after));
  }

  function pickList(key) {
    const state = frame.state;
    if (!Object.hasOwn(state.lists, key)) return;
    state.mainList = key;
    state.page = 1;
    frame.renderMain();
    document.querySelector(`.list-row[data-key="${CSS.escape(key)}"]`)?.focus();
    const x = state.lists[key].name;
    frame.toast(t('主窗口选中「' + x + '」· 悬浮窗关闭时新任务记到这里',
      'Main window selected “' + x + '” · new tasks go here while the floating window is closed'));
  }

  // The native side shows the overlay and decides its form; the page keeps
  // its own record of the card in step.
  function showFloat() {
    frame.callNative('requestShow', 'overlay');
    const state = frame.state;
    let message;
    if (!state.win) {
      state.win = createWinRecord(state, { width: window.innerWidth, height: window.innerHeight });
      const x = listName(state, state.win.listKey) ?? '';
      message = t('悬浮窗已显示 · 当前清单「' + x + '」', 'Floating window shown · current list “' + x + '”');
    } else if (state.win.mode !== 'expanded') {
      state.win.mode = 'expanded';
      message = t('悬浮窗已展开', 'Floating window expanded');
    } else {
      message = t('悬浮窗已在桌面', 'Floating window is already on the desktop');
    }
    frame.renderAll();
    frame.toast(message);
  }

  function mounted(root) {
    paintSwatches(root);
    const rows = root.querySelector('#listRows');
    if (!rows) return;
    installRowDrag(rows, { onDrop: reorderListTo });
    // A row is picked from the keyboard as by a click.
    rows.addEventListener('keydown', (e) => {
      if ((e.key === 'Enter' || e.key === ' ') && e.target.matches('.list-row')) {
        e.preventDefault();
        e.target.click();
      }
    });
  }

  frame.registerView('lists', { render: listsHtml, mounted });

  frame.registerDialog('list', {
    // arg: { mode: "new" | "rename" | "recolor" | "delete", key, card }
    open: ({ mode = 'new', key = null, card = null } = {}) => (mode === 'delete'
      ? dialog.openDeleteList(key) : dialog.openListDialog(key, mode, card)),
    isOpen: dialog.isOpen,
    confirmOn: NAME_FIELD,
    confirm: dialog.confirmListDialog,
  });

  const key = (el) => el.dataset.key;
  frame.registerAction('newListMain', () => dialog.openListDialog(null, 'new'));
  frame.registerAction('renameList', (el) => dialog.openListDialog(key(el), 'rename'));
  frame.registerAction('recolorList', (el) => dialog.openListDialog(key(el), 'recolor'));
  frame.registerAction('deleteList', (el) => dialog.openDeleteList(key(el)));
  frame.registerAction('moveListUp', (el) => moveListBy(key(el), -1));
  frame.registerAction('moveListDown', (el) => moveListBy(key(el), 1));
  frame.registerAction('pickList', (el) => pickList(key(el)));
  frame.registerAction('pickColor', (el) => dialog.pickColor(el.dataset.color));
  frame.registerAction('confirmList', () => dialog.confirmListDialog());
  frame.registerAction('cancelList', () => frame.closeModal());
  frame.registerAction('showFloat', () => showFloat());
}
