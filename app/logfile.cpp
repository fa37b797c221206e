#include "app/logfile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace logfile {
namespace {

// The one log file of the process and the lock that serialises every line.
struct Log
{
    QMutex mutex;
    QFile *file = nullptr;
};

// Created on first use and never destroyed: messages may still arrive while
// static objects are torn down at exit, and the system closes the descriptor.
Log &theLog()
{
    static Log *const log = new Log;
    return *log;
}

void writeMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    Log &log = theLog();
    QMutexLocker lock(&log.mutex);
    if (!log.file)
        return;
    // Unbuffered on an O_APPEND descriptor: one write() per line, so the line is
    // on its way to disk at once and stays whole even when another process
    // appends to the same file. A failed write is dropped.
    log.file->write(formatLine(type, message, QDateTime::currentDateTime()));
}

} // namespace

bool install(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;

    auto file = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("todo.log")));
    if (!file->open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return false;

    Log &log = theLog();
    QFile *previous = nullptr;
    {
        QMutexLocker lock(&log.mutex);
        previous = log.file;
        log.file = file.release();
    }
    delete previous;
    qInstallMessageHandler(writeMessage);
    return true;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtWarningMsg:
        return "WARN";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtFatalMsg:
        return "FATAL";
    case QtInfoMsg:
        break;
    }
    return "INFO";
}

QByteArray formatLine(QtMsgType type, const QString &message, const QDateTime &localTime)
{
    // One message is one line: breaks inside it (the web engine's start-up
    // report, a page's multi-line console text) are written as escapes.
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    // One multi-argument arg(): a "%1" inside the message stays as it is.
    return QStringLiteral("[%1] [%2] %3\n")
        .arg(localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
             QLatin1String(levelName(type)), text)
        .toUtf8();
}

bool installed()
{
    Log &log = theLog();
    QMutexLocker lock(&log.mutex);
    return log.file != nullptr;
}

} // namespace logfile
