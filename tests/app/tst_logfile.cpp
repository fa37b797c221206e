// The log file: line format, the handler's route, whole lines when threads
// and other processes write at the same time, and its bounds: long messages
// cut, the file rotated keeping one older file.

#include "app/logfile.h"
#include "common/testhome.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Checks the log by reading the written files back and parsing every line, so torn or mixed lines
// show up as errors. Burst messages carry a number and their own length: readLog() turns a file
// into LogLine records, collectBurst() checks the lengths and groups the numbers by source, and
// the tests compare these with upTo(). Some tests add writers in other processes, started by
// startWriter(). Since install() replaces the process-wide message handler, initTestCase() saves
// the framework's own and cleanup() puts it back after each test.
struct LogLine
{
    QDateTime time;
    QString level;
    QString message;
};

// Splits the file into lines and parses each; any line that is not exactly
// "[time] [LEVEL] message" makes the whole read fail.
bool readLog(const QString &path, QList<LogLine> *lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // An empty file passes and yields no lines; anything else must end in a line break, or its
    // last line may be only half written.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        *error = QStringLiteral("file does not end with a line break");
        return false;
    }
    static const QRegularExpression shape(QStringLiteral(
        R"(^\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\] \[(DEBUG|INFO|WARN|CRITICAL|FATAL)\] (.*)$)"));
    QList<QByteArray> raw = bytes.split('\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty rest, which is no line. An empty file gives
    // just that rest, so there is always an element to remove.
    raw.removeLast();
    for (const QByteArray &line : raw) {
        const QRegularExpressionMatch m = shape.match(QString::fromUtf8(line));
        if (!m.hasMatch()) {
            *error = QStringLiteral("malformed line: ") + QString::fromUtf8(line.left(200));
            return false;
        }
        const QDateTime time =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // Appends without clearing the list, which lets readLogs() gather two files into one
        // sequence.
        lines->append({time, m.captured(2), m.captured(3)});
    }
    return true;
}

// The older file, when there is one, then the current one.
bool readLogs(const QString &folder, QList<LogLine> *lines, QString *error)
{
    // The older file goes first so that the numbers of each source run on across the rotation. It
    // may be missing, but the current file may not.
    const QString older = folder + "/todo.log.1";
    return (!QFile::exists(older) || readLog(older, lines, error))
        && readLog(folder + "/todo.log", lines, error);
}

// Burst lines are "<prefix> line <source> <n> <length> <length times x>"; the
// stated length exposes a line that another writer cut into or glued onto. A
// message over the bound keeps exactly its first bytes and its cut mark names
// the rest. Each source's numbers are returned in file order.
bool collectBurst(const QList<LogLine> &lines, QHash<QString, QList<int>> *seen, QString *error)
{
    // Group 1 is the whole text before a cut mark, then come source, number, stated length and the
    // x run; group 6 exists only when the message was cut.
    static const QRegularExpression burst(QString::fromUtf8(
        R"(^(\S+ line (\S+) (\d+) (\d+) (x*))(?:… \[cut (\d+) bytes\])?$)"));
    for (const LogLine &line : lines) {
        const QRegularExpressionMatch m = burst.match(line.message);
        const bool cut = m.hasCaptured(6);
        // Example: "tst: line T0 0 5000 " takes 20 bytes, so a bound of 4096 keeps 4076 x and the
        // mark names 924, together the stated 5000. Burst text is plain ASCII, so the size of
        // group 1 in characters is also its size in bytes.
        if (line.level != QLatin1String("INFO") || !m.hasMatch()
            || m.captured(5).size() + m.captured(6).toInt() != m.captured(4).toInt()
            || (cut && m.captured(1).size() != logfile::kMaxMessageBytes)) {
            *error = QStringLiteral("foreign or broken line: ") + line.message.left(200);
            return false;
        }
        (*seen)[m.captured(2)].append(m.captured(3).toInt());
    }
    return true;
}

// Includes hidden and system entries, so a stray helper file left beside the log would make the
// comparisons of this list fail.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QList<int> upTo(int count)
{
    QList<int> all;
    for (int n = 0; n < count; ++n)
        all.append(n);
    return all;
}

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void formatLine_data();
    void formatLine();
    void unwritableFolderKeepsQtRoute();
    void installedHandlerWritesOnlyLaterMessages();
    void threadsWriteWholeLines();
    void processesAppendWholeLines_data();
    void processesAppendWholeLines();
    void fatalMessageIsOnDiskBeforeAbort();
    void longMessagesAreCut_data();
    void longMessagesAreCut();
    void fullFileIsRotatedKeepingOneOlder();

