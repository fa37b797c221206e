// The Reports view: its title, in its own scroller. A report deletion waits
// for its confirming dialog, so any way of closing the dialog drops it.

import { titleView } from '../../view/views.js';

export function install(frame) {
  frame.registerView('report', titleView('report', '报告', 'Reports'));
  frame.onModalClose(() => { frame.state.pendingDelReport = null; });
}
