// The machine identity read from its two files: trimmed, the second file when
// the first holds nothing, empty when neither does.

#include "platform/machineidentity.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestMachineIdentity : public QObject
{
    Q_OBJECT
private slots:
    void readsFirstFileHoldingText_data();
    void readsFirstFileHoldingText();

private:
    // Shared by the rows, so files of earlier rows are still there when a later row runs.
    QTemporaryDir m_dir;
};

// A file's content, or "-" for no file at all.
void TestMachineIdentity::readsFirstFileHoldingText_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("identity");
    const QString id = QStringLiteral("4c4c4544004d3510804bb4c04f563232");
    // The second file holds a different text, so reading the wrong one would be noticed.
    QTest::newRow("first, with its newline") << id + "\n" << "ffff\n" << id;
    QTest::newRow("spaces around") << "  " + id + " \t\n" << "-" << id;
    QTest::newRow("first missing") << "-" << id + "\n" << id;
    QTest::newRow("first empty") << "" << id + "\n" << id;
    // Blanks count as nothing, so the search moves on to the second file.
    QTest::newRow("first only blanks") << " \n" << id << id;
    QTest::newRow("container: both empty") << "" << "" << "";
    QTest::newRow("container: none") << "-" << "-" << "";
}

void TestMachineIdentity::readsFirstFileHoldingText()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, identity);
    QStringList files;
    int n = 0;
    for (const QString &content : {first, second}) {
        // The row's name is part of the file name, as in "first missing-1". A row that wants no
        // file therefore cannot meet one left by another row.
        const QString path = m_dir.filePath(QStringLiteral("%1-%2").arg(QTest::currentDataTag()).arg(++n));
        // The path is listed even when no file is made, so the reader is handed a name that does
        // not exist.
        files << path;
        if (content == QLatin1String("-"))
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    QCOMPARE(platform::machineIdentityFrom(files), identity);
}

QTEST_GUILESS_MAIN(TestMachineIdentity)
#include "tst_machineidentity.moc"
