/*
 * Checks replaceFileDurably() for the content it writes, the mode bits it leaves, the way it
 * follows symbolic links and the way it fails. Each case works in a temporary folder of its own,
 * sets up what stands at the path, makes the call, and then compares the result, the error text
 * and the bytes on disk. Folder listings are compared as well, because a temporary file left
 * beside the target would show up only there. The failure cases create a real obstacle in the file
 * system, so the expected texts are those of the system's own error codes.
 */
#include "platform/durablefile.h"

#include "common/testfiles.h"
#include "common/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

using platform::ReplaceResult;

namespace {

// The owner, group and other bits, as the file's mode has them.
QFileDevice::Permissions modeBits(const QString &path)
{
    // QFile::permissions() also reports the bits of the current user, which would make a
    // comparison with a plain owner, group and other mode fail.
    return QFile::permissions(path)
        & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
           | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
           | QFile::ExeOther);
}

// Rows carry these as int, and failureLeavesOriginal() turns the value into a real obstacle in its
// switch.
enum Obstacle { MissingFolder, TargetIsFolder, TargetImmutable };

} // namespace

class TestDurableFile : public QObject
{
    Q_OBJECT
private slots:
    void replacesContentExactly_data();
    void replacesContentExactly();
    void keepsPermissionsOfExistingFile();
    void linkStaysAndItsTargetIsReplaced_data();
    void linkStaysAndItsTargetIsReplaced();
    void linkToNothingIsNotReplaced();
    void failureLeavesOriginal_data();
    void failureLeavesOriginal();

private:
    TestHome m_home;
};

void TestDurableFile::replacesContentExactly_data()
{
    QTest::addColumn<QByteArray>("existing");   // null: no file before
    QTest::addColumn<QByteArray>("data");

    // The length is given because the text contains zero bytes, at which a plain string
    // constructor would stop.
    QByteArray binary("a\0b\r\n\xff\0", 7);
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats after 251 bytes, a prime, so it does not line up with power-of-two
    // blocks, and a block written twice or out of place changes the content.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 % 251);

    QTest::newRow("new file") << QByteArray() << QByteArray("{\"lists\":{}}");
    QTest::newRow("shorter over longer") << QByteArray(4096, 'x') << QByteArray("{}");
    // QByteArray("") is empty but not null, so the old file has to end up with zero bytes.
    QTest::newRow("empty content") << QByteArray("old") << QByteArray("");
    QTest::newRow("binary bytes") << QByteArray("old") << binary;
    QTest::newRow("several megabytes") << QByteArray("old") << large;
}

void TestDurableFile::replacesContentExactly()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, data);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.json"));
    // Only a null value means that no file exists beforehand; an empty one would still be written.
    if (!existing.isNull())
        writeFile(path, existing);

    QString error;
    QCOMPARE(platform::replaceFileDurably(path, data, &error), ReplaceResult::Ok);
    QVERIFY(error.isEmpty());
    QCOMPARE(readAll(path), data);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.json")});
}

void TestDurableFile::keepsPermissionsOfExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared.json"));
    writeFile(shared, "old");
    // This is mode 0644, which differs from the 0600 expected of a new file, so the two checks at
    // the end cannot pass for the same reason.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(shared, mode));
    const QString fresh = dir.filePath(QStringLiteral("fresh.json"));

    QCOMPARE(platform::replaceFileDurably(shared, "new", nullptr), ReplaceResult::Ok);
    QCOMPARE(platform::replaceFileDurably(fresh, "new", nullptr), ReplaceResult::Ok);

    QCOMPARE(modeBits(shared), mode);
    // With no earlier file to take the mode from, only the owner may read and write.
    QCOMPARE(modeBits(fresh), QFile::ReadOwner | QFile::WriteOwner);
}

void TestDurableFile::linkStaysAndItsTargetIsReplaced_data()
{
    // Links made in order, each "name -> what it holds", in the test's folder;
    // data.json is the first, the target is synced/tasks.json.
    QTest::addColumn<QStringList>("links");

    // The @ stands for the temporary folder's path, which is known only once the test runs.
    QTest::newRow("absolute") << QStringList{"data.json -> @/synced/tasks.json"};
    QTest::newRow("relative") << QStringList{"data.json -> synced/tasks.json"};
    // The second link is relative to hop, the folder it lies in. Resolved from the folder of
    // data.json, the same text would lead outside the test's folder.
    QTest::newRow("chain, relative in another folder")
        << QStringList{"data.json -> hop/next", "hop/next -> ../synced/tasks.json"};
    // The first link is made while shelf does not exist yet, which is fine because a symbolic link
    // may name something missing.
    QTest::newRow("through a linked folder")
        << QStringList{"data.json -> shelf/tasks.json", "shelf -> synced"};
}

