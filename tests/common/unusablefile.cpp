/*
 * Puts unusable data files in place and later checks that they are still there. The checks do not
 * open the special kinds: opening a FIFO without a writer would block, and reading /dev/zero would
 * never end.
 */
#include "unusablefile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// 4294967296 bytes; the cast comes before the shift because a 32-bit int cannot be shifted by 32.
constexpr qint64 kFarTooLarge = qint64(1) << 32;

} // namespace

QByteArray unreadableText()
{
    // Stops inside an open array, so it is not complete JSON.
    return QByteArrayLiteral("{\"lists\":{\"work\":{\"tasks\":[");
}

bool placeUnusable(Unusable kind, const QString &path)
{
    switch (kind) {
    case Unusable::Unreadable: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(unreadableText()) > 0;
    }
    case Unusable::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Unusable::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Unusable::FarTooLarge: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(kFarTooLarge);   // sparse
    }
    }
    return false;
}

bool unusableInPlace(Unusable kind, const QString &path)
{
    switch (kind) {
    case Unusable::Unreadable: {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll() == unreadableText();
    }
    case Unusable::Fifo: {
        struct stat info;
        // lstat looks at the path itself, so a link to a FIFO does not pass for one.
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }
    case Unusable::LinkToZero:
        return QFileInfo(path).symLinkTarget() == QLatin1String("/dev/zero");
    case Unusable::FarTooLarge:
        return QFileInfo(path).size() == kFarTooLarge;
    }
    return false;
}
