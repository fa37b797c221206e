#pragma once

#include "core/surface.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QQuickWindow;

// The first-frame reveal of one window: shown at opacity 0 and passing input
// through until it has presented its first frame and its content reported
// ready, then revealed 120 ms later, so that no empty window flashes. One that
// draws but never reports is revealed 4 s after it was first shown all the same.
class FirstFrameReveal : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(bool)> passInput;  // lets pointer input through the window, or not
        std::function<bool()> stopped;        // the program is shutting down: nothing more is revealed
    };

    FirstFrameReveal(Surface surface, Hooks hooks, QObject *parent = nullptr);

    // Shows the window; until it is revealed at opacity 0 and passing input
    // through, and the first time the reveal is armed (its timeout starts).
    void show(QQuickWindow &window);
    // The window presented a frame (or its scene failed and none will follow).
    void frameSwapped();
    // The window's content reported itself complete.
    void setReady();
    // The window's content went away (its page is loading again): not ready
    // until it reports again.
    void unsetReady() { m_ready = false; }
    // The start-up fallback: revealed now, input taken again; the caller shows
    // and places the window itself, and revealed() is not emitted.
    void forceReveal();
    // The window is gone: the next one shown is revealed from the start again.
    void rewind();

    bool isArmed() const { return m_armed; }
    bool hasSwappedFrame() const { return m_frameSwapped; }
    bool isReady() const { return m_ready; }
    bool isRevealed() const { return m_revealed; }

    static constexpr int kRevealDelayMs = 120;
    static constexpr int kTimeoutMs = 4000;

signals:
    // Input is taken again; the window's owner makes it visible.
    void revealed();

private:
    void arm(QQuickWindow &window);
    void maybeReveal();
    void onTimeout();
    void reveal();
    void stopWatching();

    const Surface m_surface;
    const Hooks m_hooks;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QTimer m_revealTimer;
    QTimer m_timeoutTimer;
    bool m_armed = false;
    bool m_frameSwapped = false;
    bool m_ready = false;
    bool m_revealed = false;
};
