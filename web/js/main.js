// Entry: reads what the address and the native side provide, builds the frame
// on the real window and document, installs every feature into it, publishes
// what the native side calls, and starts it.

import { readEnvironment } from './core/env.js';
import { createPage } from './page.js';
import { FEATURES } from './features/index.js';

const env = readEnvironment({
  search: window.location.search,
  injectedLang: window.__TESSARY_LANG__,
  injectedVersion: window.__TODO_APP_VERSION__,
  browserLanguage: navigator.language,
});

const page = createPage({ win: window, doc: document, clock: () => Date.now(), env });
for (const feature of FEATURES) feature.install(page);

// The native side reaches the page through these globals only: the receiver
// object, and nativeBridge, state and holdsUnsent for its snapshot script.
window.briskletReceive = page.receivers;
window.nativeBridge = page.nativeBridge;
window.holdsUnsent = page.holdsUnsent;
Object.defineProperty(window, 'state', { configurable: true, get: () => page.state });
// The page object, for the console and for tests of page services that no
// control reaches yet.
window.todoPage = page;

page.init();
