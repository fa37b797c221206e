import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createContract } from '../../../web/js/core/contract.js';

test('actions run by name; one nobody registered answers nothing', () => {
  const c = createContract();
  const ran = [];
  c.registerAction('a', (el, ev) => ran.push([el, ev]));
  c.registerAction('menu', () => {}, { ownPopover: true });
  c.runAction('a', 'el', 'ev');
  c.runAction('missing', 'el');
  assert.deepEqual(ran, [['el', 'ev']]);
  assert.deepEqual(['a', 'menu', 'missing'].map((n) => c.ownsPopover(n)), [false, true, false]);
});

test('dialogs open by name, say whether they are open, and claim the field that confirms them', () => {
  const c = createContract();
  const opened = [];
  assert.equal(c.dialogOpen('list'), false);
  c.openDialog('list', 1);
  const dialog = { open: (arg) => opened.push(arg), isOpen: () => opened.length > 0, confirmOn: '[data-list-name]', confirm() {} };
  c.registerDialog('list', dialog);
  c.openDialog('list', 2);
  assert.deepEqual(opened, [2]);
  assert.equal(c.dialogOpen('list'), true);
  const field = (sel) => ({ matches: (s) => s === sel });
  assert.equal(c.confirmedBy(field('[data-list-name]')), dialog);
  assert.equal(c.confirmedBy(field('input')), null);
});

test('hooks run every follower in order; a hook the frame does not have is refused', () => {
  const c = createContract();
  const ran = [];
  c.fire('chrome');
  c.hook('chrome', () => ran.push(1));
  c.hook('chrome', () => ran.push(2));
  c.fire('chrome');
  c.fire('dock');
  assert.deepEqual(ran, [1, 2]);
  assert.throws(() => c.hook('chrom', () => {}), /no hook "chrom"/);
});