private:
    QString folderForTest() const;
    std::unique_ptr<QProcess> startWriter(const QString &folder, const QString &tag, int count,
                                          const QStringList &extra = {});

    TestHome m_home;
    QtMessageHandler m_testHandler = nullptr;
};

void TestLogFile::initTestCase()
{
    // A zone away from UTC, so a line stamped in UTC would not pass as local.
    qputenv("TZ", "<+0545>-05:45");
    // POSIX writes offsets west of UTC as positive, so -05:45 means 5:45 ahead, or 20700 seconds.
    // The check makes sure that the new zone took effect before other tests rely on it.
    QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), 5 * 3600 + 45 * 60);

    // Installing a handler returns the one before it, and that is how the current one is learnt.
    // It is put back at once because the framework needs it to see messages.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestLogFile::cleanup()
{
    // The handler is process-wide: give the test framework its own back.
    qInstallMessageHandler(m_testHandler);
}

QString TestLogFile::folderForTest() const
{
    // Each function and each data row gets its own folder, so rows never read each other's lines.
    // Nothing here creates it: install() has to make the folder along with its parents.
    const QString row = QTest::currentDataTag() ? QString::fromUtf8(QTest::currentDataTag()) : QString();
    return m_home.dataDir(QStringLiteral("morvanta")) + "/" + QTest::currentTestFunction() + "/"
        + row + "/log";
}

std::unique_ptr<QProcess> TestLogFile::startWriter(const QString &folder, const QString &tag,
                                                   int count, const QStringList &extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = m_home.env();
    // Without this Qt may send messages elsewhere when stderr is no terminal, and the tests look
    // for the line logged before install on stderr.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    // A pattern inherited from the caller's environment would change the text that the tests
    // search for.
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_home.tempDir());
    process->start(QStringLiteral(LOGWRITER_PATH),
                   QStringList{folder, tag, QString::number(count)} + extra);
    // Returns without waiting for the start. The caller owns the process, and destroying a
    // QProcess kills it if it still runs, so a test that fails early leaves no writer behind.
    return process;
}

void TestLogFile::formatLine_data()
{
    // Carried as an int so that a row can pass 42, a value outside the enum; such a type is
    // expected to be written as INFO.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("debug") << int(QtDebugMsg) << "bridge: ready"
                           << QByteArray("[2024-03-05 17:08:09.045] [DEBUG] bridge: ready\n");
    QTest::newRow("info") << int(QtInfoMsg) << "todo starting"
                          << QByteArray("[2024-03-05 17:08:09.045] [INFO] todo starting\n");
    QTest::newRow("warning") << int(QtWarningMsg) << "state store: slow"
                             << QByteArray("[2024-03-05 17:08:09.045] [WARN] state store: slow\n");
    QTest::newRow("critical") << int(QtCriticalMsg) << "auth: failed"
                              << QByteArray("[2024-03-05 17:08:09.045] [CRITICAL] auth: failed\n");
    QTest::newRow("fatal") << int(QtFatalMsg) << "updater: gone"
                           << QByteArray("[2024-03-05 17:08:09.045] [FATAL] updater: gone\n");
    QTest::newRow("unknown type") << 42 << "odd"
                                  << QByteArray("[2024-03-05 17:08:09.045] [INFO] odd\n");
    // The message has to be added as plain text. Passing it through arg() or a printf format would
    // replace %1 or %s.
    QTest::newRow("placeholders kept") << int(QtInfoMsg) << "%1 %s 100%"
                                       << QByteArray("[2024-03-05 17:08:09.045] [INFO] %1 %s 100%\n");
    QTest::newRow("chinese") << int(QtInfoMsg) << QString::fromUtf8("任务 \"工作\"")
                             << QByteArray("[2024-03-05 17:08:09.045] [INFO] "
                                           "\xe4\xbb\xbb\xe5\x8a\xa1 \"\xe5\xb7\xa5\xe4\xbd\x9c\"\n");
    // Breaks are written as visible escapes: "\n" and "\r\n" both become backslash n, and a lone
    // "\r" becomes backslash r. A raw one would split the entry and break readLog().
    QTest::newRow("line breaks stay inside the line")
        << int(QtInfoMsg) << "qt.webenginecontext:\n\nGL Type: desktop\r\nend\r"
        << QByteArray("[2024-03-05 17:08:09.045] [INFO] qt.webenginecontext:\\n\\nGL Type: desktop\\nend\\r\n");
}

