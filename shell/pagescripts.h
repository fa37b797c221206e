#pragma once

#include <QString>

// The scripts the native side gives the page: installed into the web engine
// profile (they run in every page it loads), or run on demand through a bridge.
namespace pagescripts {

// Installed at document creation.
QString languageScript(const QString &language);    // window.__TESSARY_LANG__
QString versionScript(const QString &version);      // window.__TODO_APP_VERSION__
// Installed at document ready: marks the root element with the render mode.
QString renderModeScript(bool software);

// Run on demand.
extern const char kNativeDragMarker[];       // the overlay window is being dragged natively
extern const char kCapsuleClickFallback[];   // overlay page: a click on a small form expands it
extern const char kNativeShadowPatch[];      // overlay page: the host draws the outer shadow
extern const char kSnapshot[];               // reports the page's window preferences and unsent input

// The web engine was told to render without the GPU (the marker in any case).
bool gpuOffByEnvironment();

} // namespace pagescripts
