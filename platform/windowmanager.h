#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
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
// The window manager keeps the window on every workspace.
bool isOnAllDesktops(QWindow *window);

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

// Gives pointer input back to the whole window, whatever size it takes later.
// Clearing Qt::WindowTransparentForInput leaves input limited to the size the
// window had at that moment; call this right after.
bool resetInputShape(QWindow *window);

// A compositing manager runs on the display (the _NET_WM_CM_S<screen>
// selection has an owner): see-through window pixels show what lies below.
// True off X11, where there is nothing to fall back from.
bool compositingManagerRunning();

// Follows the compositing manager starting and stopping on the display.
class CompositorWatch : public QObject, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit CompositorWatch(QObject *parent = nullptr);
    ~CompositorWatch() override;

    bool isRunning() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    bool m_running = true;
    quint32 m_selection = 0;      // the _NET_WM_CM_S<screen> atom; 0 off X11
    quint8 m_notifyEvent = 0;     // the selection-notify event code of XFIXES
};

// The window manager's state names of a window ("_NET_WM_STATE_ABOVE", ...),
// and its workspace (0xFFFFFFFF = all), for diagnostics and tests.
QStringList stateNames(quintptr windowId);
quint32 desktopOf(quintptr windowId);

} // namespace platform::wm
