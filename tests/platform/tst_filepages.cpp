// The pages of a mapped file handed back: only mappings of the named file that
// hold nothing but the file's content; whatever a mapping holds reads the same
// afterwards.

#include "platform/freedmemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const char kFileName[] = "mapped-pages.bin";
constexpr int kPages = 64;

enum class Kind {
    ReadOnly,        // as a library's code is mapped
    CopiedThenSealed, // written, then made read-only, as relocated data is
    Writable,         // may be written at any moment
};

// The resident kB of the mapping that begins at start, as /proc/self/smaps says.
qint64 residentKb(const void *start)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = QByteArray::number(quintptr(start), 16) + '-';
    bool inside = false;
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        if (line.startsWith(head))
            inside = true;
        else if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace
Q_DECLARE_METATYPE(Kind)

class TestFilePages : public QObject
{
    Q_OBJECT
private slots:
    void returnsOnlyPagesTheFileHolds_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("returned");
        QTest::newRow("read-only, named") << Kind::ReadOnly << QStringLiteral("mapped-pag") << true;
        QTest::newRow("read-only, another name") << Kind::ReadOnly << QStringLiteral("other") << false;
        QTest::newRow("copied, then read-only") << Kind::CopiedThenSealed << QStringLiteral("mapped-pag")
                                                << false;
        QTest::newRow("writable") << Kind::Writable << QStringLiteral("mapped-pag") << false;
    }

    void returnsOnlyPagesTheFileHolds()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, prefix);
        QFETCH(bool, returned);
        const qsizetype page = ::sysconf(_SC_PAGESIZE);
        const qsizetype size = kPages * page;
        QByteArray content(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            content[i] = char(i * 7 % 253);

        QTemporaryDir dir;
        QFile file(dir.filePath(QLatin1String(kFileName)));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(content), size);
        QVERIFY(file.flush());
        const int protection = kind == Kind::ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
        void *mapped = ::mmap(nullptr, size, protection, MAP_PRIVATE, file.handle(), 0);
        QVERIFY(mapped != MAP_FAILED);
        auto *bytes = static_cast<char *>(mapped);

        // Every page read in; a copied mapping holds its own first byte of each page.
        QByteArray expected = content;
        if (kind == Kind::CopiedThenSealed) {
            for (qsizetype at = 0; at < size; at += page)
                bytes[at] = expected[at] = char(~content[at]);
            QCOMPARE(::mprotect(mapped, size, PROT_READ), 0);
        }
        QCOMPARE(QByteArray(bytes, size), expected);
        QCOMPARE(residentKb(mapped), qint64(size / 1024));

        const qint64 handedBack = platform::returnFilePages(prefix);
        if (returned) {
            QCOMPARE(handedBack, qint64(size));
            QCOMPARE(residentKb(mapped), 0);
        } else {
            QCOMPARE(handedBack, 0);
            QCOMPARE(residentKb(mapped), qint64(size / 1024));
        }
        QCOMPARE(QByteArray(bytes, size), expected);   // read again from the file, or kept
        QCOMPARE(::munmap(mapped, size), 0);
    }
};

QTEST_GUILESS_MAIN(TestFilePages)
#include "tst_filepages.moc"
