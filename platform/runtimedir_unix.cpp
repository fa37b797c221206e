#include "platform/runtimedir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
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

// A real directory (not a symlink), owned by us, closed to group and others.
bool isPrivateDir(const QByteArray &path, bool followLinks)
{
    struct stat st {};
    const int rc = followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Creates <path> as 0700 unless it exists, then accepts it only when it passes
// the check: a name someone else planted (or left open) is refused, not repaired.
QString makePrivateDir(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (!leavesRoomForSocket(native))
        return {};
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return isPrivateDir(native, false) ? QFile::decodeName(native) : QString();
}

QString fromXdgRuntimeDir()
{
    const QByteArray value = qgetenv("XDG_RUNTIME_DIR");
    if (value.isEmpty() || !QDir::isAbsolutePath(QFile::decodeName(value)))
        return {};
    const QByteArray native = QFile::encodeName(QDir::cleanPath(QFile::decodeName(value)));
    // The session's own folder: set by the login manager, so links in it are trusted.
    if (!leavesRoomForSocket(native) || !isPrivateDir(native, true))
        return {};
    return QFile::decodeName(native);
}

QString fromTempDir()
{
    // Qt reports an empty path when TMPDIR names no existing folder.
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return {};
    return makePrivateDir(temp + QStringLiteral("/todo-runtime-") + QString::number(::geteuid()));
}

QString fromCacheDir()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    return makePrivateDir(cache + QStringLiteral("/todo-runtime"));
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