// People link data.json into a synced or backed-up folder: the target gets
// every change, written beside it, and the link is left as it was.
void TestDurableFile::linkStaysAndItsTargetIsReplaced()
{
    QFETCH(QStringList, links);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("synced")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("hop")));
    const QString target = dir.filePath(QStringLiteral("synced/tasks.json"));
    writeFile(target, "old");
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Mode 0640 differs from the 0600 of a new file, so the last check shows that the target's own
    // mode was carried over.
    QVERIFY(QFile::setPermissions(target, shared));
    for (const QString &link : links) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        QString held = parts.at(1);
        held.replace(QLatin1Char('@'), dir.path());
        QVERIFY(QFile::link(held, dir.filePath(parts.at(0))));
    }
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QString heldBefore = QFile::symLinkTarget(path);
    // Taken after the links are made, so the listing holds them along with hop and synced.
    const QStringList beside = entries(dir.path());

    // The second round starts from what the first one left, so it fails if the first write broke
    // the path from link to target.
    for (const QByteArray &content : {QByteArray("{\"n\":1}"), QByteArray("{\"n\":2}")}) {
        QString error;
        QCOMPARE(platform::replaceFileDurably(path, content, &error), ReplaceResult::Ok);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFile::symLinkTarget(path), heldBefore);
        QCOMPARE(readAll(target), content);
    }
    QCOMPARE(entries(dir.filePath(QStringLiteral("synced"))), QStringList{"tasks.json"});
    QCOMPARE(entries(dir.path()), beside);
    QCOMPARE(modeBits(target), shared);
}

// A link that names nothing (a folder that is not mounted) is not replaced by
// a file of its own: the write fails and says why.
void TestDurableFile::linkToNothingIsNotReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.json"));
    // The folder unmounted is not created, so the link cannot be resolved and no file could be
    // made at its end either.
    const QString gone = dir.filePath(QStringLiteral("unmounted/tasks.json"));
    QVERIFY(QFile::link(gone, path));

    QString error;
    QCOMPARE(platform::replaceFileDurably(path, "new", &error), ReplaceResult::OpenFailed);
    QCOMPARE(error, qt_error_string(ENOENT));
    QCOMPARE(QFile::symLinkTarget(path), gone);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("data.json")});
}

void TestDurableFile::failureLeavesOriginal_data()
{
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<ReplaceResult>("result");
    QTest::addColumn<int>("errorCode");

    QTest::newRow("folder missing") << int(MissingFolder) << ReplaceResult::OpenFailed << ENOENT;
    // A file cannot be renamed over a folder or over an immutable file. The folder around them
    // still takes new files, so these two cases fail at the commit, not at the opening.
    QTest::newRow("target is a folder")
        << int(TargetIsFolder) << ReplaceResult::CommitFailed << EISDIR;
    QTest::newRow("target cannot be replaced")
        << int(TargetImmutable) << ReplaceResult::CommitFailed << EPERM;
}

void TestDurableFile::failureLeavesOriginal()
{
    QFETCH(int, obstacle);
    QFETCH(ReplaceResult, result);
    QFETCH(int, errorCode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("data.json"));
    // Declared after dir and so destroyed before it, which ends the immutable state before the
    // temporary folder is deleted.
    std::unique_ptr<Immutable> immutable;

    switch (obstacle) {
    case MissingFolder:
        path = dir.filePath(QStringLiteral("missing/data.json"));
        break;
    case TargetIsFolder:
        // The inner folder gives data.json some content, so the check at the end can tell whether
        // it was left alone.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data.json/inner")));
        break;
    case TargetImmutable:
        writeFile(path, "{\"keep\":true}");
        immutable = std::make_unique<Immutable>(path);
        if (!immutable->isOn())
            QSKIP("chattr +i is not available here");
        break;
    }
    // Taken once the obstacle is in place. With the folder missing this list is empty, so the
    // later comparison also shows that the call did not create the folder.
    const QStringList before = entries(dir.path());

    QString error;
    QCOMPARE(platform::replaceFileDurably(path, "new content", &error), result);
    QCOMPARE(error, qt_error_string(errorCode));
    QCOMPARE(entries(dir.path()), before);   // no temporary file left behind
    if (obstacle == TargetIsFolder)
        QCOMPARE(entries(path), QStringList{QStringLiteral("inner")});
    if (obstacle == TargetImmutable)
        QCOMPARE(readAll(path), QByteArray("{\"keep\":true}"));
}

QTEST_GUILESS_MAIN(TestDurableFile)
#include "tst_durablefile.moc"
