// The views inside the frame, by name. A view is { title(ctx), render(ctx),
// mounted(root, ctx) }: render returns markup, title may override the frame's
// subtitle (an open report names itself), mounted runs after insertion. Views
// not built yet draw their title.

import { placeholderViewHtml } from './templates.js';

export function createViewRegistry(t) {
  const views = new Map();

  function placeholder(name, zh, en) {
    return { render: () => placeholderViewHtml(name, t(zh, en)) };
  }

  views.set('review', placeholder('review', '回顾', 'Review'));
  views.set('lists', placeholder('lists', '清单', 'Lists'));
  views.set('report', placeholder('report', '报告', 'Reports'));

  return {
    register(name, view) { views.set(name, view); },
    get(name) { return views.get(name) || views.get('review'); },
  };
}
