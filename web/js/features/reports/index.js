// The Reports view: the archive, reading one report, copying it, deleting it
// with a confirmation and an undo toast; and "generateReport", which the
// Review's button runs. A report deletion waits for its confirming dialog, so
// any way of closing the dialog drops it.

import {
  archiveOf, createReport, keepReport, findReport, removeReport, putBackReport, reportCopyText, reportLabel,
} from '../../core/reports.js';
import { archiveHtml, readerHtml, deleteDialogHtml } from './markup.js';
import { copyText } from './copy.js';

const FLASH_MS = 1800;
const UNDO_MS = 5200;

export function install(frame) {
  const { t, env } = frame;
  const en = env.EN_UI;
  const ctxOf = (now) => ({ t, en, now, flashId: frame.state.reportFlash });
  const openReport = (state) => (state.reportView ? findReport(state, state.reportView) : null);
  let viewRoot = null;

  frame.registerView('report', {
    render({ state, now }) {
      const open = openReport(state);
      return open ? readerHtml(open, ctxOf(now)) : archiveHtml(archiveOf(state), ctxOf(now));
    },
    mounted(root) { viewRoot = root; },
    title({ state, now }) {
      const open = openReport(state);
      return open ? { sub: t('回看 · ', 'Reviewing · ') + reportLabel(open, now, en) } : {};
    },
  });

  frame.registerAction('generateReport', () => {
    const state = frame.state;
    const record = createReport(state, frame.clock(), { en, brand: env.BRAND });
    if (!record) return;
    keepReport(state, record);
    state.reportView = null;
    state.view = 'report';
    state.reportFlash = record.id;
    frame.renderMain(true);
    frame.timers.setTimeout(() => {
      if (frame.state.reportFlash !== record.id) return;
      frame.state.reportFlash = null;
      for (const row of viewRoot ? viewRoot.querySelectorAll('.rep-row.is-flash') : []) row.classList.remove('is-flash');
    }, FLASH_MS);
    frame.toast(t('已存入报告', 'Report saved'));
  });

  frame.registerAction('openReport', (el) => {
    if (!findReport(frame.state, el.dataset.id)) return;
    frame.state.reportView = el.dataset.id;
    frame.renderMain(true);
  });

  frame.registerAction('closeReport', () => {
    frame.state.reportView = null;
    frame.renderMain(true);
  });

  frame.registerAction('copyReport', (el) => {
    const open = openReport(frame.state);
    if (!open) return;
    copyText(el.ownerDocument, reportCopyText(open)).then((ok) => {
      if (ok) frame.toast(t('报告已复制到剪贴板', 'Report copied to clipboard'));
      else frame.toast(t('复制失败，可手动选择文本', 'Copy failed — select the text manually'), 'warn');
    });
  });

  // ---- deletion with confirmation and undo ---------------------------------

  function putBack(removed) {
    if (!putBackReport(frame.state, removed)) return;
    frame.renderMain();
    frame.toast(t('已撤销删除', 'Deletion undone'));
  }

  // The dialog keeps the id itself as well: a document from the native side
  // resets the page's interface keys while the dialog stays open.
  let pendingId = null;

  function confirmDelete() {
    const id = pendingId;
    frame.closeModal();
    const removed = id ? removeReport(frame.state, id) : null;
    if (!removed) return;
    frame.renderMain();
    const label = reportLabel(removed.report, frame.clock(), en);
    frame.toast(t('已删除「' + label + '」', 'Deleted “' + label + '”'), {
      ms: UNDO_MS, actionLabel: t('撤销', 'Undo'), onAction: () => putBack(removed),
    });
  }

  frame.registerDialog('deleteReport', {
    open(id) {
      const report = findReport(frame.state, id);
      if (!report) return;
      frame.openModal(deleteDialogHtml(report, ctxOf(frame.clock())), { focus: '#repDelConfirm' });
      pendingId = id;
      frame.state.pendingDelReport = id;
    },
    isOpen: () => pendingId !== null,
    confirmOn: null,
    confirm: confirmDelete,
  });

  frame.registerAction('deleteReport', (el) => frame.openDialog('deleteReport', el.dataset.id));
  frame.registerAction('confirmDeleteReport', () => confirmDelete());
  frame.registerAction('cancelDeleteReport', () => frame.closeModal());
  frame.onModalClose(() => {
    pendingId = null;
    frame.state.pendingDelReport = null;
  });
}
