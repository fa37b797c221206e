#pragma once

#include "core/surface.h"

#include <QString>

namespace authcore { class AuthCore; }

// What a page may ask of the controller through its bridge, with surface
// names already turned into surfaces.
class PageRequests
{
public:
    virtual ~PageRequests();

    virtual void setDockMode(const QString &mode) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual void setOverlayOpacity(double percent) = 0;
    virtual void showWindow(Surface surface) = 0;
    virtual void closeWindow(Surface surface) = 0;
    virtual void minimizeWindow(Surface surface) = 0;
    virtual void beginWindowDrag(Surface surface) = 0;
    virtual void requestOverlayMode(Surface surface, const QString &form) = 0;
    virtual void openAuth() = 0;
    virtual void quit() = 0;
    // A whole document saved by the surface's page (JSON text).
    virtual void acceptFromPage(Surface surface, const QString &json) = 0;
    virtual void surfaceLoaded(Surface surface) = 0;
    // The window preferences a page reports every 400 ms.
    virtual void onPageSnapshot(Surface surface, const QString &json) = 0;
    // The account core the sign-in requests go to; none while there is none.
    virtual authcore::AuthCore *accountCore() const = 0;
};
