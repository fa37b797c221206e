import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inZones, local } from '../support/zones.mjs';
import {
  startOfDay, startOfWeek, startOfMonth, startOfQuarter, addMonths, addDays, rangeStart, dateKey,
  midnightRefreshDelay,
} from '../../../web/js/core/days.js';


test('period starts', () => {
  inZones((zone) => {
    assert.equal(startOfDay(local(2025, 2, 30, 23, 59)), local(2025, 2, 30), zone);
    assert.equal(startOfWeek(local(2025, 2, 16, 12)), local(2025, 2, 10), zone + ' Sunday goes back to Monday');
    assert.equal(startOfWeek(local(2025, 2, 10, 0, 0)), local(2025, 2, 10), zone + ' Monday stays');
    assert.equal(startOfMonth(local(2025, 2, 31, 8)), local(2025, 2, 1), zone);
    assert.equal(startOfQuarter(local(2025, 10, 15)), local(2025, 9, 1), zone + ' 15 Nov is in Q4');
    assert.equal(addMonths(local(2025, 2, 1), -1), local(2025, 1, 1), zone);
    assert.equal(addMonths(local(2025, 10, 1), 3), local(2026, 1, 1), zone);
    assert.equal(rangeStart('quarter', local(2025, 4, 20)), local(2025, 3, 1), zone);
    assert.equal(rangeStart('nonsense', local(2025, 4, 20, 9)), local(2025, 4, 20), zone);
    assert.equal(dateKey(local(2025, 0, 5, 23)), '2025-01-05', zone);
  });
});

test('calendar days across a daylight saving change keep the clock time', () => {
  inZones((zone) => {
    const before = local(2025, 2, 29, 9, 0);   // the last weekend of March
    const after = addDays(before, 2);
    assert.equal(new Date(after).getHours(), 9, zone);
    assert.equal(new Date(after).getDate(), 31, zone);
    assert.equal(startOfDay(addDays(startOfDay(local(2025, 9, 26, 12)), 1)), local(2025, 9, 27), zone);
  });
});

test('the midnight refresh fires half a second after the next midnight, never within a second', () => {
  inZones((zone) => {
    const now = local(2025, 5, 1, 22, 0);
    assert.equal(now + midnightRefreshDelay(now), local(2025, 5, 2, 0, 0, 0, 500), zone);
    const late = local(2025, 5, 1, 23, 59, 59, 900);
    assert.equal(midnightRefreshDelay(late), 1000, zone);
    // the night the clocks go forward in Europe is an hour shorter
    const spring = local(2025, 2, 29, 23, 0);
    assert.equal(spring + midnightRefreshDelay(spring), local(2025, 2, 30, 0, 0, 0, 500), zone);
  });
});
