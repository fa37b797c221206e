// The installer's signature check against files signed by minisign itself
// with the tests' key pair (tests/fixtures/update-test-key).

#include "update/signature.h"
#include "update/trustedkeys.h"
#include "update/updaterules.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using updatecore::Verdict;

// Lets a Verdict travel in a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(updatecore::Verdict)

namespace {

const QString kKeyDir = QStringLiteral(TODO_FIXTURES_DIR "/update-test-key");
const QString kVersion = QStringLiteral("1.0.3");
const QString kName = QStringLiteral("Todo_Setup_1.0.3.run");

QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text; callers notice because an empty key or
    // signature does not parse.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The checks inside return only from this helper: a failed write marks the test as failed, but the
// caller goes on. The default mode replaces the content, Append adds to it.
void writeBytes(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

// minisign's own signature of the file, with this trusted comment.
QString minisign(const QString &file, const QString &comment, bool legacy = false)
{
    // Failures come back as text in angle brackets. The caller expects the text to start with
    // "untrusted comment:", so such an answer fails there and is itself the message shown.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (program.isEmpty())
        return QStringLiteral("<minisign is not installed>");
    QStringList args{QStringLiteral("-S"), QStringLiteral("-s"), kKeyDir + "/test.key",
                     QStringLiteral("-m"), file, QStringLiteral("-x"), file + ".minisig",
                     QStringLiteral("-t"), comment};
    // The legacy form signs the file's bytes directly instead of their hash; the row that asks for
    // it expects Malformed although the signature is genuine.
    if (legacy)
        args << QStringLiteral("-l");
    QProcess p;
    p.start(program, args);
    // With stdin closed, a question from the program meets the end of input instead of hanging
    // until the time-out.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<minisign failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return readText(file + ".minisig");
}

QStringList lines(const QString &text) { return text.split(QLatin1Char('\n')); }

} // namespace

class TestSignature : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_testKey;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_testKey = readText(kKeyDir + "/test.pub");
        // If this fails, Qt Test runs none of the tests below, which all build on a readable key
        // file.
        QVERIFY2(updatecore::parsePublicKey(m_testKey), "the tests' public key reads");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty(),
                 "minisign signs the test files (scripts/common.sh installs it)");
    }

    void verdicts_data()
    {
        // The change column is a keyword that verdicts() acts on; the empty one leaves file and
        // signature as they were made.
        QTest::addColumn<QString>("change");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("valid") << "" << Verdict::Verified;
        QTest::newRow("CRLF line ends") << "crlf" << Verdict::Verified;
        QTest::newRow("tampered file") << "append to file" << Verdict::BadSignature;
        QTest::newRow("signature of another file") << "other file" << Verdict::BadSignature;
        // Here the comment is properly signed but names another release, so the answer is
        // WrongComment. A comment edited after signing breaks its signature and gives BadSignature
        // instead.
        QTest::newRow("other version in the trusted comment") << "comment version" << Verdict::WrongComment;
        QTest::newRow("other name in the trusted comment") << "comment name" << Verdict::WrongComment;
        QTest::newRow("trusted comment edited after signing") << "edit comment" << Verdict::BadSignature;
        QTest::newRow("unknown key id") << "untrusted key" << Verdict::UnknownKey;
        QTest::newRow("same key id, another key") << "impostor key" << Verdict::BadSignature;
        QTest::newRow("legacy whole-file signature") << "legacy" << Verdict::Malformed;
        QTest::newRow("empty text") << "empty" << Verdict::Malformed;
        QTest::newRow("three lines") << "drop last line" << Verdict::Malformed;
        QTest::newRow("signature line not base64") << "bad base64" << Verdict::Malformed;
        QTest::newRow("signature line too short") << "short signature" << Verdict::Malformed;
        QTest::newRow("no trusted comment line") << "no trusted prefix" << Verdict::Malformed;
        QTest::newRow("public key in place of the signature") << "public key text" << Verdict::Malformed;
        QTest::newRow("file gone") << "remove file" << Verdict::Unreadable;
    }

    void verdicts()
    {
        QFETCH(QString, change);
        QFETCH(Verdict, verdict);

        // The folder is shared by all rows, so each row's file is named after its tag: "tampered
        // file" becomes tampered_file.
        const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        // The content is 25 bytes long and repeated 500 times, 12500 bytes in all.
        writeBytes(file, QByteArray("#!/bin/sh\necho installer\n").repeated(500));
        QString comment = updatecore::releaseComment(kVersion, kName);
        if (change == "comment version")
            comment = updatecore::releaseComment(QStringLiteral("1.0.4"), kName);
        else if (change == "comment name")
            comment = updatecore::releaseComment(kVersion, QStringLiteral("Other_Setup.run"));

        QString signatureFile = file;
        if (change == "other file") {
            signatureFile = file + ".other";
            writeBytes(signatureFile, "another installer\n");
        }
        // Signing comes before the changes below; a file altered first would simply get a valid
        // signature for its altered content.
        QString text = minisign(signatureFile, comment, change == "legacy");
        QVERIFY2(text.startsWith(QLatin1String("untrusted comment:")), qPrintable(text));
        QStringList parts = lines(text);
        // Only the tests' key is trusted unless the row replaces it.
        QStringList trusted{m_testKey};

        if (change == "crlf")
            text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        else if (change == "append to file")
            writeBytes(file, "x", QIODevice::Append);
        else if (change == "edit comment")
            text.replace(QLatin1String("version=1.0.3"), QLatin1String("version=1.0.3 "));
        else if (change == "untrusted key")
            trusted = updatecore::builtInTrustedKeys();
        else if (change == "impostor key") {
            // The key id is only a hint: a key that shares it proves nothing.
            QByteArray key = QByteArray::fromBase64(lines(m_testKey).at(1).toLatin1());
            // The decoded key line is 42 bytes: 2 for the algorithm, 8 for the key id and 32 for
            // the key. Flipping one bit of the last byte changes the key and keeps the id, so the
            // key is found but the signature must not match.
            key[key.size() - 1] = char(key.at(key.size() - 1) ^ 0x01);
            trusted = {QString::fromLatin1(key.toBase64())};
        } else if (change == "empty")
            text.clear();
        else if (change == "drop last line")
            text = parts.mid(0, 3).join('\n');
        else if (change == "bad base64") {
            // The length stays the same, only one character is not base64. QByteArray's default
            // decoding skips such characters, so the check has to decode strictly.
            parts[1].replace(4, 1, QLatin1Char('*'));
            text = parts.join('\n');
        } else if (change == "short signature") {
            // Decoded, cut by one byte from 74 to 73 and encoded again: the line is valid base64,
            // and only its length is wrong.
            parts[1] = QString::fromLatin1(QByteArray::fromBase64(parts[1].toLatin1()).chopped(1).toBase64());
            text = parts.join('\n');
        } else if (change == "no trusted prefix") {
            // The line stays, only its prefix goes, so a check that merely counts lines would not
            // notice.
            parts[2].remove(0, int(qstrlen("trusted comment: ")));
            text = parts.join('\n');
        } else if (change == "public key text")
            text = m_testKey;
        else if (change == "remove file")
            QVERIFY(QFile::remove(file));

        // The expected comment is the same in every row, version 1.0.3 with its installer name,
        // whatever the signature really carries.
        QCOMPARE(updatecore::verifyFile(file, text, updatecore::parsePublicKeys(trusted),
                                        updatecore::releaseComment(kVersion, kName)),
                 verdict);
    }

    void publicKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("minisign .pub file") << readText(kKeyDir + "/test.pub") << true;
        QTest::newRow("key line alone") << lines(readText(kKeyDir + "/test.pub")).at(1) << true;
        QTest::newRow("comment only") << "untrusted comment: minisign public key 635F07B9BA033025" << false;
        // Four base64 characters are three bytes, so the text still decodes, but to 39 bytes
        // instead of 42.
        QTest::newRow("truncated key") << lines(readText(kKeyDir + "/test.pub")).at(1).chopped(4) << false;
        QTest::newRow("not base64") << "RW*not a key*" << false;
        QTest::newRow("empty") << "" << false;
    }

    void publicKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QCOMPARE(bool(updatecore::parsePublicKey(text)), parses);
    }

    // A key of the build setting that did not read would leave updates unverifiable.
    void everyBuiltInKeyReads()
    {
        const QStringList keys = updatecore::builtInTrustedKeys();
        QVERIFY(!keys.isEmpty());
        // Equal counts mean that no key was dropped while parsing.
        QCOMPARE(updatecore::parsePublicKeys(keys).size(), keys.size());
    }
};

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"
