// The page's own operations on one task of its copy of the document. The
// native model picks the change up through the normal sync. Pure.

// The task with this id in that list, or null.
export function findTask(state, key, id) {
  const list = state.lists && state.lists[key];
  return list ? list.tasks.find((t) => t.id === id) || null : null;
}

// Marks an open task done now; false when it is gone or already done.
export function completeTask(state, key, id, now) {
  const task = findTask(state, key, id);
  if (!task || task.done === true) return false;
  task.done = true;
  task.completedAt = now;
  task.archivedAt = null;
  task.prio = false;
  task.prioAt = null;
  return true;
}
