/*
 * Decides where private per-user folders go and accepts a folder only if its type, owner and mode
 * pass isPrivateDir(). userPrivateDirPath() picks a path without creating it, and makePrivateDir()
 * creates and checks it.
 */
#include "platform/privatedir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isPrivateDir(const QString &path, bool followLinks)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    const int rc = followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    // Any group or other bit refuses: 0700 passes, while 0750 leaves 0050 here.
    return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString makePrivateDir(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    // Drops a trailing slash too, with which lstat() would follow a link.
    const QString clean = QDir::cleanPath(path);
    const QByteArray native = QFile::encodeName(clean);
    // An existing folder is no failure here; the check below judges it. mkdir() makes one level,
    // so the parent must exist.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return isPrivateDir(clean, false) ? clean : QString();
}

QString sessionRuntimeDir()
{
    const QString value = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return {};
    const QString clean = QDir::cleanPath(value);
    // The session's own folder: set by the login manager, so links in it are trusted.
    return isPrivateDir(clean, true) ? clean : QString();
}

QString userPrivateDirPath(const QString &name)
{
    const QString runtime = sessionRuntimeDir();
    if (!runtime.isEmpty())
        return runtime + QLatin1Char('/') + name;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : QDir::cleanPath(cache) + QLatin1Char('/') + name;
}

} // namespace platform
