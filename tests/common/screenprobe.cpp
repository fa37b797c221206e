/*
 * Asks a live X display what it really shows and where it delivers clicks, through xdotool and
 * one-pixel screen grabs. Each query first calls QGuiApplication::sync(), so that requests still
 * queued in this process reach the server before anything looks. Backdrop uses the pixel check to
 * know that it is drawn; PressRecorder filters a window's events to tell whether a real click
 * landed there.
 */
#include "screenprobe.h"

#include "testdisplay.h"

#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cstdlib>

Backdrop::Backdrop(const QRect &geometry, const QColor &colour)
    : m_colour(colour)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(geometry);
}

bool Backdrop::showAndWait()
{
    show();
    // Exposure does not prove that the paint has reached the screen, so the centre pixel is polled
    // as well.
    return QTest::qWaitForWindowExposed(this)
        && QTest::qWaitFor([this] { return similarColour(screenPixel(geometry().center()), m_colour); });
}

void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(QPoint(), size()), m_colour);
}

std::optional<QByteArray> runClient(const QString &program, const QStringList &args)
{
    QGuiApplication::sync();
    return toolOutput(program, args);
}

QRect serverGeometry(WId id)
{
    const auto out = runClient(QStringLiteral("xdotool"),
                               {"getwindowgeometry", "--shell", QString::number(id)});
    if (!out)
        return {};
    QHash<QString, int> v;
    for (const QByteArray &line : out->split('\n')) {
        const int eq = line.indexOf('=');
        // "X=300" is stored as X and 300; the empty piece after the last newline has no '=' and is
        // skipped.
        if (eq > 0)
            v.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    return QRect(v.value("X"), v.value("Y"), v.value("WIDTH"), v.value("HEIGHT"));
}

QColor screenPixel(const QPoint &point)
{
    QGuiApplication::sync();
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, point.x(), point.y(), 1, 1)
                            .toImage();
    return shot.isNull() ? QColor() : QColor(shot.pixel(0, 0));
}

bool similarColour(const QColor &a, const QColor &b, int tolerance)
{
    // An invalid QColor has zero channels and would pass for black, so validity comes first. With
    // tolerance 24, 100 matches 124 but not 125.
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
        && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

PressRecorder::PressRecorder(QWindow *window)
    : m_window(window)
{
    window->installEventFilter(this);
}

PressRecorder::~PressRecorder()
{
    // The QPointer is null once the window has been destroyed, so either may go first.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool PressRecorder::clickReaches(const QPoint &point)
{
    // A press kept from an earlier click at the same point would count as this one.
    m_presses.clear();
    // The display has the window's latest shape and place.
    if (!runClient(QStringLiteral("xdotool"),
                   {"mousemove", QString::number(point.x()), QString::number(point.y()),
                    "click", "1"}))
        return false;
    // The press arrives through the event loop, which qWaitFor keeps running.
    return QTest::qWaitFor([&] { return m_presses.contains(point); }, 3000);
}

bool PressRecorder::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_presses << static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}
