#pragma once

#include "firstframereveal.h"

#include <QList>
#include <QObject>
#include <QQmlContext>
#include <QUrl>

#include <functional>
#include <memory>

class MainWindowView;

// The main window: made on first need with the page host scene, placed by
// the main-window rule in the work area under the pointer, kept hidden until
// shown, then revealed after its first frame; closed, minimised, dragged and
// kept inside the screens as the pages and the display ask.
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

signals:
    void closeToQuit();
    void screenChanged();

private:
    void onRevealed();

    std::unique_ptr<MainWindowView> m_window;
    FirstFrameReveal m_reveal;
};
