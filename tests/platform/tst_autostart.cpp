// The XDG autostart entry: writing, removing and reading it back, and the
// Exec value's quoting for unusual program paths.

#include "common/testhome.h"
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Qt Test calls init() before each test function and each data row, so the tests start with no
// PlintockTodo entry, whatever an earlier one left behind.
class TestAutostart : public QObject
{
    Q_OBJECT
private slots:
    // A missing file is the normal case here, so the result of remove() is ignored.
    void init() { QFile::remove(platform::autostartEntryPath("PlintockTodo")); }
    void execQuoting_data();
    void execQuoting();
    void switchOnAndOff();
    void otherEntriesAreLeftAlone();
    void unwritableFolderFails();

private:
    TestHome m_home;
};

void TestAutostart::execQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/todo/todo" << "\"/opt/todo/todo\" --silent";
    QTest::newRow("spaces") << "/home/a b/todo app" << "\"/home/a b/todo app\" --silent";
    // Two layers of escaping are expected, since a desktop entry's string is unescaped before the
    // quoted argument is. The file holds we\\"ird\\$x, the first step leaves we\"ird\$x, and the
    // second gives back we"ird$x.
    QTest::newRow("quote and dollar") << "/tmp/we\"ird$x" << "\"/tmp/we\\\\\"ird\\\\$x\" --silent";
    // One backslash doubles in both layers, so four stand in the file.
    QTest::newRow("backslash") << "/tmp/back\\slash" << "\"/tmp/back\\\\\\\\slash\" --silent";
    // A percent sign starts a field code in Exec, so a literal one is doubled.
    QTest::newRow("percent") << "/tmp/100%/todo" << "\"/tmp/100%%/todo\" --silent";
}

void TestAutostart::execQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(platform::autostartExec(program), exec);
}

void TestAutostart::switchOnAndOff()
{
    const QString path = platform::autostartEntryPath("PlintockTodo");
    QVERIFY(!platform::autostartRegistered("PlintockTodo"));
    QVERIFY(platform::setAutostartRegistered("PlintockTodo", true, "/opt/todo app/todo", "Tessary Todo"));
    QVERIFY(platform::autostartRegistered("PlintockTodo"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides of the needle make it match a whole line, not part of a longer
    // one.
    QVERIFY(text.contains("\nType=Application\n"));
    QVERIFY(text.contains("\nName=Tessary Todo\n"));
    QVERIFY(text.contains("\nExec=\"/opt/todo app/todo\" --silent\n"));
    f.close();

    // Switching on again keeps one entry; switching off removes it.
    QVERIFY(platform::setAutostartRegistered("PlintockTodo", true, "/opt/todo app/todo", "Tessary Todo"));
    QVERIFY(platform::setAutostartRegistered("PlintockTodo", false, QString(), QString()));
    QVERIFY(!QFileInfo::exists(path));
    // Switching off with no entry present still counts as success.
    QVERIFY(platform::setAutostartRegistered("PlintockTodo", false, QString(), QString()));
}

void TestAutostart::otherEntriesAreLeftAlone()
{
    QVERIFY(platform::setAutostartRegistered("MorvantaTodo", true, "/opt/todo/todo", "Morvanta"));
    QVERIFY(platform::setAutostartRegistered("PlintockTodo", true, "/opt/todo/todo", "Plintock"));
    QVERIFY(platform::setAutostartRegistered("PlintockTodo", false, QString(), QString()));
    QVERIFY(platform::autostartRegistered("MorvantaTodo"));
    // init() removes only the PlintockTodo entry, so this one has to be taken away here.
    QVERIFY(platform::setAutostartRegistered("MorvantaTodo", false, QString(), QString()));
}

void TestAutostart::unwritableFolderFails()
{
    // The autostart folder's place is taken by a file: nothing can be written.
    const QString folder = QFileInfo(platform::autostartEntryPath("PlintockTodo")).absolutePath();
    // The whole folder has to go first, because a file cannot take the name of an existing folder.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!platform::setAutostartRegistered("PlintockTodo", true, "/opt/todo/todo", "Todo"));
    QVERIFY(!platform::autostartRegistered("PlintockTodo"));
    // Removing the blocker lets the folder be created again.
    QFile::remove(folder);
}

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
