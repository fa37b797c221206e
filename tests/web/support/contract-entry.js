// Served in place of the page's own entry (js/main.js) by the contract test:
// the same frame, with the features the address asks for ("features=all" or
// none) and, with "probe=1", a probe feature that records what reaches it.

import { readEnvironment } from './core/env.js';
import { createPage } from './page.js';
import { FEATURES } from './features/index.js';

const query = new URLSearchParams(window.location.search);
const env = readEnvironment({ search: window.location.search, browserLanguage: navigator.language });
const frame = createPage({ win: window, doc: document, clock: () => Date.now(), env });

const seen = [];
const probe = {
  install(f) {
    f.registerView('lists', {
      render: () => '<div class="page-scroll" id="probeView"><button type="button" data-act="probe" id="probeBtn">probe</button></div>',
      title: () => ({ sub: 'probe sub' }),
    });
    f.registerAction('probe', (el) => seen.push('action ' + el.id));
    f.registerReceiver('probeReceive', (arg) => seen.push('receiver ' + arg));
    f.registerDialog('settings', { open: (focus) => seen.push('settings ' + focus), isOpen: () => false });
    f.hook('chrome', () => seen.push('chrome'));
  },
};

if (query.get('features') === 'all') for (const feature of FEATURES) feature.install(frame);
if (query.get('probe') === '1') probe.install(frame);

window.__seen = seen;
window.briskletReceive = frame.receivers;
Object.defineProperty(window, 'state', { configurable: true, get: () => frame.state });
window.todoPage = frame;
frame.init();
