// Finding and calling the native side. The host is the page's window, passed
// in so that tests can hand any object.

export function createBridgeLink(host) {
  let channelBridge = null;

  function nativeBridge() {
    const direct = host.brisklet;
    if (direct && typeof direct === 'object') return direct;
    return channelBridge || null;
  }

  function hasNative() {
    return nativeBridge() !== null;
  }

  // The web channel matches overloads by argument count, and a slot without
  // parameters called with one is dropped natively: pass an argument only
  // when there is one.
  function callNative(method, arg) {
    const b = nativeBridge();
    if (!b || typeof b[method] !== 'function') return false;
    try {
      if (arg === undefined) b[method]();
      else b[method](arg);
      return true;
    } catch {
      return false;
    }
  }

  // Opens the channel when the client script and transport were injected;
  // onConnected runs once the "brisklet" object is known.
  function setupWebChannel(onConnected) {
    try {
      if (host.brisklet) return false;
      const Channel = host.QWebChannel;
      const transport = host.qt && host.qt.webChannelTransport;
      if (typeof Channel !== 'function' || !transport) return false;
      new Channel(transport, (channel) => {
        try {
          const obj = channel && channel.objects && channel.objects.brisklet;
          if (!obj) return;
          channelBridge = obj;
          onConnected(obj);
        } catch {
          // a failing handler must not break the channel client
        }
      });
      return true;
    } catch {
      return false;
    }
  }

  return { nativeBridge, hasNative, callNative, setupWebChannel };
}
