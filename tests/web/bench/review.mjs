// Benchmark, not a test: the review in Chromium. The row sets of a quarter
// (period, list, status, priority, then groups and the page) over 10,000
// tasks, budget 50 ms; a full redraw of the review with 5,000 tasks in the
// quarter, budget 30 ms; in both interface languages.
//   node tests/web/bench/review.mjs [runs]

import { launch, TodoPage } from '../browser/page.mjs';

const RUNS = Number(process.argv[2] || 40);
const WARMUP = 5;
const DAY = 86400000;

// n tasks over five lists, created within the current quarter (so far), two in three done.
function documentWith(n, now) {
  const d = new Date(now);
  const quarterStart = new Date(d.getFullYear(), d.getMonth() - (d.getMonth() % 3), 1).getTime();
  const span = Math.max(1, now - quarterStart - 3600000);
  const keys = ['work', 'l1', 'l2', 'l3', 'l4'];
  const lists = {};
  keys.forEach((key, i) => { lists[key] = { key, name: '清单' + i, color: '#FF7156', lastUsed: i + 1, tasks: [] }; });
  for (let i = 0; i < n; i++) {
    const created = quarterStart + Math.floor((i * 7919) % span);
    const done = i % 3 !== 0;
    const prio = !done && i % 11 === 0;
    lists[keys[i % keys.length]].tasks.push({
      id: 't' + (i + 1), text: '任务 ' + i + ' 整理材料并回复邮件', done, prio, prioAt: prio ? created : null,
      createdAt: created, planOn: null, completedAt: done ? Math.min(now - 1, created + 3600000) : null,
      archivedAt: null, deferredOn: null, carriedOn: null, remindAt: null, remindedAt: null, anchor: '',
    });
  }
  return {
    lists, listOrder: keys, useTick: 5, defaultList: 'work', mainList: 'work', welcomeDone: true,
    view: 'review', range: 'quarter', rangeAnchor: quarterStart, page: 1, reports: [],
    win: { id: 'w1', listKey: 'work', mode: 'expanded', dock: 'top', capsule: true, opacity: 96 },
    steps: {},
  };
}

function median(samples) {
  const s = [...samples].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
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
