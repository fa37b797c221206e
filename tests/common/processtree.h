#pragma once

#include <QList>
#include <QString>

#include <functional>

// Processes read from /proc: found by their command line, and the web engine's
// render processes working for a program.
namespace processtree {

// The text of /proc/<pid>/<entry>; empty when the process is gone.
QString readProc(qint64 pid, const char *entry);

// The processes whose command line (arguments joined by spaces) matches.
QList<qint64> processes(const std::function<bool(qint64 pid, const QString &cmdline)> &match);
// The web engine render processes below owner (through its zygote).
QList<qint64> renderersOf(qint64 owner);

} // namespace processtree
