/*
 * Runs the helper window as a separate process and works it with xdotool, so that clicks and focus
 * go through the X server. startFocused() keeps the geometry that click() aims at, so it has to
 * come first, and window() stays 0 until the focus is confirmed.
 */
#include "otherapplication.h"

#include "testdisplay.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

QByteArray run(const QString &program, const QStringList &args)
{
    // A tool that gives no output yields an empty array, which focusedWindow() turns into 0.
    return toolOutput(program, args).value_or(QByteArray()).trimmed();
}

} // namespace

quint64 focusedWindow()
{
    return run(QStringLiteral("xdotool"), {"getwindowfocus"}).toULongLong();
}

OtherApplication::~OtherApplication()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool OtherApplication::installed()
{
    return hasTool("xdotool");
}

bool OtherApplication::startFocused(const QRect &geometry)
{
    m_geometry = geometry;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(OTHERWINDOW_PATH),
                    {QString::number(geometry.x()), QString::number(geometry.y()),
                     QString::number(geometry.width()), QString::number(geometry.height())});
    if (!m_process.waitForStarted())
        return false;
    // Clicked until the window manager has mapped it and given it the focus.
    const QByteArray pid = QByteArray::number(m_process.processId());
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (click()) {
            const quint64 focused = focusedWindow();
            // The focus counts only when the focused window belongs to the process started here; a
            // click may have landed on something else at that place.
            if (focused != 0
                && run(QStringLiteral("xdotool"), {"getwindowpid", QString::number(focused)}) == pid) {
                m_window = focused;
                return true;
            }
        }
        QThread::msleep(100);
    }
    return false;
}

bool OtherApplication::click()
{
    // A window at 100,100 of size 200x100 is clicked at 199,149, as QRect's last pixel is 299,199
    // and halves round down.
    const QPoint centre = m_geometry.center();
    return QProcess::execute(QStringLiteral("xdotool"),
                             {"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                              "click", "1"})
        == 0;
}
