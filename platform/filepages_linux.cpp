/*
 * Finds this process's mappings of matching files in /proc/self/smaps and tells the kernel to drop
 * their pages. The text is read as a stream: a header line begins a Mapping, the lines under it
 * fill in its sizes, and the next header or the end of the file decides whether it is kept. Pages
 * are dropped after the whole listing has been read and closed.
 */
#include "freedmemory.h"

#include <QByteArrayList>
#include <QFile>

#include <sys/mman.h>

namespace platform {

namespace {

struct Mapping
{
    quintptr start = 0;
    quintptr end = 0;
    bool readOnly = false;
    bool matches = false;
    qint64 residentKb = 0;
    // Stays -1 if no such line comes, and returnable() asks for exactly 0, so such a mapping is
    // left alone.
    qint64 privateCopyKb = -1;   // unknown until its "Anonymous:" line

    // Zapping its pages loses nothing: every page is the file's and none can
    // have been written.
    bool returnable() const { return matches && readOnly && privateCopyKb == 0 && residentKb > 0; }
};

qint64 kilobytes(const QByteArray &line)
{
    return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
}

} // namespace

qint64 returnFilePages(const QString &fileNamePrefix)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = fileNamePrefix.toLocal8Bit();
    QList<Mapping> found;
    Mapping current;
    auto finish = [&] {
        if (current.returnable())
            found << current;
    };
    // Each mapping is a header "start-end perms offset dev inode path" and
    // then its "Key: value" lines.
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const int colon = line.indexOf(':');
        const int dash = line.indexOf('-');
        // A header has its dash before any colon, as in 7f00-7f10 r--p 0000 08:01; a value line
        // has its colon first or no dash.
        if (dash > 0 && (colon < 0 || dash < colon)) {
            finish();
            const QByteArrayList fields = line.simplified().split(' ');
            const QByteArrayList range = fields.value(0).split('-');
            const QByteArray perms = fields.value(1);
            const QByteArray path = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray();
            current = Mapping();
            current.start = range.value(0).toULongLong(nullptr, 16);
            current.end = range.value(1).toULongLong(nullptr, 16);
            // In r--p the second character is the write permission and the fourth tells private
            // from shared.
            current.readOnly = perms.size() == 4 && perms[1] == '-' && perms[3] == 'p';
            current.matches = path.startsWith('/')
                && path.mid(path.lastIndexOf('/') + 1).startsWith(prefix);
        } else if (line.startsWith("Rss:")) {
            current.residentKb = kilobytes(line);
        } else if (line.startsWith("Anonymous:")) {
            current.privateCopyKb = kilobytes(line);
        }
    }
    finish();
    smaps.close();

    qint64 returned = 0;
    for (const Mapping &m : found) {
        if (::madvise(reinterpret_cast<void *>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            returned += m.residentKb * 1024;
    }
    return returned;
}

} // namespace platform
