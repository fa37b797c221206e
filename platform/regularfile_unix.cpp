/*
 * Reads a small regular file whole, testing type and size on the path and the type again on the
 * open descriptor. Once the open succeeds, each exit goes through one closure that closes the
 * descriptor. The read loop fills a buffer of at most maxBytes + 1 bytes, so one surplus byte is
 * enough to prove a file too large.
 */
#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

ReadResult failed(int code)
{
    ReadResult result;
    result.status = ReadStatus::Failed;
    result.error = qt_error_string(code);
    return result;
}

ReadResult refused(ReadStatus status)
{
    ReadResult result;
    result.status = status;
    return result;
}

} // namespace

ReadResult readRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0) {
        // Kept because the lstat() below can overwrite errno.
        const int code = errno;
        struct stat link;
        if (code == ENOENT && ::lstat(name.constData(), &link) == 0)
            return refused(ReadStatus::NotRegularFile);   // a link to nothing
        return code == ENOENT ? refused(ReadStatus::Missing) : failed(code);
    }
    if (!S_ISREG(info.st_mode))
        return refused(ReadStatus::NotRegularFile);
    if (info.st_size > maxBytes)
        return refused(ReadStatus::TooLarge);

    // Non-blocking: should a FIFO be swapped in after the check, the open
    // does not wait for a writer; the check on the open file then refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    const auto finish = [fd](ReadResult result) {
        ::close(fd);
        return result;
    };
    // failed() takes errno before finish() runs, so close() cannot replace the reported code.
    if (::fstat(fd, &info) != 0)
        return finish(failed(errno));
    if (!S_ISREG(info.st_mode))
        return finish(refused(ReadStatus::NotRegularFile));

    ReadResult result;
    result.status = ReadStatus::Ok;
    QByteArray &bytes = result.bytes;
    // The spare byte leaves room for the last read to report end of file; a 10-byte file gets 11
    // bytes.
    bytes.resize(qMin<qint64>(qMax<qint64>(info.st_size, 0), maxBytes) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                return finish(refused(ReadStatus::TooLarge));
            // Reached when the file yields more than st_size said. With a reported size of 0 and
            // maxBytes 10000, the buffer goes 1, 4098, 10001.
            bytes.resize(qMin<qint64>(total * 2 + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return finish(failed(errno));
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return finish(refused(ReadStatus::TooLarge));
    bytes.truncate(total);
    return finish(std::move(result));
}

} // namespace platform
