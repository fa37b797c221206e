#include "platform/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

void setError(QString *error, int code)
{
    if (error)
        *error = qt_error_string(code);
}

// Short writes and signals are normal for write(2); only a real error stops.
bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Makes the rename itself survive a crash. A filesystem that cannot sync a
// folder answers EINVAL; there is nothing more to do on it.
bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int rc = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    if (rc != 0 && code != EINVAL) {
        errno = code;
        return false;
    }
    return true;
}

// The file a replacement of path acts on: path itself, or the file a link
// there finally names (through a chain of links, relative ones too), so that
// the link stays a link. Empty, with errno set, for a link that names nothing.
QString finalFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat link;
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char *resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        return {};
    const QString target = QFile::decodeName(resolved);
    std::free(resolved);
    return target;
}

// Regular files beside file named as mkostemp names the temporary file below:
// six letters or digits in place of the X's.
int removeTemporariesBeside(const QString &file)
{
    const QFileInfo info(file);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QLatin1Char('.') + QRegularExpression::escape(info.fileName())
        + QLatin1String("\\.[A-Za-z0-9]{6}")));
    const QDir folder = info.absoluteDir();
    int removed = 0;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.absoluteFilePath(name));
        struct stat entry;
        if (::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode)
            && ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace

int removeLeftoverTemporaries(const QString &path)
{
    int removed = removeTemporariesBeside(path);
    const QString file = finalFile(path);
    if (!file.isEmpty() && file != path)
        removed += removeTemporariesBeside(file);
    return removed;
}

ReplaceResult replaceFileDurably(const QString &path, const QByteArray &data, QString *error)
{
    const QString file = finalFile(path);
    if (file.isEmpty()) {
        setError(error, errno);
        return ReplaceResult::OpenFailed;
    }
    const QFileInfo info(file);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // Same folder as the target, so the rename never crosses filesystems.
    QByteArray temp = QFile::encodeName(info.absolutePath() + QLatin1String("/.")
                                        + info.fileName() + QLatin1String(".XXXXXX"));

    int fd = ::mkostemp(temp.data(), O_CLOEXEC);   // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) {
        setError(error, errno);
        return ReplaceResult::OpenFailed;
    }

    const auto abandon = [&](int code) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        setError(error, code);
        return ReplaceResult::CommitFailed;
    };

    struct stat existing;
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return abandon(errno);
    if (!writeAll(fd, data))
        return abandon(errno);
    if (::fsync(fd) != 0)
        return abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(errno);
    if (::rename(temp.constData(), target.constData()) != 0)
        return abandon(errno);
    if (!syncFolder(folder)) {
        setError(error, errno);
        return ReplaceResult::CommitFailed;
    }
    return ReplaceResult::Ok;
}

} // namespace platform
