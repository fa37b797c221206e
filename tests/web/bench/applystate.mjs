// Benchmark, not a test: applyState of a 5,000-task document and a full
// redraw in Chromium, in both interface languages. Budget: 30 ms.
//   node tests/web/bench/applystate.mjs [tasks] [runs]

import { launch, TodoPage } from '../browser/page.mjs';

const TASKS = Number(process.argv[2] || 5000);
const RUNS = Number(process.argv[3] || 40);
const WARMUP = 5;

function documentWith(n) {
  const now = Date.now();
  const keys = ['work', 'l1', 'l2', 'l3', 'l4'];
  const lists = {};
  keys.forEach((key, i) => { lists[key] = { key, name: '清单' + i, color: '#FF7156', lastUsed: i + 1, tasks: [] }; });
  for (let i = 0; i < n; i++) {
    const created = now - (i % 120) * 86400000 - (i % 17) * 60000;
    const done = i % 3 !== 0;
    lists[keys[i % keys.length]].tasks.push({
      id: 't' + (i + 1), text: '任务 ' + i + ' 整理材料并回复邮件', done, prio: !done && i % 11 === 0,
      prioAt: null, createdAt: created, planOn: null, completedAt: done ? created + 3600000 : null,
      archivedAt: null, deferredOn: null, carriedOn: null, remindAt: null, remindedAt: null, anchor: '',
    });
  }
  return {
    lists, listOrder: keys, useTick: 5, defaultList: 'work', mainList: 'work', welcomeDone: true,
    view: 'review', range: 'day', reports: [], win: { id: 'w1', listKey: 'work', mode: 'expanded', dock: 'top', capsule: true, opacity: 96 },
    steps: {}, _native: { overlay: { x: 10, y: 10 } },
  };
}

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p90: at(0.9), max: s[s.length - 1] };
}

const env = await launch();
try {
  const doc = documentWith(TASKS);
  const bytes = JSON.stringify(doc).length;
  for (const lang of ['zh', 'en']) {
    const p = await TodoPage.open(env, { query: '?surface=main&shell=card', bridge: 'direct', lang });
    await p.receive('stateLoaded', JSON.stringify(doc));
    const result = await p.page.evaluate(async ({ doc: d, runs, warmup }) => {
      const texts = [];
      for (let i = 0; i < runs + warmup; i++) texts.push(JSON.stringify({ ...d, useTick: 100 + i }));
      const apply = [];
      const redraw = [];
      for (let i = 0; i < texts.length; i++) {
        const t0 = performance.now();
        window.briskletReceive.applyState(texts[i]);
        await null;                      // the English layer's observer runs here
        void document.body.offsetHeight; // style and layout of the redraw
        const t1 = performance.now();
        window.todoPage.renderAll();
        await null;
        void document.body.offsetHeight;
        const t2 = performance.now();
        if (i >= warmup) { apply.push(t1 - t0); redraw.push(t2 - t1); }
      }
      return { apply, redraw };
    }, { doc, runs: RUNS, warmup: WARMUP });
    const a = stats(result.apply);
    const r = stats(result.redraw);
    const f = (x) => x.toFixed(2).padStart(6);
    console.log(`${lang}: ${TASKS} tasks (${(bytes / 1024).toFixed(0)} KiB), ${RUNS} runs`);
    console.log(`  applyState + redraw  median ${f(a.median)} ms  p90 ${f(a.p90)} ms  max ${f(a.max)} ms`);
    console.log(`  renderAll alone      median ${f(r.median)} ms  p90 ${f(r.p90)} ms  max ${f(r.max)} ms`);
    console.log(`  budget 30 ms: ${a.p90 <= 30 ? 'within' : 'OVER'}`);
    await p.close();
  }
} finally {
  await env.close();
}
