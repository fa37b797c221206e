// Bookkeeping of the page's side of the state exchange: the echo guard, the
// hydration flag and the last text sent or received. Pure: the bridge and the
// state are passed in.

import { serialise } from './state.js';

export function createSyncBook() {
  return {
    applyingRemote: false,
    stateHydrated: true,
    stateLoadedOnce: false,
    lastSentJson: null,
  };
}

// The channel reached the native side: wait for its state before saving,
// unless that state already arrived (the native side may answer the page's
// load before the channel has connected; clearing the flag then would leave
// the page unable to save for good).
export function channelConnected(book) {
  if (!book.stateLoadedOnce) book.stateHydrated = false;
}

// A bridge was present when the page started: wait for the native state.
export function awaitNativeState(book) {
  book.stateHydrated = false;
}

export function stateLoaded(book) {
  book.stateLoadedOnce = true;
  book.stateHydrated = true;
}

// Runs fn with the echo guard set; the guard is cleared even if fn throws.
export function applyingRemote(book, fn) {
  const before = book.applyingRemote;
  book.applyingRemote = true;
  try {
    return fn();
  } finally {
    book.applyingRemote = before;
  }
}

// What the page now holds counts as already sent.
export function markSent(book, state) {
  const text = serialise(state);
  if (text !== null) book.lastSentJson = text;
}

// Sends the whole state when it changed since the last text sent or received.
// Returns what happened, for callers and tests.
export function persist(book, state, bridge) {
  if (book.applyingRemote) return 'remote';
  if (!book.stateHydrated) return 'unhydrated';
  if (!bridge || typeof bridge.saveState !== 'function') return 'no-bridge';
  const text = serialise(state);
  if (text === null) return 'unserialisable';
  if (text === book.lastSentJson) return 'unchanged';
  book.lastSentJson = text;
  try {
    bridge.saveState(text);
  } catch {
    book.lastSentJson = null;
    return 'failed';
  }
  return 'sent';
}
