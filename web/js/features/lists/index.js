// The Lists view: its title, in its own scroller.

import { titleView } from '../../view/views.js';

export function install(frame) {
  frame.registerView('lists', titleView('lists', '清单', 'Lists'));
}
