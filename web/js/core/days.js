// Local-time day and period arithmetic. Every function takes time stamps in
// milliseconds and works in the machine's time zone.

export const DAY = 86400000;

export function startOfDay(ts) {
  const d = new Date(ts);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

// Weeks start on Monday.
export function startOfWeek(ts) {
  const d = new Date(ts);
  const back = (d.getDay() + 6) % 7;
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() - back).getTime();
}

export function startOfMonth(ts) {
  const d = new Date(ts);
  return new Date(d.getFullYear(), d.getMonth(), 1).getTime();
}

export function startOfQuarter(ts) {
  const d = new Date(ts);
  return new Date(d.getFullYear(), d.getMonth() - (d.getMonth() % 3), 1).getTime();
}

export function addMonths(ts, n) {
  const d = new Date(ts);
  return new Date(d.getFullYear(), d.getMonth() + n, 1).getTime();
}

// Calendar days, not 24-hour steps, so daylight saving changes do not shift the hour.
export function addDays(ts, n) {
  const d = new Date(ts);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n,
    d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds()).getTime();
}

export function atTime(dayStart, hour, minute) {
  const d = new Date(dayStart);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), hour, minute).getTime();
}

export function rangeStart(range, ts) {
  switch (range) {
    case 'week': return startOfWeek(ts);
    case 'month': return startOfMonth(ts);
    case 'quarter': return startOfQuarter(ts);
    default: return startOfDay(ts);
  }
}

// End of the half-open period [start, end). Days and weeks step by calendar
// days, so a period over a daylight saving change still ends at midnight.
export function rangeEnd(range, start) {
  switch (range) {
    case 'week': return addDays(start, 7);
    case 'month': return addMonths(start, 1);
    case 'quarter': return addMonths(start, 3);
    default: return addDays(start, 1);
  }
}

// The start of the period dir (+1 or -1) periods away from the one starting at start.
export function shiftRange(range, start, dir) {
  switch (range) {
    case 'week': return addDays(start, 7 * dir);
    case 'month': return addMonths(start, dir);
    case 'quarter': return addMonths(start, 3 * dir);
    default: return addDays(start, dir);
  }
}

export function dateKey(ts) {
  const d = new Date(ts);
  const two = (n) => String(n).padStart(2, '0');
  return String(d.getFullYear()).padStart(4, '0') + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate());
}

// Delay of the midnight refresh: 500 ms after the next local midnight, never
// sooner than one second from now.
export function midnightRefreshDelay(now) {
  const d = new Date(now);
  const next = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
  return Math.max(1000, next - now + 500);
}
