#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRasterWindow>
#include <QRect>

#include <optional>

// A plain window of one colour under a window being tested: it stands for
// whatever lies below on a desktop (the test display's own background is
// black, as a missing compositor's frame would be).
class Backdrop : public QRasterWindow
{
public:
    Backdrop(const QRect &geometry, const QColor &colour);
    bool showAndWait();   // shown and drawn on the display

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

// Another X client's output (xdotool, xprop, wmctrl, xrandr) once the display
// has every request this program has made (input shape, position, properties),
// so that it sees the windows as they now stand; nothing when it failed.
std::optional<QByteArray> runClient(const QString &program, const QStringList &args);

// Where the X server shows the window (root coordinates), once it has every
// request made so far; empty when it cannot be read (xdotool).
QRect serverGeometry(WId id);

// The colour the display shows at a point (root coordinates), once the
// display has every request made so far; invalid when it cannot be read.
QColor screenPixel(const QPoint &point);

// Each channel within a few steps of the other's.
bool similarColour(const QColor &a, const QColor &b, int tolerance = 24);

// Presses the X server delivers to a window, by place on the screen; they and
// their releases are kept from the window, so that a click acts on nothing.
class PressRecorder : public QObject
{
public:
    explicit PressRecorder(QWindow *window);
    ~PressRecorder() override;

    // A real click there (xdotool), and whether the window got it rather
    // than whatever lies below.
    bool clickReaches(const QPoint &point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    QList<QPoint> m_presses;
};
