// The Review view: its title, in its own scroller.

import { titleView } from '../../view/views.js';

export function install(frame) {
  frame.registerView('review', titleView('review', '回顾', 'Review'));
}
