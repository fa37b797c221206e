// The documents of the review's and the report's benchmarks: n tasks over
// five lists, created within [from, until), two in three done three hours
// later (never after until), one in nine of the open ones a priority, the
// review on the quarter that starts at from.

export function quarterDocument(n, from, until) {
  const span = Math.max(1, until - from - 4 * 3600000);
  const keys = ['work', 'l1', 'l2', 'l3', 'l4'];
  const lists = {};
  keys.forEach((key, i) => { lists[key] = { key, name: '清单' + i, color: '#FF7156', lastUsed: i + 1, tasks: [] }; });
  for (let i = 0; i < n; i++) {
    const created = from + Math.floor((i / n) * span);
    const done = i % 3 !== 0;
    const prio = !done && i % 9 === 0;
    lists[keys[i % keys.length]].tasks.push({
      id: 't' + (i + 1), text: '任务 ' + i + ' 整理材料并回复邮件', done, prio, prioAt: prio ? created : null,
      createdAt: created, planOn: null, completedAt: done ? Math.min(until - 1, created + 3 * 3600000) : null,
      archivedAt: null, deferredOn: null, carriedOn: null, remindAt: null, remindedAt: null, anchor: '',
    });
  }
  return {
    lists, listOrder: keys, useTick: 5, defaultList: 'work', mainList: 'work', welcomeDone: true,
    view: 'review', range: 'quarter', rangeAnchor: from, page: 1, reportCat: 'all', revStatus: 'all', revPrio: 'all',
    reports: [], win: { id: 'w1', listKey: 'work', mode: 'expanded', dock: 'top', capsule: true, opacity: 96 },
    steps: {},
  };
}

export function median(samples) {
  const s = [...samples].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
