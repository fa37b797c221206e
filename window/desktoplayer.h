#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>

class QWindow;

namespace desktopzorder {

// Docks a top-level window on the desktop layer: below every window, on all
// workspaces, out of the taskbar and pager, kept there and visible by a 2 s
// watchdog (the window manager's root is the host). Talks to its window only
// through hooks.
class DesktopLayer : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<QWindow *()> window;     // the window to dock
        std::function<QRect()> geometry;       // its logical geometry
        std::function<qreal()> devicePixelRatio;
        std::function<void()> update;          // schedule a repaint
        std::function<bool()> isVisible;       // the window is meant to be visible
        std::function<void()> restyle;         // re-apply opacity and passive style
    };

    explicit DesktopLayer(Hooks hooks, QObject *parent = nullptr);
    ~DesktopLayer() override;

    // False (and mountedChanged(false)) when no window manager can keep the
    // window on the desktop layer; the window then stays a normal window.
    bool mount();
    void unmount();
    bool isMounted() const { return m_mounted; }
    // Shows the mounted window again, without focus, when the window manager
    // hid it (for instance while it shows the desktop); false when not mounted.
    bool ensureShown();

    // While mounted the layer moves and sizes the window itself (true); false
    // when not mounted, and the caller uses Qt's own calls.
    bool moveTo(const QPoint &topLeft);
    bool setGeometry(const QRect &rect);
    bool resize(const QSize &size);
    QRect mountedRect() const;

    static constexpr int kWatchdogMs = 2000;
    // How long a re-shown window refuses focus, so that the window manager's
    // answer to the re-show does not activate it.
    static constexpr int kFocusGuardMs = 1000;

signals:
    void mountedChanged(bool mounted);
    void hostChanged(quintptr host);
    void hostLost();

private:
    QWindow *window() const;
    bool windowAlive(QWindow *window) const;
    QRect currentGeometry() const;
    bool applyDesktopStates(QWindow *window);
    void clearDesktopStates(QWindow *window);
    void dropMount();
    void holdFocus(QWindow *window);
    void releaseFocus();
    void watchdogTick();

    Hooks m_hooks;
    bool m_mounted = false;
    quintptr m_host = 0;
    quintptr m_windowManager = 0;   // which window manager the states were given to
    QTimer *m_watchdog = nullptr;
    QTimer *m_focusGuard = nullptr;
    bool m_focusHeld = false;
};

} // namespace desktopzorder
