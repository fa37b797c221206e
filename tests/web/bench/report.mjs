// Benchmark, not a test: a quarter report over 10,000 tasks in Chromium, in
// both interface languages. Budget: 50 ms. Two figures: making the record
// (task sets, body, plain text), and the whole "generate" as the user sees
// it (the record, the archive redrawn, the document sent to the native side).
//   node tests/web/bench/report.mjs [tasks] [runs]

import { launch, TodoPage } from '../browser/page.mjs';
import { quarterDocument, median } from './quarterdoc.mjs';

const TASKS = Number(process.argv[2] || 10000);
const RUNS = Number(process.argv[3] || 30);
const WARMUP = 5;
const BUDGET = 50;

// The last whole quarter: its report holds every task.
function documentWith(n) {
  const today = new Date();
  const qStart = new Date(today.getFullYear(), today.getMonth() - (today.getMonth() % 3) - 3, 1).getTime();
  const qEnd = new Date(today.getFullYear(), today.getMonth() - (today.getMonth() % 3), 1).getTime();
  return quarterDocument(n, qStart, qEnd);
}

const env = await launch();
try {
  const doc = documentWith(TASKS);
  for (const lang of ['zh', 'en']) {
    const p = await TodoPage.open(env, { query: '?surface=main&shell=card', bridge: 'direct', lang });
    await p.receive('stateLoaded', JSON.stringify(doc));
    const result = await p.page.evaluate(async ({ runs, warmup }) => {
      const { createReport } = await import('./js/core/reports.js');
      const page = window.todoPage;
      const names = { en: page.env.EN_UI, brand: page.env.BRAND };
      const build = [];
      let size = null;
      for (let i = 0; i < runs + warmup; i++) {
        const t0 = performance.now();
        const record = createReport(page.state, Date.now(), names);
        const t1 = performance.now();
        if (i >= warmup) build.push(t1 - t0);
        size = { items: record.doc.length, chars: record.text.length, done: record.done, left: record.left };
      }
      // The same action the Review's button runs, through the page's own click dispatch.
      const button = document.createElement('button');
      button.dataset.act = 'generateReport';
      document.body.appendChild(button);
      const generate = [];
      for (let i = 0; i < runs + warmup; i++) {
        page.state.view = 'review';
        const t0 = performance.now();
        button.click();
        await null;                      // the English layer's observer runs here
        void document.body.offsetHeight; // style and layout of the archive
        const t1 = performance.now();
        if (i >= warmup) generate.push(t1 - t0);
      }
      return { build, generate, size, reports: page.state.reports.length };
    }, { runs: RUNS, warmup: WARMUP });
    if (result.reports !== 1) throw new Error('regenerating should keep one report, not ' + result.reports);
    const { items, chars, done, left } = result.size;
    console.log(`# ${lang}: ${done} done and ${left} open in the quarter, ${items} blocks, ${chars} characters; medians of ${RUNS} runs`);
    console.log(`page: quarter report over ${TASKS} tasks (${lang}, the record): ${median(result.build).toFixed(2)} ms (budget ${BUDGET} ms)`);
    console.log(`page: quarter report over ${TASKS} tasks (${lang}, generate, archive drawn, document sent): ${median(result.generate).toFixed(2)} ms (budget ${BUDGET} ms)`);
    await p.close();
  }
} finally {
  await env.close();
}
