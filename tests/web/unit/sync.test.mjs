import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as sync from '../../../web/js/core/sync.js';

function recorder({ throws = false } = {}) {
  const sent = [];
  return { sent, saveState(text) { if (throws) throw new Error('gone'); sent.push(text); } };
}

test('persist sends a changed document once and skips an identical one', () => {
  const book = sync.createSyncBook();
  const bridge = recorder();
  const state = { lists: { work: {} }, view: 'review' };
  assert.equal(sync.persist(book, state, bridge), 'sent');
  assert.equal(sync.persist(book, state, bridge), 'unchanged');
  state.view = 'lists';
  assert.equal(sync.persist(book, state, bridge), 'sent');
  assert.deepEqual(bridge.sent.map((t) => JSON.parse(t).view), ['review', 'lists']);
});

test('persist skips while applying, while not hydrated, without a bridge, and for unserialisable state', () => {
  const state = { a: 1 };
  const cases = [
    [{ applyingRemote: true }, recorder(), 'remote'],
    [{ stateHydrated: false }, recorder(), 'unhydrated'],
    [{}, null, 'no-bridge'],
    [{}, {}, 'no-bridge'],
  ];
  for (const [flags, bridge, want] of cases) {
    const book = Object.assign(sync.createSyncBook(), flags);
    assert.equal(sync.persist(book, state, bridge), want);
    assert.equal(book.lastSentJson, null);
  }
  const cyclic = {};
  cyclic.self = cyclic;
  assert.equal(sync.persist(sync.createSyncBook(), cyclic, recorder()), 'unserialisable');
});

test('a failing save clears the last text so that the next redraw retries', () => {
  const book = sync.createSyncBook();
  const state = { a: 1 };
  assert.equal(sync.persist(book, state, recorder({ throws: true })), 'failed');
  assert.equal(book.lastSentJson, null);
  const bridge = recorder();
  assert.equal(sync.persist(book, state, bridge), 'sent');
  assert.equal(bridge.sent.length, 1);
});

test('what was received counts as sent: no echo', () => {
  const book = sync.createSyncBook();
  const bridge = recorder();
  const state = { lists: { work: {} } };
  sync.applyingRemote(book, () => {
    assert.equal(sync.persist(book, state, bridge), 'remote');
  });
  assert.equal(book.applyingRemote, false);
  sync.markSent(book, state);
  assert.equal(sync.persist(book, state, bridge), 'unchanged');
  assert.equal(bridge.sent.length, 0);
});

test('the echo guard is cleared when applying throws', () => {
  const book = sync.createSyncBook();
  assert.throws(() => sync.applyingRemote(book, () => { throw new Error('bad'); }));
  assert.equal(book.applyingRemote, false);
});

test('hydration in both orders of channel connection and native state', () => {
  // channel first, then the state: saving waits for the state
  const a = sync.createSyncBook();
  sync.channelConnected(a);
  assert.equal(a.stateHydrated, false);
  sync.stateLoaded(a);
  assert.equal(a.stateHydrated, true);

  // state first, then the channel: the page stays able to save
  const b = sync.createSyncBook();
  sync.awaitNativeState(b);
  sync.stateLoaded(b);
  sync.channelConnected(b);
  assert.equal(b.stateHydrated, true);
  assert.equal(sync.persist(b, { x: 1 }, recorder()), 'sent');
});
