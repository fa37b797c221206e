// The Review view: the period of a range with previous/next and the range
// picker, the timeline filtered by list, status and priority and paged, and
// marking an open row done. Granularity goes through the frame's "view"
// action; "generateReport" belongs to the reports.

import { rangeStart, shiftRange } from '../../core/days.js';
import { reviewRows, rangeNav, reviewRange } from '../../core/review.js';
import { pickerCursor, stepCursor, canStepNext, pickerModel } from '../../core/reviewpicker.js';
import { completeTask } from '../../core/taskops.js';
import { reviewHtml, filterPanelHtml } from './markup.js';
import { pickerHtml } from './picker.js';

const PICKER = 'rangePick';
const PANEL = 'revFilter';

export function install(frame) {
  const { t, env } = frame;
  const en = env.EN_UI;
  const { clock } = frame;
  let cursor = null;   // first day of the month or year the picker shows

  const byId = (id) => document.getElementById(id);
  const focus = (id) => { const el = byId(id); if (el) el.focus(); };

  frame.registerView('review', {
    render(ctx) {
      return reviewHtml(ctx.state, reviewRows(ctx.state, ctx.now), ctx.now, t, en);
    },
    mounted(root) {
      // Colours through the style object: the page's policy refuses style attributes in markup.
      for (const dot of root.querySelectorAll('.tl-dot[data-color]')) dot.style.backgroundColor = dot.dataset.color;
      const select = root.querySelector('#rvCat');
      if (select) select.addEventListener('change', () => chooseList(select.value));
    },
  });

  function touch(state) {
    state.page = 1;
    state.welcomeDone = true;
  }

  // Moves the review to another period, on its first page, from the top.
  function showPeriod(anchor) {
    const state = frame.state;
    state.rangeAnchor = anchor;
    touch(state);
    frame.renderMain(true);
  }

  function chooseList(value) {
    const state = frame.state;
    state.reportCat = value === 'all' || Object.hasOwn(state.lists, value) ? value : 'all';
    touch(state);
    frame.renderMain(true);
  }

  // ---- previous / next ---------------------------------------------------

  frame.registerAction('rangeStep', (el) => {
    const state = frame.state;
    const range = reviewRange(state);
    const dir = Number(el.dataset.dir) > 0 ? 1 : -1;
    const nav = rangeNav(range, state.rangeAnchor, clock(), en);
    if (dir > 0 && nav.atLatest) return;
    showPeriod(shiftRange(range, nav.start, dir));
  });

  // ---- range picker ------------------------------------------------------

  function showPicker(focusSel) {
    const state = frame.state;
    const range = reviewRange(state);
    const model = pickerModel(state, range, state.rangeAnchor, cursor, clock(), en);
    frame.showPop(pickerHtml(model, t), byId('rvPeriod'), 'right', 'pop-range', PICKER);
    const pop = byId('rangePicker');
    const target = pop.querySelector(focusSel) || pop.querySelector('[aria-current="true"]')
      || pop.querySelector('[data-act="rangePickSet"]:not([disabled])') || pop.querySelector('.rp-today');
    if (target) target.focus();
  }

  frame.registerAction('rangePick', () => {
    if (frame.openPopKind() === PICKER) { frame.closePop(); return; }
    const state = frame.state;
    cursor = pickerCursor(reviewRange(state), state.rangeAnchor);
    showPicker(null);
  }, { ownPopover: true });

  frame.registerAction('rangePickStep', (el) => {
    const range = reviewRange(frame.state);
    const dir = Number(el.dataset.dir) > 0 ? 1 : -1;
    if (dir > 0 && !canStepNext(range, cursor, clock())) return;
    cursor = stepCursor(range, cursor, dir);
    showPicker(`[data-act="rangePickStep"][data-dir="${dir}"]:not([disabled])`);
  }, { ownPopover: true });

  frame.registerAction('rangePickSet', (el) => {
    showPeriod(rangeStart(reviewRange(frame.state), Number(el.dataset.start)));
    focus('rvPeriod');
  });

  frame.registerAction('rangePickToday', () => {
    showPeriod(rangeStart(reviewRange(frame.state), clock()));
    focus('rvPeriod');
  });

  // ---- filters -----------------------------------------------------------

  function showPanel(focusSel) {
    const state = frame.state;
    frame.showPop(filterPanelHtml(state, reviewRows(state, clock()), t, en), byId('rvFilter'), 'right', 'pop-panel', PANEL);
    const target = byId('rvPanel').querySelector(focusSel || '.seg-btn.is-on');
    if (target) target.focus();
  }

  // A change of status or priority: first page, from the top, the panel kept open.
  function setFilter(key, value, focusSel) {
    const state = frame.state;
    state[key] = value;
    touch(state);
    frame.renderMain(true);
    if (frame.openPopKind() === PANEL) showPanel(focusSel);
    else focus('rvFilter');
  }

  frame.registerAction(PANEL, () => {
    if (frame.openPopKind() === PANEL) { frame.closePop(); return; }
    showPanel(null);
  }, { ownPopover: true });

  frame.registerAction('revStatus', (el) => setFilter('revStatus', el.dataset.value,
    `[data-act="revStatus"][data-value="${el.dataset.value}"]`), { ownPopover: true });
  frame.registerAction('revPrio', (el) => setFilter('revPrio', el.dataset.value,
    `[data-act="revPrio"][data-value="${el.dataset.value}"]`), { ownPopover: true });
  frame.registerAction('revClear', () => {
    const state = frame.state;
    state.revStatus = 'all';
    setFilter('revPrio', 'all', '.rv-clear');
  }, { ownPopover: true });

  // ---- pages and rows ----------------------------------------------------

  frame.registerAction('revPage', (el) => {
    frame.state.page = Number(el.dataset.page) || 1;
    frame.renderMain(true);
  });

  // Done through the page's complete operation; the redraw reports the
  // document to the native side, and the badge follows.
  frame.registerAction('revComplete', (el) => {
    if (!completeTask(frame.state, el.dataset.key, el.dataset.id, clock())) return;
    frame.renderAll();
    const next = document.querySelector('#rvBody .tl-undone') || byId('rvBody');
    if (next) next.focus({ preventScroll: true });
  });
}
