import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createBridgeLink } from '../../../web/js/core/bridge.js';

function slotRecorder() {
  const calls = [];
  const slot = (name) => function (...args) { calls.push([name, args.length, ...args]); };
  return { calls, obj: { requestQuit: slot('requestQuit'), requestShow: slot('requestShow'), boom() { throw new Error('x'); } } };
}

test('callNative passes an argument only when there is one', () => {
  const { calls, obj } = slotRecorder();
  const link = createBridgeLink({ brisklet: obj });
  assert.equal(link.callNative('requestQuit'), true);
  assert.equal(link.callNative('requestShow', 'main'), true);
  assert.deepEqual(calls, [['requestQuit', 0], ['requestShow', 1, 'main']]);
});

test('callNative is false without a bridge, without the method, or when it throws', () => {
  assert.equal(createBridgeLink({}).callNative('requestQuit'), false);
  const { obj } = slotRecorder();
  const link = createBridgeLink({ brisklet: obj });
  assert.equal(link.callNative('nope'), false);
  assert.equal(link.callNative('boom'), false);
  assert.equal(createBridgeLink({ brisklet: 'not an object' }).hasNative(), false);
});

test('the web channel: opened only with client and transport; its "brisklet" becomes the bridge', () => {
  assert.equal(createBridgeLink({}).setupWebChannel(() => {}), false);
  assert.equal(createBridgeLink({ QWebChannel() {} }).setupWebChannel(() => {}), false);
  assert.equal(createBridgeLink({ qt: { webChannelTransport: {} } }).setupWebChannel(() => {}), false);

  let deliver;
  const host = {
    qt: { webChannelTransport: { id: 'transport' } },
    QWebChannel: function (transport, cb) { this.transport = transport; deliver = () => cb({ objects: this.objects }); },
  };
  const link = createBridgeLink(host);
  let connected = 0;
  assert.equal(link.setupWebChannel(() => connected++), true);
  assert.equal(link.hasNative(), false, 'not before the channel reports its objects');
  const { obj } = slotRecorder();
  host.QWebChannel.prototype.objects = { brisklet: obj };
  deliver();
  assert.equal(connected, 1);
  assert.equal(link.nativeBridge(), obj);
});

test('a channel without "brisklet" leaves the page without a bridge', () => {
  const host = {
    qt: { webChannelTransport: {} },
    QWebChannel: function (t, cb) { cb({ objects: { other: {} } }); },
  };
  const link = createBridgeLink(host);
  let connected = 0;
  link.setupWebChannel(() => connected++);
  assert.equal(connected, 0);
  assert.equal(link.hasNative(), false);
});

test('a bridge injected directly wins, and no channel is opened then', () => {
  const direct = { requestQuit() {} };
  let opened = false;
  const host = { brisklet: direct, qt: { webChannelTransport: {} }, QWebChannel() { opened = true; } };
  const link = createBridgeLink(host);
  assert.equal(link.setupWebChannel(() => {}), false);
  assert.equal(opened, false);
  assert.equal(link.nativeBridge(), direct);
});
