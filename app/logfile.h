#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's one log file, "todo.log", fed by Qt's message system. It stays
// bounded: long messages are cut, and a full file is renamed to "todo.log.1"
// (replacing the older one) and a new one begun.
namespace logfile {

// A message longer than this (in UTF-8, as written) keeps its first whole
// characters up to it and ends with "… [cut <n> bytes]".
constexpr qsizetype kMaxMessageBytes = 4096;
// The file is rotated before a line would take it past this size.
constexpr qint64 kRotateBytes = 4 * 1024 * 1024;

// Creates the folder, opens <folder>/todo.log for appending and installs the
// process-wide message handler. False (and no handler) when that fails.
// Called again, it moves the log to the new folder; on failure the old one stays.
bool install(const QString &folder);

// "DEBUG", "INFO", "WARN", "CRITICAL" or "FATAL".
const char *levelName(QtMsgType type);

// One line as written, line break included: "[time] [LEVEL] message\n".
QByteArray formatLine(QtMsgType type, const QString &message, const QDateTime &localTime);

// Whether messages go to the log file (else Qt's default: standard error).
bool installed();

} // namespace logfile
