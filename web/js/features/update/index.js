// The update dialog in the modal card: the check, the new version's notes,
// the installer's download with its progress and retries, the install, and
// the download page in the browser wherever the program cannot do it itself.
// The native side does the work behind the bridge slots checkUpdate,
// downloadUpdate and installUpdate and answers through the receivers below.

import { parseIncoming } from '../../core/state.js';
import { downloadUrl } from '../../core/links.js';
import { updateVersion, barPercent, progressLine, retryLine } from '../../core/update.js';
import {
  TEXT, checkingHtml, latestHtml, availableHtml, downloadingHtml, downloadedHtml, installingHtml, failedHtml,
} from './markup.js';

// The native side gives up after 15 s; the page allows a little more before
// it turns silence into a failure.
export const CHECK_TIMEOUT_MS = 18000;
export const RETRY_TOAST_MS = 6000;
export const FAILURE_TOAST_MS = 4200;

const textOf = (v) => (typeof v === 'string' ? v : '');

export function install(frame) {
  const { t, env } = frame;
  const say = (key) => t(...TEXT[key]);
  const own = env.APP_VER;

  let checking = false;
  let checkTimer = null;
  // The first of consecutive failed checks offers to try again.
  let retryCredit = 1;
  let target = null;   // the last check result that announced a new version

  const shownDialog = () => frame.modalQuery('#updDialog');
  const shownState = () => shownDialog()?.dataset.state ?? null;

  // Another dialog gives way as a closed one does; the state's button takes
  // the keyboard, or the card when the state has none.
  function show(html) {
    if (frame.modalOpen() && !shownDialog()) frame.closeModal();
    frame.openModal(html, { focus: '[data-focus]' });
  }

  function closeShown() {
    if (shownDialog()) frame.closeModal();
  }

  function stopTimer() {
    if (checkTimer !== null) frame.timers.clearTimeout(checkTimer);
    checkTimer = null;
  }

  // ---- the check ----------------------------------------------------------

  function checkUpdate() {
    if (checking) return;
    checking = true;
    show(checkingHtml(t, own));
    checkTimer = frame.timers.setTimeout(() => {
      checkTimer = null;
      if (checking) onChecked({ status: 'error', message: say('timedOut') });
    }, CHECK_TIMEOUT_MS);
    if (!frame.callNative('checkUpdate')) {
      checking = false;
      stopTimer();
      checkFailed(say('noDesktop'));
    }
  }

  function checkFailed(message) {
    closeShown();
    if (retryCredit > 0) {
      retryCredit -= 1;
      frame.toast(message, { ms: RETRY_TOAST_MS, actionLabel: say('retry'), onAction: checkUpdate });
    } else {
      frame.toast(message, { ms: FAILURE_TOAST_MS });
    }
  }

  function onChecked(json) {
    const answer = parseIncoming(json);
    checking = false;
    stopTimer();
    if (!answer || answer.status === 'error') {
      checkFailed(textOf(answer?.message) || say('checkFailed'));
      return;
    }
    retryCredit = 1;
    const current = updateVersion(answer.current, own);
    if (answer.status !== 'available') {
      show(latestHtml(t, current));
      return;
    }
    target = answer;
    show(availableHtml(t, {
      version: updateVersion(answer.version, own), current,
      notes: textOf(answer.notes), publishedAt: textOf(answer.publishedAt),
    }));
  }

  // ---- download and install -------------------------------------------------

  function openDownloadPage() {
    closeShown();
    frame.openExternalUrl(downloadUrl(env.EN_UI));
    frame.toast(say('pageOpened'));
  }

  function startDownload() {
    if (!target || !textOf(target.downloadUrl)) { openDownloadPage(); return; }
    show(downloadingHtml(t, updateVersion(target.version, own)));
    if (!frame.callNative('downloadUpdate')) openDownloadPage();
  }

  function onProgress(json) {
    const p = parseIncoming(json);
    if (!p || shownState() !== 'downloading') return;
    const width = barPercent(p.percent);
    frame.modalQuery('#updFill').style.width = width + '%';
    frame.modalQuery('#updBar').setAttribute('aria-valuenow', String(Math.round(width)));
    const text = progressLine(p.received, p.total, t);
    if (text !== null) frame.modalQuery('#updProgress').textContent = text;
  }

  function onRetrying(json) {
    if (shownState() !== 'downloading') return;
    const r = parseIncoming(json) || {};
    frame.modalQuery('#updProgress').textContent = retryLine(r.attempt, t);
  }

  function onDownloaded(json) {
    const d = parseIncoming(json) || {};
    const version = updateVersion(textOf(target?.version).trim() || d.version, own);
    show(downloadedHtml(t, version, Number.isFinite(d.size) ? d.size : null));
  }

  function installNow() {
    show(installingHtml(t));
    if (!frame.callNative('installUpdate')) onFailed({ phase: 'install', message: say('desktopOnly') });
  }

  function onFailed(json) {
    const f = parseIncoming(json) || {};
    show(failedHtml(t, f.phase, textOf(f.message) || say('updateFailed')));
  }

  // ---- wiring ---------------------------------------------------------------

  frame.registerDialog('update', {
    open: checkUpdate,
    isOpen: () => shownDialog() !== null,
    // Enter with the card itself focused presses the state's primary button.
    confirmOn: '#modalCard',
    confirm() { shownDialog()?.querySelector('.btn-primary')?.click(); },
  });
  frame.registerAction('updateClose', () => frame.closeModal());
  frame.registerAction('updateDownload', startDownload);
  frame.registerAction('updateInstall', installNow);
  frame.registerAction('updateOpenPage', openDownloadPage);

  frame.registerReceiver('updateChecked', onChecked);
  frame.registerReceiver('updateProgress', onProgress);
  frame.registerReceiver('updateRetrying', onRetrying);
  frame.registerReceiver('updateDownloaded', onDownloaded);
  frame.registerReceiver('updateDownloadFailed', onFailed);
}
