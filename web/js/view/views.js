// The views inside the frame, by name. A view is { render(ctx), title(ctx),
// mounted(root, ctx), standsIn(state), wholePage }: render returns markup,
// title may override the frame's subtitle (an open report names itself),
// mounted runs after insertion, standsIn lets a view take the place of the
// chosen one (the first-run card), and a wholePage view scrolls as one page.

import { currentView } from '../core/chrome.js';
import { escapeHtml } from '../core/text.js';

const BLANK = { render: () => '' };

export function createViewRegistry() {
  const views = new Map();
  return {
    register(name, view) { views.set(name, view); },
    pick(state) {
      for (const view of views.values()) if (view.standsIn && view.standsIn(state)) return view;
      return views.get(currentView(state)) || BLANK;
    },
  };
}

// A view that draws its title, in its own scroller.
export function titleView(name, zh, en) {
  return {
    render: ({ t }) => `<div class="page-scroll" data-view-body="${escapeHtml(name)}">
  <div class="view-head"><h2 class="view-title">${escapeHtml(t(zh, en))}</h2></div>
</div>`,
  };
}
