// The Lists view's markup: the head, one row per list in order, the foot
// line. List names are the user's text: always escaped, and marked so the
// English layer leaves them as typed. Colours are set after insertion (the
// page's policy refuses style attributes in markup).

import { escapeHtml } from '../../core/text.js';
import { orderedKeys } from '../../core/state.js';
import { listCounts, listName } from '../../core/lists.js';

export function nameHtml(name) {
  return `<span class="list-name">${escapeHtml(name)}</span>`;
}

// The default list's name, or the first list's usual name when it is missing.
export function defaultName(state, t) {
  return listName(state, state.defaultList) ?? t('工作', 'Work');
}

export function mainName(state, t) {
  return listName(state, state.mainList) ?? t('工作', 'Work');
}

function button(act, key, label, { tip = '', disabled = false, cls = '' } = {}) {
  const tipAttrs = tip ? ` title="${escapeHtml(tip)}" aria-label="${escapeHtml(tip)}"` : '';
  return `<button type="button" class="list-btn${cls}" data-act="${act}" data-key="${escapeHtml(key)}"${tipAttrs}`
    + `${disabled ? ' disabled' : ''}>${escapeHtml(label)}</button>`;
}

function rowHtml(state, key, index, count, t, now) {
  const list = state.lists[key];
  const { pending, doneToday } = listCounts(list, now);
  const main = key === state.mainList;
  return `<div class="list-row${main ? ' is-main' : ''}" data-act="pickList" data-key="${escapeHtml(key)}" role="button" tabindex="0"${main ? ' aria-current="true"' : ''}>
  <span class="list-grip" data-tip="${t('拖动调整顺序', 'Drag to reorder')}" data-tip-always aria-hidden="true">⋮⋮</span>
  <span class="list-swatch" data-color="${escapeHtml(list.color)}" aria-hidden="true"></span>
  <div class="list-main">
    ${nameHtml(list.name)}
    <div class="list-meta">${t(pending + ' 件待办 · 今天完成 ' + doneToday + ' 件', pending + ' pending · ' + doneToday + ' done today')}</div>
  </div>
  <div class="list-btns">
    ${button('moveListUp', key, '↑', { tip: t('上移', 'Move up'), disabled: index === 0 })}
    ${button('moveListDown', key, '↓', { tip: t('下移', 'Move down'), disabled: index === count - 1 })}
    ${button('renameList', key, t('重命名', 'Rename'))}
    ${button('recolorList', key, t('换色', 'Color'))}
    ${button('deleteList', key, t('删除', 'Delete'), { cls: ' is-danger' })}
  </div>
</div>`;
}

export function listsHtml({ state, t, now }) {
  const keys = orderedKeys(state);
  const rows = keys.map((key, i) => rowHtml(state, key, i, keys.length, t, now)).join('');
  const d = nameHtml(defaultName(state, t));
  const x = nameHtml(mainName(state, t));
  const showFloat = state.win
    ? ''
    : `<button type="button" class="btn" data-act="showFloat" id="showFloatBtn">${t('显示悬浮窗', 'Show floating window')}</button>`;
  return `<section class="lists-view" data-view-body="lists">
  <div class="lists-head">
    <div class="lists-head-texts">
      <h2 class="view-title">${t('清单', 'Lists')}</h2>
      <p class="lists-intro">${t('单一组织维度，不做标签。删除清单时任务会落到「', 'One way to organize tasks — no tags. Deleting a list moves its tasks to “')}${d}${t('」。', '”.')}</p>
    </div>
    <div class="lists-head-btns">
      ${showFloat}
      <button type="button" class="btn btn-primary" data-act="newListMain" id="newListBtn">${t('+ 新建清单', '+ New list')}</button>
    </div>
  </div>
  <div class="page-scroll lists-scroll">
    <div class="lists-card" id="listRows">${rows}</div>
  </div>
  <p class="lists-foot" id="listsFoot">${t('当前选中清单：', 'Selected list: ')}${x}${t('（悬浮窗关闭时，新任务会记到这里）', ' (new tasks go here while the floating window is closed)')}</p>
</section>`;
}

// Paints the swatches inside root with their colours.
export function paintSwatches(root) {
  for (const el of root.querySelectorAll('[data-color]')) el.style.backgroundColor = el.dataset.color;
}
