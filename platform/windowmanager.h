#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWindow;

// What the window manager keeps for a top-level window, where Qt has no API
// for it (EWMH states on X11). Every call is safe without a window manager or
// on another platform: it then does nothing and reports false.
namespace platform::wm {

// The window manager runs and supports the states a card docked on the
// desktop needs (below, sticky, skip taskbar and pager). Its root window is
// then the "desktop host"; 0 when there is none.
quintptr desktopHost();
// The running window manager's own check window; it changes when another
// window manager takes over the display. 0 when none runs.
quintptr windowManagerId();

// Each returns true when the request went to a running window manager (as a
// message for a managed window, as the window's own property before that).
bool setAbove(QWindow *window, bool on);            // kept above other windows
bool setBelow(QWindow *window, bool on);            // kept below other windows
bool setOnAllDesktops(QWindow *window, bool on);    // sticky, on every workspace
bool setSkipTaskbarAndPager(QWindow *window, bool on);

// The window exists, is mapped and not hidden (iconified) by the window manager.
bool isShown(QWindow *window);
// The window manager has taken the window over but keeps it off screen
// (iconified, or unmapped while it "shows the desktop").
bool isHiddenByWindowManager(QWindow *window);
// Asks the window manager to show a window it hid. This is an activation
// request: the caller keeps the window from taking the focus meanwhile.
bool reshow(QWindow *window);
// The native window of this QWindow still exists on the display (off X11:
// whether Qt holds a platform window for it).
bool nativeWindowExists(QWindow *window);

// The window manager's state names of a window ("_NET_WM_STATE_ABOVE", ...),
// and its workspace (0xFFFFFFFF = all), for diagnostics and tests.
QStringList stateNames(quintptr windowId);
quint32 desktopOf(quintptr windowId);

} // namespace platform::wm
