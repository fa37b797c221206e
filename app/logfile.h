#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's one log file, "todo.log", fed by Qt's message system.
namespace logfile {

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