void TestLogFile::formatLine()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QByteArray, line);
    // The 45 milliseconds are there to show the padding: they must be written as .045.
    const QDateTime at(QDate(2024, 3, 5), QTime(17, 8, 9, 45));
    QCOMPARE(logfile::formatLine(static_cast<QtMsgType>(type), message, at), line);
}

void TestLogFile::unwritableFolderKeepsQtRoute()
{
    // Root ignores permissions, so block the folder with a regular file instead.
    const QString blocker = m_home.path() + "/blocker";
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // A failed install must return false and leave the current handler alone, or messages would go
    // to a log that can't be written.
    QVERIFY(!logfile::install(blocker + "/todo/log"));

    // Still the framework's handler: it sees and swallows this message.
    QTest::ignoreMessage(QtWarningMsg, "still logging after a failed install");
    // If this message does not reach the framework's handler, the expected message stays
    // outstanding and the test fails.
    qWarning("still logging after a failed install");
}

void TestLogFile::installedHandlerWritesOnlyLaterMessages()
{
    const QString folder = folderForTest();
    QTest::ignoreMessage(QtInfoMsg, "logged before install");
    qInfo("logged before install");

    // Together with the time taken after the last message this brackets each stamp. All of them
    // have millisecond precision, so a line written in the same millisecond still passes.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(logfile::install(folder));
    qDebug("debug line");
    // QDebug puts quotes around a QString but not around a plain literal, and spaces between
    // items, which explains the quoted main in the expected text.
    qInfo() << "surface ready:" << QStringLiteral("main") << "bytes:" << 5321;
    qWarning().noquote() << QString::fromUtf8("任务已完成 ✓");
    qCritical("critical %d%%", 100);
    const QDateTime after = QDateTime::currentDateTime();

    QList<LogLine> lines;
    QString error;
    QVERIFY2(readLog(folder + "/todo.log", &lines, &error), qPrintable(error));
    // Four and not five: the message logged before install must not appear in the file.
    QCOMPARE(lines.size(), 4);
    const QStringList levels{"DEBUG", "INFO", "WARN", "CRITICAL"};
    const QStringList messages{"debug line", "surface ready: \"main\" bytes: 5321",
                               QString::fromUtf8("任务已完成 ✓"), "critical 100%"};
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].level, levels[i]);
        QCOMPARE(lines[i].message, messages[i]);
        QVERIFY2(lines[i].time >= before && lines[i].time <= after,
                 qPrintable(lines[i].time.toString(Qt::ISODateWithMs)));
    }

    QFile file(folder + "/todo.log");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares raw UTF-8 bytes, since readLog() has decoded the text already and would not show
    // which encoding is on disk.
    QVERIFY(file.readAll().contains("\xe4\xbb\xbb\xe5\x8a\xa1\xe5\xb7\xb2\xe5\xae\x8c\xe6\x88\x90"
                                    " \xe2\x9c\x93\n"));
}

void TestLogFile::threadsWriteWholeLines()
{
    const QString folder = folderForTest();
    QVERIFY(logfile::install(folder));

    const int threads = 8;
    const int perThread = 400;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            const QString source = QStringLiteral("T%1").arg(t);
            for (int n = 0; n < perThread; ++n) {
                // Every 25th message is over the cut bound and the rest run from 0 to 60
                // characters, shifted per thread, so neighbouring lines differ in length and a
                // mix-up shows.
                const int length = n % 25 == 0 ? 5000 : (t * 7 + n) % 61;
                qInfo().noquote() << "tst: line" << source << n << length
                                  << QString(length, QLatin1Char('x'));
            }
        }));
    }
    // Started only after all of them exist, so that their bursts overlap as much as possible.
    for (auto &worker : workers)
        worker->start();
    for (auto &worker : workers)
        QVERIFY(worker->wait(QDeadlineTimer(60000)));

    QList<LogLine> lines;
    QHash<QString, QList<int>> seen;
    QString error;
    // Reads the current file alone: 128 long lines of about 4 KB and some 3000 short ones come to
    // less than 1 MB, too little for a rotation.
    QVERIFY2(readLog(folder + "/todo.log", &lines, &error), qPrintable(error));
    QVERIFY2(collectBurst(lines, &seen, &error), qPrintable(error));
    QCOMPARE(seen.size(), threads);
    // Threads may interleave freely, but the numbers of each one must be complete and in the order
    // it logged them.
    for (int t = 0; t < threads; ++t)
        QCOMPARE(seen.value(QStringLiteral("T%1").arg(t)), upTo(perThread));
}

