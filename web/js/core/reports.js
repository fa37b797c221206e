// The report archive of the document: making a report from the review's
// period and filters, its id, keeping, removing and putting back records, and
// what a record reads as (its blocks, its plain text, its name). Pure.

import { dateKey } from './days.js';
import { periodLabel } from './periodtext.js';
import { reviewFilters } from './filters.js';
import { reportSpec, reportSets } from './reportsets.js';
import { BLOCK_KINDS, reportBlocks, plainText, typeLabel } from './reportbody.js';
import { legacyBlocks } from './reportlegacy.js';

// Filters left at "all" stay out of the id, so older ids keep their form.
export function reportId(type, start, { cat, status, prio }) {
  let id = type + ':' + dateKey(start) + ':' + cat;
  if (status !== 'all') id += '|status=' + status;
  if (prio !== 'all') id += '|prio=' + prio;
  return id;
}

// The record for the review's current period and filters, or null when it
// would hold nothing (no task done and none open).
export function createReport(state, now, { en, brand }) {
  const spec = reportSpec(state, now);
  const filters = reviewFilters(state);
  const sets = reportSets(state, spec, filters, now);
  if (sets.done.length === 0 && sets.open.length === 0) return null;
  const doc = reportBlocks({ state, spec, filters, sets, now, en, brand });
  return {
    id: reportId(spec.type, spec.start, filters),
    type: spec.type,
    start: spec.start,
    cat: filters.cat,
    catName: filters.cat === 'all' ? (en ? 'All lists' : '全部') : state.lists[filters.cat].name,
    status: filters.status,
    prio: filters.prio,
    text: plainText(doc),
    doc,
    done: sets.done.length,
    left: sets.open.length,
    createdAt: now,
  };
}

// The archive, newest first; a document without one has none.
export function archiveOf(state) {
  return Array.isArray(state.reports) ? state.reports : [];
}

const stamp = (r) => (r && typeof r.createdAt === 'number' && Number.isFinite(r.createdAt) ? r.createdAt : 0);

// A new record replaces the one with its id and goes first; the archive is
// then newest first.
export function keepReport(state, record) {
  const kept = archiveOf(state).filter((r) => !r || r.id !== record.id);
  kept.unshift(record);
  kept.sort((a, b) => stamp(b) - stamp(a));
  state.reports = kept;
}

export function findReport(state, id) {
  return archiveOf(state).find((r) => r && r.id === id) || null;
}

// Removes the record; { report, index } for putting it back, or null.
export function removeReport(state, id) {
  const reports = archiveOf(state);
  const index = reports.findIndex((r) => r && r.id === id);
  if (index < 0) return null;
  const [report] = reports.splice(index, 1);
  if (state.reportView === id) state.reportView = null;
  return { report, index };
}

// Puts a removed record back at its old place or the end. A record made
// again with the same id since is the newer one and stays; false then.
export function putBackReport(state, { report, index }) {
  if (!Array.isArray(state.reports)) state.reports = [];
  const reports = state.reports;
  if (reports.some((r) => r && r.id === report.id)) return false;
  reports.splice(Math.min(index, reports.length), 0, report);
  return true;
}

function usableBlocks(doc) {
  if (!Array.isArray(doc)) return [];
  return doc.filter((b) => b && BLOCK_KINDS.includes(b.k) && typeof b.t === 'string');
}

// The blocks a record reads as: its own, or those rebuilt from its text.
export function reportDoc(record) {
  const own = usableBlocks(record.doc);
  return own.length > 0 ? own : legacyBlocks(record.text);
}

// What "Copy text" copies: the stored text of a record with blocks, else the
// plain text of the rebuilt ones (an old text is Markdown).
export function reportCopyText(record) {
  if (usableBlocks(record.doc).length > 0 && typeof record.text === 'string' && record.text.trim()) return record.text;
  return plainText(reportDoc(record));
}

// The period start of a record; an old record without one has it in its id.
export function reportStart(record) {
  if (typeof record.start === 'number' && Number.isFinite(record.start)) return record.start;
  const m = /:(\d{4})-(\d{2})-(\d{2}):/.exec(String(record.id || ''));
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])).getTime() : null;
}

// The period label of a record, "" when it has no period.
export function reportPeriod(record, now, en) {
  const start = reportStart(record);
  return start === null ? '' : periodLabel(record.type, start, now, en);
}

// "Weekly · Nov 17 – Nov 23": how a record is named in the interface.
export function reportLabel(record, now, en) {
  const period = reportPeriod(record, now, en);
  return typeLabel(record.type, en) + (period ? ' · ' + period : '');
}
