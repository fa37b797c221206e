import { test } from 'node:test';
import assert from 'node:assert/strict';
import { placePop, placeTip } from '../../../web/js/core/place.js';

const VIEW = { width: 800, height: 600 };
const rect = (left, top, width, height) => ({ left, top, right: left + width, bottom: top + height });

test('popover placement', () => {
  const cases = [
    ['below, left edges meet', rect(100, 50, 30, 20), { width: 200, height: 100 }, 'left', { left: 100, top: 76 }],
    ['below, right edges meet', rect(600, 50, 30, 20), { width: 200, height: 100 }, 'right', { left: 430, top: 76 }],
    ['above when it would end within 52 px of the bottom', rect(100, 460, 30, 20), { width: 200, height: 100 }, 'left', { left: 100, top: 354 }],
    ['just fits below', rect(100, 422, 30, 20), { width: 200, height: 100 }, 'left', { left: 100, top: 448 }],
    ['kept 10 px from the right', rect(700, 50, 30, 20), { width: 200, height: 100 }, 'left', { left: 590, top: 76 }],
    ['kept 10 px from the left', rect(20, 50, 30, 20), { width: 200, height: 100 }, 'right', { left: 10, top: 76 }],
    ['never above the top margin', rect(100, 40, 30, 20), { width: 200, height: 560 }, 'left', { left: 100, top: 10 }],
  ];
  for (const [name, anchor, size, align, want] of cases) assert.deepEqual(placePop(anchor, size, VIEW, align), want, name);
});

test('hover tip placement', () => {
  const size = { width: 100, height: 24 };
  assert.deepEqual(placeTip(rect(300, 200, 40, 20), size, VIEW), { left: 270, top: 170, below: false });
  assert.deepEqual(placeTip(rect(300, 10, 40, 20), size, VIEW), { left: 270, top: 36, below: true }, 'near the top edge: below');
  assert.deepEqual(placeTip(rect(0, 200, 20, 20), size, VIEW), { left: 8, top: 170, below: false });
  assert.deepEqual(placeTip(rect(790, 200, 10, 20), size, VIEW), { left: 692, top: 170, below: false });
});
