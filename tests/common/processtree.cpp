/*
 * Scans the numbered directories of /proc and finds the renderers of a program by climbing from
 * each candidate through its parents. A process may end between the listing and the reading; its
 * files then read as empty, and it drops out.
 */
#include "processtree.h"

#include "testfiles.h"

#include <QDir>

namespace processtree {

QString readProc(qint64 pid, const char *entry)
{
    const QString path = QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
    return QString::fromLocal8Bit(readAll(path));
}

namespace {

qint64 parentOf(qint64 pid)
{
    // "pid (name) state ppid ...": the name may hold spaces, so read after ')'.
    const QString stat = readProc(pid, "stat");
    // From "12 (my app) S 7 ..." the part after ") " is "S 7 ...", so field 1 is the parent, 7. An
    // empty text has one field and gives 0, which ends the climb.
    const QStringList fields = stat.mid(stat.lastIndexOf(u')') + 2).split(u' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

bool descendsFrom(qint64 pid, qint64 ancestor)
{
    // Looks at up to eight ancestors; the process itself does not count as its own descendant.
    for (int depth = 0; pid > 1 && depth < 8; ++depth) {
        pid = parentOf(pid);
        if (pid == ancestor)
            return true;
    }
    return false;
}

} // namespace

QList<qint64> processes(const std::function<bool(qint64, const QString &)> &match)
{
    QList<qint64> out;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        // The kernel separates the arguments with NUL characters.
        const QString cmdline = readProc(pid, "cmdline").replace(QChar(0), QChar(' '));
        if (!cmdline.isEmpty() && match(pid, cmdline))
            out << pid;
    }
    return out;
}

QList<qint64> renderersOf(qint64 owner)
{
    return processes([owner](qint64 pid, const QString &cmdline) {
        return cmdline.contains(QLatin1String("--type=renderer")) && descendsFrom(pid, owner);
    });
}

} // namespace processtree
