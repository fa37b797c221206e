// Benchmark, not a test: a quarter report over 10,000 tasks in Chromium, in
// both interface languages. Budget: 50 ms. Two figures: making the record
// (task sets, body, plain text), and the whole "generate" as the user sees
// it (the record, the archive redrawn, the document sent to the native side).
//   node tests/web/bench/report.mjs [tasks] [runs]

import { launch, TodoPage } from '../browser/page.mjs';

const TASKS = Number(process.argv[2] || 10000);
const RUNS = Number(process.argv[3] || 30);
const WARMUP = 5;
const BUDGET = 50;

// Every task created in the last whole quarter, two in three done in it, one
// in nine of the open ones a priority: the quarter's report holds them all.
function documentWith(n) {
  const today = new Date();
  const qStart = new Date(today.getFullYear(), today.getMonth() - (today.getMonth() % 3) - 3, 1).getTime();
  const qEnd = new Date(today.getFullYear(), today.getMonth() - (today.getMonth() % 3), 1).getTime();
  const span = qEnd - qStart - 4 * 3600000;
  const keys = ['work', 'l1', 'l2', 'l3', 'l4'];
  const lists = {};
  keys.forEach((key, i) => { lists[key] = { key, name: '清单' + i, color: '#FF7156', lastUsed: i + 1, tasks: [] }; });
  for (let i = 0; i < n; i++) {
    const created = qStart + Math.floor((i / n) * span);
    const done = i % 3 !== 0;
    lists[keys[i % keys.length]].tasks.push({
      id: 't' + (i + 1), text: '任务 ' + i + ' 整理材料并回复邮件', done, prio: !done && i % 9 === 0,
      prioAt: null, createdAt: created, planOn: null, completedAt: done ? created + 3 * 3600000 : null,
      archivedAt: null, deferredOn: null, carriedOn: null, remindAt: null, remindedAt: null, anchor: '',
    });
  }
  return {
    lists, listOrder: keys, useTick: 5, defaultList: 'work', mainList: 'work', welcomeDone: true,
    view: 'review', range: 'quarter', rangeAnchor: qStart, reportCat: 'all', revStatus: 'all', revPrio: 'all',
    reports: [], win: { id: 'w1', listKey: 'work', mode: 'expanded', dock: 'top', capsule: true, opacity: 96 },
    steps: {},
  };
}

function median(samples) {
  const s = [...samples].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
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
