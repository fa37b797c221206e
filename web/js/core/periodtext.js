// How days, times and periods read in either language. Pure; local time.

import { startOfDay, addDays, rangeStart } from './days.js';

export const MONTHS_EN = Object.freeze(['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']);
export const WEEKDAYS_EN = Object.freeze(['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']);
export const WEEKDAYS_ZH = Object.freeze(['周日', '周一', '周二', '周三', '周四', '周五', '周六']);

const two = (n) => String(n).padStart(2, '0');

// "Mar 5" / "3月5日"
export function monthDay(ts, en) {
  const d = new Date(ts);
  return en ? MONTHS_EN[d.getMonth()] + ' ' + d.getDate() : (d.getMonth() + 1) + '月' + d.getDate() + '日';
}

export function weekdayName(ts, en) {
  const day = new Date(ts).getDay();
  return en ? WEEKDAYS_EN[day] : WEEKDAYS_ZH[day];
}

// "Mar 5 · Wed" / "3月5日 · 周三"
export function dayText(ts, en) {
  return monthDay(ts, en) + ' · ' + weekdayName(ts, en);
}

// "09:05"
export function timeText(ts) {
  const d = new Date(ts);
  return two(d.getHours()) + ':' + two(d.getMinutes());
}

// "Mar 2025" / "2025年3月"
export function monthText(ts, en) {
  const d = new Date(ts);
  return en ? MONTHS_EN[d.getMonth()] + ' ' + d.getFullYear() : d.getFullYear() + '年' + (d.getMonth() + 1) + '月';
}

// 1..4
export function quarterOf(ts) {
  return Math.floor(new Date(ts).getMonth() / 3) + 1;
}

// "Q4 2025 (Oct – Dec)" / "2025 Q4（10月 – 12月）"
export function quarterText(ts, en) {
  const d = new Date(ts);
  const q = quarterOf(ts);
  const first = (q - 1) * 3;
  if (en) return 'Q' + q + ' ' + d.getFullYear() + ' (' + MONTHS_EN[first] + ' – ' + MONTHS_EN[first + 2] + ')';
  return d.getFullYear() + ' Q' + q + '（' + (first + 1) + '月 – ' + (first + 3) + '月）';
}

// The label of the period of range that holds ts.
export function periodLabel(range, ts, now, en) {
  const start = rangeStart(range, ts);
  switch (range) {
    case 'week': return monthDay(start, en) + ' – ' + monthDay(addDays(start, 6), en);
    case 'month': return monthText(start, en);
    case 'quarter': return quarterText(start, en);
    default:
      return start === startOfDay(now) ? (en ? 'Today · ' : '今天 · ') + monthDay(start, en) : dayText(start, en);
  }
}
