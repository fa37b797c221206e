#pragma once

#include <QQuickView>

// The main surface's frameless window: it shows the page host scene, whose page
// draws its own title area and asks the controller to drag, minimise or close.
// Closing hides it into the tray while there is a tray icon to bring it back,
// and quits otherwise. The window system here needs no style fix-up on the
// first show: a frameless window keeps its minimise action, and the corners
// are drawn by the page host.
class MainWindowView : public QQuickView
{
    Q_OBJECT
public:
    explicit MainWindowView(QWindow *parent = nullptr);

    bool closeHidesToTray() const { return m_closeHidesToTray; }
    void setCloseHidesToTray(bool hides) { m_closeHidesToTray = hides; }
    // Whether a compositing manager draws the card shell's see-through margin;
    // without one the window takes the card's shape over an opaque background.
    void setCompositing(bool composited);

    static constexpr int kShadowMargin = 10;
    static constexpr int kCardRadius = 12;

signals:
    void hiddenToTray();
    void closeToQuit();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyCardShape();

    bool m_closeHidesToTray = true;
    bool m_composited = true;
};

// Lets pointer input pass through the window (while it is shown but still
// invisible) or not; a window without a native handle is left alone.
void setMainInputTransparent(QWindow *window, bool on);
