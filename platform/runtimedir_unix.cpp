#include "platform/runtimedir.h"

#include "platform/privatedir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

// The socket path "<folder>/<name>" and its terminating zero must fit sun_path.
bool leavesRoomForSocket(const QByteArray &folder)
{
    const qsizetype limit = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
    return folder.size() + 1 + kRuntimeNameRoom <= limit;
}

// A private folder (made 0700 unless it exists) that leaves room for sockets.
QString makeRuntimeDir(const QString &path)
{
    if (!QDir::isAbsolutePath(path)
        || !leavesRoomForSocket(QFile::encodeName(QDir::cleanPath(path))))
        return {};
    return makePrivateDir(path);
}

QString fromXdgRuntimeDir()
{
    const QString dir = sessionRuntimeDir();
    return !dir.isEmpty() && leavesRoomForSocket(QFile::encodeName(dir)) ? dir : QString();
}

QString fromTempDir()
{
    // Qt reports an empty path when TMPDIR names no existing folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return {};
    return makeRuntimeDir(temp + QStringLiteral("/todo-runtime-") + QString::number(::geteuid()));
}

QString fromCacheDir()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    return makeRuntimeDir(cache + QStringLiteral("/todo-runtime"));
}

} // namespace

QString runtimeDir()
{
    QString dir = fromXdgRuntimeDir();
    if (dir.isEmpty())
        dir = fromTempDir();
    if (dir.isEmpty())
        dir = fromCacheDir();
    return dir;
}

} // namespace platform
