// Benchmark, not a test: the review in Chromium. The row sets of a quarter
// (period, list, status, priority, then groups and the page) over 10,000
// tasks, budget 50 ms; a full redraw of the review with 5,000 tasks in the
// quarter, budget 30 ms; in both interface languages.
//   node tests/web/bench/review.mjs [runs]

import { launch, TodoPage } from '../browser/page.mjs';
import { quarterDocument, median } from './quarterdoc.mjs';

const RUNS = Number(process.argv[2] || 40);
const WARMUP = 5;

// The current quarter so far.
function documentWith(n, now) {
  const d = new Date(now);
  return quarterDocument(n, new Date(d.getFullYear(), d.getMonth() - (d.getMonth() % 3), 1).getTime(), now);
}

const env = await launch();
try {
  for (const lang of ['zh', 'en']) {
    const p = await TodoPage.open(env, { query: '?surface=main&shell=card', bridge: 'direct', lang, viewport: { width: 960, height: 640 } });
    const now = await p.page.evaluate(() => Date.now());

    await p.receive('stateLoaded', JSON.stringify(documentWith(10000, now)));
    const rows = await p.page.evaluate(async ({ runs, warmup }) => {
      const review = await import('/js/core/review.js');
      const reportsets = await import('/js/core/reportsets.js');
      const state = window.state;
      const out = [];
      for (let i = 0; i < runs + warmup; i++) {
        const t0 = performance.now();
        const r = review.reviewRows(state, Date.now());
        review.pageOf(review.groupRows(r, false), 1);
        reportsets.reportCounts(state, Date.now());
        if (i >= warmup) out.push(performance.now() - t0);
      }
      return out;
    }, { runs: RUNS, warmup: WARMUP });

    await p.receive('applyState', JSON.stringify(documentWith(5000, now)));
    const redraw = await p.page.evaluate(async ({ runs, warmup }) => {
      const out = [];
      for (let i = 0; i < runs + warmup; i++) {
        const t0 = performance.now();
        window.todoPage.renderAll();
        await null;                      // the English layer's observer runs here
        void document.body.offsetHeight; // style and layout of the redraw
        if (i >= warmup) out.push(performance.now() - t0);
      }
      return out;
    }, { runs: RUNS, warmup: WARMUP });

    const f = (x) => x.toFixed(2);
    console.log(`page: review row sets, 10000 tasks, quarter (${lang}): ${f(median(rows))} ms (budget 50 ms)`);
    console.log(`page: review full redraw, 5000 tasks in the quarter (${lang}): ${f(median(redraw))} ms (budget 30 ms)`);
    if (p.errors.length) console.log('page errors: ' + p.errors.join('; '));
    await p.close();
  }
} finally {
  await env.close();
}
