#include "app/logfile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <memory>

#include <sys/file.h>
#include <sys/stat.h>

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

// Unbuffered on an O_APPEND descriptor: one write() per line, so the line is
// on its way to disk at once and stays whole even when another process
// appends to the same file.
std::unique_ptr<QFile> openForAppending(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return nullptr;
    return file;
}

// Whether the log's name no longer leads to the file we write (another
// process rotated it, or it was removed).
bool movedAway(const QFile &file, const struct stat &own)
{
    struct stat named;
    if (::stat(QFile::encodeName(file.fileName()).constData(), &named) != 0)
        return true;
    return named.st_ino != own.st_ino || named.st_dev != own.st_dev;
}

// Follows the log's name to the file there now; keeps the old one when the
// new one cannot be opened.
void reopen(Log &log)
{
    if (std::unique_ptr<QFile> file = openForAppending(log.file->fileName())) {
        delete log.file;
        log.file = file.release();
    }
}

// The size of the log file under its name, following a rotation made elsewhere.
qint64 currentSize(Log &log)
{
    struct stat own;
    if (::fstat(log.file->handle(), &own) == 0 && !movedAway(*log.file, own))
        return own.st_size;
    reopen(log);
    return ::fstat(log.file->handle(), &own) == 0 ? own.st_size : 0;
}

// Renames the full file to todo.log.1 and begins a new one. Of the processes
// that find the same file full, the first to lock it renames it; the others
// then find it moved away and follow to the new file. A line another process
// writes meanwhile lands in todo.log.1, whole. When the rename fails the file
// keeps growing and the next line tries again.
void rotate(Log &log)
{
    const int fd = log.file->handle();
    if (::flock(fd, LOCK_EX) == 0) {
        struct stat own;
        if (::fstat(fd, &own) == 0 && !movedAway(*log.file, own)) {
            const QByteArray path = QFile::encodeName(log.file->fileName());
            std::rename(path.constData(), (path + ".1").constData());
        }
        ::flock(fd, LOCK_UN);
    }
    reopen(log);
}

void writeMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    Log &log = theLog();
    QMutexLocker lock(&log.mutex);
    if (!log.file)
        return;
    const QByteArray line = formatLine(type, message, QDateTime::currentDateTime());
    const qint64 size = currentSize(log);
    if (size > 0 && size + line.size() > kRotateBytes)
        rotate(log);
    log.file->write(line);   // a failed write is dropped
}

} // namespace

bool install(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;

    std::unique_ptr<QFile> file = openForAppending(QDir(folder).filePath(QStringLiteral("todo.log")));
    if (!file)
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
    QString escaped = message;
    escaped.replace(QLatin1String("\r\n"), QLatin1String("\\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    QByteArray text = escaped.toUtf8();
    if (text.size() > kMaxMessageBytes) {
        // Never inside a character: back off over UTF-8 continuation bytes.
        qsizetype keep = kMaxMessageBytes;
        while (keep > 0 && (uchar(text.at(keep)) & 0xC0) == 0x80)
            --keep;
        const qsizetype cut = text.size() - keep;
        text.truncate(keep);
        text += "\xe2\x80\xa6 [cut " + QByteArray::number(cut) + " bytes]";   // "…"
    }
    QByteArray line;
    line.reserve(text.size() + 40);
    line += '[';
    line += localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    line += "] [";
    line += levelName(type);
    line += "] ";
    line += text;
    line += '\n';
    return line;
}

bool installed()
{
    Log &log = theLog();
    QMutexLocker lock(&log.mutex);
    return log.file != nullptr;
}

} // namespace logfile