// A second start appends a few lines while the first writes; writers that
// together pass the rotation size share one rotation and lose nothing.
void TestLogFile::processesAppendWholeLines_data()
{
    QTest::addColumn<int>("perWriter");
    QTest::addColumn<int>("own");
    QTest::addColumn<bool>("rotated");
    QTest::newRow("a second start's few lines") << 40 << 3000 << false;
    // Each of the three writers adds 400 long lines cut to about 4 KB, near 5 MB in all plus the
    // short ones. That is enough for one rotation but not two; a second would drop the oldest
    // lines and break the counts below.
    QTest::newRow("past the rotation size together") << 4000 << 4000 << true;
}

void TestLogFile::processesAppendWholeLines()
{
    QFETCH(int, perWriter);
    QFETCH(int, own);
    QFETCH(bool, rotated);
    const QString folder = folderForTest();
    // Installed here before the others start, so this process is the third writer on the same
    // file.
    QVERIFY(logfile::install(folder));

    auto a = startWriter(folder, QStringLiteral("A"), perWriter);
    auto b = startWriter(folder, QStringLiteral("B"), perWriter);
    QVERIFY(a->waitForStarted());
    QVERIFY(b->waitForStarted());
    // Both have their handler and wait; let them go together and write too.
    QTRY_VERIFY_WITH_TIMEOUT(a->canReadLine() && b->canReadLine(), 30000);
    QCOMPARE(a->readLine(), QByteArray("ready\n"));
    QCOMPARE(b->readLine(), QByteArray("ready\n"));
    // The end of its standard input releases the writer, which is blocked in getline() after
    // printing "ready".
    a->closeWriteChannel();
    b->closeWriteChannel();
    for (int n = 0; n < own; ++n) {
        const int length = n % 10 == 0 ? 7000 : n % 43;
        qInfo().noquote() << "tst: line" << "self" << n << length
                          << QString(length, QLatin1Char('x'));
    }
    for (QProcess *p : {a.get(), b.get()}) {
        // Only after both writers have ended is the content final and ready to be checked.
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        // Before install Qt's own route; after it, the file and nothing else.
        const QByteArray stderrText = p->readAllStandardError();
        QVERIFY2(stderrText.contains("logwriter: before install"), stderrText.constData());
        // The burst messages contain the word "line" and the one before install does not, so a
        // single hit means that a burst message also went to stderr.
        QVERIFY2(!stderrText.contains("line"), stderrText.left(200).constData());
        // The "ready" line was read earlier, so nothing may be left here.
        QCOMPARE(p->readAllStandardOutput(), QByteArray());
    }

    QList<LogLine> lines;
    QHash<QString, QList<int>> seen;
    QString error;
    QVERIFY2(readLogs(folder, &lines, &error), qPrintable(error));
    QVERIFY2(collectBurst(lines, &seen, &error), qPrintable(error));
    QCOMPARE(filesIn(folder), rotated ? (QStringList{"todo.log", "todo.log.1"}) : QStringList{"todo.log"});
    QCOMPARE(seen.size(), 3);
    // Holds across both files when rotated: a writer that kept appending to a file already
    // replaced would leave gaps here.
    QCOMPARE(seen.value("A"), upTo(perWriter));
    QCOMPARE(seen.value("B"), upTo(perWriter));
    QCOMPARE(seen.value("self"), upTo(own));
}

void TestLogFile::fatalMessageIsOnDiskBeforeAbort()
{
    const QString folder = folderForTest();
    auto writer = startWriter(folder, QStringLiteral("F"), 3, {QStringLiteral("--fatal")});
    QVERIFY(writer->waitForStarted());
    // There is no need to wait for "ready": the writer reads the end of input whenever it gets
    // that far.
    writer->closeWriteChannel();
    QVERIFY(writer->waitForFinished(60000));
    // A fatal message ends in abort(), which QProcess reports as a crash; a normal exit would mean
    // that it was not treated as fatal.
    QCOMPARE(writer->exitStatus(), QProcess::CrashExit);
    QVERIFY(!writer->readAllStandardError().contains("fatal"));

    QList<LogLine> lines;
    QString error;
    QVERIFY2(readLog(folder + "/todo.log", &lines, &error), qPrintable(error));
    // Three burst lines and the fatal one. Being the last line read back, the fatal message was
    // written before the process died.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.last().level, QStringLiteral("FATAL"));
    QCOMPARE(lines.last().message, QString::fromUtf8("logwriter: fatal F 致命"));
}

