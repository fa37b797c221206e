#include "otherapplication.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace {

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().trimmed();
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
    return !QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool OtherApplication::startFocused(const QRect &geometry)
{
    m_geometry = geometry;
    const QString place = QStringLiteral("%1x%2+%3+%4")
                              .arg(geometry.width()).arg(geometry.height())
                              .arg(geometry.x()).arg(geometry.y());
    m_process.start(QStringLiteral("xmessage"), {"-geometry", place, "work in progress"});
    if (!m_process.waitForStarted())
        return false;
    // Clicked until the window manager has mapped it and given it the focus.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (click()) {
            const quint64 focused = focusedWindow();
            const QByteArray ours =
                run(QStringLiteral("xdotool"), {"search", "--class", "Xmessage"});
            if (focused != 0 && ours.split('\n').contains(QByteArray::number(focused))) {
                m_window = focused;
                return true;
            }
        }
        QThread::msleep(100);
    }
    return false;
}

// On its message, away from its button (which would close it).
bool OtherApplication::click()
{
    const QPoint text = m_geometry.topLeft() + QPoint(12, 12);
    return QProcess::execute(QStringLiteral("xdotool"),
                             {"mousemove", QString::number(text.x()), QString::number(text.y()),
                              "click", "1"})
        == 0;
}
