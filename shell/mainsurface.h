#pragma once

#include "firstframereveal.h"

#include <QList>
#include <QObject>
#include <QQmlContext>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class MainWindowView;

// The main window: made on first need with the page host scene, placed by
// the main-window rule in the work area under the pointer, kept hidden until
// shown, then revealed after its first frame; closed, minimised, dragged and
// kept inside the screens as the pages and the display ask. Left hidden long
// enough, it lets its page go (the window and its web view are destroyed, and
// with them the page's render process) and, moments later, hands back what
// the page held (the freed heap, the pages of the engine's code); the next
// create() brings it back.
class MainSurface : public QObject
{
    Q_OBJECT
public:
    // stopped: the program is shutting down.
    explicit MainSurface(std::function<bool()> stopped, QObject *parent = nullptr);
    ~MainSurface() override;

    MainWindowView *window() const { return m_window.get(); }
    const FirstFrameReveal &reveal() const { return m_reveal; }
    // The page reported itself complete.
    void setReady() { m_reveal.setReady(); }
    // The page's render process ended: nothing reaches the page until the
    // reloaded one reports ready.
    void pageEnded() { m_reveal.unsetReady(); }

    // Makes the window (hidden, at opacity 0) with the scene (an empty address:
    // the page host) and these context properties.
    void create(const QUrl &scene, const QList<QQmlContext::PropertyPair> &context, bool compositing,
                bool closeHidesToTray);

    // Shows the window, through its reveal until its first frame is shown.
    void show();
    // Out of the taskbar's minimised state, raised and asked to be active.
    void bringToFront();
    void close();   // hides to the tray or quits
    void minimize();
    void beginDrag();
    // Shrinks and moves the window into the work area of its screen when it no longer fits.
    void clampToScreens();
    // Closing hides the window while the tray icon can bring it back.
    void setCloseHidesToTray(bool hides);
    void setCompositing(bool composited);
    // Once the window has been hidden for afterMs, its page is let go, unless
    // holdsUnsent() says the page would lose something: then it asks again
    // after as long. Showing the window stops the count.
    void letHiddenPageGo(int afterMs, std::function<bool()> holdsUnsent);

signals:
    void closeToQuit();
    // The window came into view, or went out of it (hidden or minimised).
    void shownChanged(bool shown);
    void screenChanged();

private:
    void onRevealed();
    void countHiddenTime();
    void onHiddenLongEnough();
    void returnMemory();

    const std::function<bool()> m_stopped;
    std::unique_ptr<MainWindowView> m_window;
    FirstFrameReveal m_reveal;
    QTimer m_discardTimer;
    QTimer m_freedMemoryTimer;   // hands back what the let-go page freed
    std::function<bool()> m_holdsUnsent;
    bool m_letGo = false;   // the page was let go and has not been brought back
};
