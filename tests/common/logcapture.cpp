/*
 * Routes Qt's messages into one list shared by the process, since the handler is a plain function
 * with no object to reach. The mutex guards that list because messages can come from several
 * threads.
 */
#include "logcapture.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QStringList g_lines;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    g_lines << message;
}
}

LogCapture::LogCapture()
{
    // Emptied before the handler goes in, so lines of an earlier capture don't show up in this
    // one.
    clear();
    m_previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool LogCapture::contains(const QString &fragment) const
{
    return indexOf(fragment) >= 0;
}

int LogCapture::indexOf(const QString &fragment) const
{
    const QStringList all = lines();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).contains(fragment))
            return i;
    return -1;
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}
