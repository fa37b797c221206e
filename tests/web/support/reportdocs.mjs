// Documents shared by the report tests, and the zones they run in.

export { inZones, local } from './zones.mjs';

let nextId = 1;

// A task: created at `created`, done at `done` when given.
export function task(text, created, done = null, extra = {}) {
  return {
    id: 't' + nextId++, text, createdAt: created, done: done !== null, completedAt: done,
    prio: false, prioAt: null, ...extra,
  };
}

// A document with the lists "work" (工作) and "l1" (学习) holding these tasks,
// and the review's period and filters.
export function reportDoc({ work = [], study = [], range = 'day', anchor, cat = 'all', status = 'all', prio = 'all' } = {}) {
  return {
    lists: {
      work: { key: 'work', name: '工作', color: '#FF7156', lastUsed: 2, tasks: work },
      l1: { key: 'l1', name: '学习', color: '#7C9BE8', lastUsed: 1, tasks: study },
    },
    listOrder: ['work', 'l1'],
    range, rangeAnchor: anchor, reportCat: cat, revStatus: status, revPrio: prio,
    reports: [], reportView: null,
  };
}