// Page console messages and bridge arguments can be megabytes: the line keeps
// a bounded head, cut between characters, and says how much is missing.
void TestLogFile::longMessagesAreCut_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("written");
    const QString chinese(3000, QChar(0x4EFB));   // 3 bytes each: 4096 falls inside one
    // The mark counts what was left out: 1048576 - 4096 = 1044480 bytes.
    QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('a'))
                                << QString(4096, QLatin1Char('a')) + "… [cut 1044480 bytes]";
    // Of 9000 bytes 1365 whole characters fit, 4095 bytes, since the next would end at 4098. That
    // leaves 4905 for the mark.
    QTest::newRow("chinese, cut between characters")
        << chinese << chinese.left(1365) + "… [cut 4905 bytes]";
    // Each break takes two bytes once escaped, so the message is 6000 bytes: 2048 escapes fill the
    // bound and 1904 bytes are cut. Measuring before escaping would find only 3000 and cut
    // nothing.
    QTest::newRow("line breaks count as written")
        << QString(3000, QLatin1Char('\n')) << QString("\\n").repeated(2048) + "… [cut 1904 bytes]";
    // The bound is inclusive: exactly 4096 bytes stay whole and get no mark.
    QTest::newRow("at the bound, whole") << QString(4096, QLatin1Char('b'))
                                         << QString(4096, QLatin1Char('b'));
}

void TestLogFile::longMessagesAreCut()
{
    QFETCH(QString, message);
    QFETCH(QString, written);
    const QString folder = folderForTest();
    QVERIFY(logfile::install(folder));
    qInfo().noquote() << message;

    QFile file(folder + "/todo.log");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // fromUtf8() would quietly replace half a character; the decoder records an error instead, so
    // a cut inside a character is noticed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    QVERIFY(!utf8.hasError());
    QCOMPARE(bytes.count('\n'), 1);
    // The 100 spare bytes cover what surrounds the message: 33 for time and level, 23 for the
    // longest mark in these rows and 1 for the line break.
    QVERIFY2(bytes.size() <= logfile::kMaxMessageBytes + 100, qPrintable(QString::number(bytes.size())));
    QList<LogLine> lines;
    QString error;
    QVERIFY2(readLog(folder + "/todo.log", &lines, &error), qPrintable(error));
    QCOMPARE(lines.value(0).message, written);
}

// Past the size the file becomes todo.log.1, replacing the older one: the log
// holds its newest lines, whole and in order, in exactly two files.
void TestLogFile::fullFileIsRotatedKeepingOneOlder()
{
    const QString folder = folderForTest();
    QVERIFY(logfile::install(folder));
    const int count = 10000;   // about 2.4 times the rotation size
    for (int n = 0; n < count; ++n)
        qInfo().noquote() << "tst: line" << "self" << n << 1000 << QString(1000, QLatin1Char('x'));

    QCOMPARE(filesIn(folder), (QStringList{"todo.log", "todo.log.1"}));
    for (const QString &name : filesIn(folder)) {
        const qint64 size = QFileInfo(folder + "/" + name).size();
        // The limit holds for the older file too, so the rotation has to come before the line that
        // would pass it, not after.
        QVERIFY2(size <= logfile::kRotateBytes, qPrintable(name));
    }
    // The older file was full when it was put aside.
    QVERIFY(QFileInfo(folder + "/todo.log.1").size() > logfile::kRotateBytes - 1100);

    QList<LogLine> lines;
    QHash<QString, QList<int>> seen;
    QString error;
    QVERIFY2(readLogs(folder, &lines, &error), qPrintable(error));
    QVERIFY2(collectBurst(lines, &seen, &error), qPrintable(error));
    const QList<int> kept = seen.value("self");
    // A line is at most 1059 bytes: 33 of time and level, 25 of head, 1000 x and the break.
    // Dividing by 1100 therefore gives fewer lines than one full file holds, while staying below
    // count shows that the oldest were dropped. It also ensures that last() has an element.
    QVERIFY(kept.size() > logfile::kRotateBytes / 1100 && kept.size() < count);
    QCOMPARE(kept.last(), count - 1);
    // Steps of exactly one show that no line was lost or doubled, also where the older file ends
    // and the current one begins.
    for (int i = 1; i < kept.size(); ++i)
        QCOMPARE(kept.at(i), kept.at(i - 1) + 1);
}

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
