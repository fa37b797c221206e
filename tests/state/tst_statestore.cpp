/*
 * Exercises a store that keeps one JSON document as data.json in a folder, from reading it at
 * start to writing it, retrying and keeping copies. A fresh temporary directory is made before
 * each test or data row, and the tests build a store on a folder inside it. They mostly fire the
 * store's named timers by hand instead of waiting, then compare the bytes on disk, the signal
 * counts and the captured log lines. A log capture has to exist before the calls whose lines it
 * checks, and obstacles are put in place before the load or write that should meet them. Tests
 * that look at dated file names pass in a clock set to one fixed moment.
 */
#include "state/statestore.h"

#include "core/clock.h"
#include "common/expire.h"
#include "common/smalldisk.h"
#include "common/testfiles.h"
#include "common/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using core::LoadResult;
using core::StateStore;
using core::WindowPreferences;
using Outcome = core::LoadResult::Outcome;

namespace {

// Collects this process's log lines as "INFO text" / "WARN text" while it lives.
class LogCapture
{
public:
    // The lines are shared by all captures, so they are emptied here to keep an earlier test's
    // output out of this one. Two captures alive at once would mix their lines.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    // Puts back the handler found at construction, so that messages after this scope reach the
    // test framework's own output again.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }
    void clear() { s_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Debug, critical and fatal messages become "OTHER", so an unexpected one still shows up
        // and breaks an exact comparison of the lines.
        const char *level = type == QtInfoMsg ? "INFO" : type == QtWarningMsg ? "WARN" : "OTHER";
        s_lines << QString::fromLatin1(level) + QLatin1Char(' ') + text;
    }
    // Static because Qt takes a plain function pointer as message handler, which has no object to
    // store into.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Builds the exact line expected after a successful write. The count is of bytes, not characters:
// {"n":9} gives "saved 7 bytes". The quotes around the path are part of the expected text.
QString savedLine(const QByteArray &bytes, const QString &path)
{
    return QStringLiteral("INFO state store: saved %1 bytes to \"%2\"").arg(bytes.size()).arg(path);
}

// The moment the kept-aside tests run at: their copies end in "-20240305-140709".
const QDateTime kKeepTime(QDate(2024, 3, 5), QTime(14, 7, 9));

// Reaches the timer through its object name, since it is looked up as a child of the store.
// Renaming it there makes this return null, which the first debounce test checks for.
QTimer *writeTimerOf(StateStore &store)
{
    return store.findChild<QTimer *>(QStringLiteral("writeTimer"));
}

// Runs the timer's timeout now and waits until the write it handed to the
// writer thread is reported. False when the timer was not running.
bool expireAndLand(QTimer *timer, StateStore &store)
{
    // The wait runs the event loop while it polls, so a report from the writer thread can be
    // delivered. A write that fails also ends the wait: true means the attempt is over, not that
    // the file was written.
    return expire(timer) && QTest::qWaitFor([&store] { return !store.isWriting(); });
}

// What stands in the way of a write. The test table carries these as int, because a column type
// has to be known to Qt's meta-type system and this enum is not registered.
enum Obstacle { TargetIsFolder, FolderIsFile, OldFileImmutable, ReadOnlyFolder, ReadOnlyDisk,
                FullDisk };



// What stands at data.json, as lstat and stat see it (a link's target too).
QString kindAt(const QString &path)
{
    // Two looks at the same name: the first sees a link itself, the second sees what it leads to.
    // A link to a missing file thus gives "link to nothing", while a plain file of 13 bytes gives
    // "file of 13 bytes".
    const QByteArray name = QFile::encodeName(path);
    struct stat link, target;
    if (::lstat(name.constData(), &link) != 0)
        return QStringLiteral("nothing");
    // The prefix is fixed before the target is looked at, so every later return keeps it,
    // including the one for a target that is not there.
    QString kind = S_ISLNK(link.st_mode) ? QStringLiteral("link to ") : QString();
    if (::stat(name.constData(), &target) != 0)
        return kind + QStringLiteral("nothing");
    if (S_ISFIFO(target.st_mode))
        return kind + QStringLiteral("fifo");
    if (S_ISCHR(target.st_mode))
        return kind + QStringLiteral("device");
    if (S_ISDIR(target.st_mode))
        return kind + QStringLiteral("folder");
    // Whatever is not a fifo, device or folder ends here. The size lets a test notice that a file
    // was rewritten with another length, not just that something is still there.
    return kind + QStringLiteral("file of %1 bytes").arg(qint64(target.st_size));
}

// What is put at data.json in place of an ordinary readable document. Passed through the test
// table as int, like the obstacles above.
enum Thing { Fifo, LinkToZero, LinkToFifo, LinkToNothing, Folder, SparseTooLarge };

} // namespace

// QtTest runs each private slot as a test, once per row when a slot of the same name ending in
// _data supplies rows. The init slot is run before each of those runs, so rows do not see each
// other's files.
class TestStateStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loadReadsWholeFileOrNothing();
    void savesDebounceIntoOneWrite();
    void steadyEditsAreWrittenByTheDeadline();
    void emptySaveIsIgnored();
    void flushWithNothingPendingDoesNothing();
    void flushWritesAtOnceAndCreatesFolder();
    void deferredBytesAreMadeAtWriteTime();
    void burstLandsInOrder();
    void writeInProgressLandsFirst_data();
    void writeInProgressLandsFirst();
    void failedWriteNeverReturnsOverANewerOne();
    void probe_data();
    void probe();
    void unreadableFileIsKept_data();
    void unreadableFileIsKept();
    void keptNameNeverOverwritesEarlierCopies();
    void fileThatCannotBeKeptIsNotReplaced();
    void unsafeFileIsRefusedAndLeftInPlace_data();
    void unsafeFileIsRefusedAndLeftInPlace();
    void sizeLimit();
    void failedWriteIsKeptAndRetried_data();
    void failedWriteIsKeptAndRetried();
    void newReasonIsLoggedAndTold();
    void linkedFileStaysLinked();
    void linkedUnreadableFileIsCopiedAside();
    void partlyUnreadableFileIsCopiedAside_data();
    void partlyUnreadableFileIsCopiedAside();
    void copyThatCannotBeMadeLeavesTheFile();
    void bytesThatAreNotUtf8AreMended();
    void leftoverTemporariesGoOnceRead_data();
    void leftoverTemporariesGoOnceRead();
    void backupKeepsWhatTheNextWriteReplaces();
    void writeGoesOnWhenNoBackupCanBeKept();
    void backupHoldsTheDocumentStillDue_data();
    void backupHoldsTheDocumentStillDue();

private:
    TestHome m_home;
    // Replaced for each run; dropping the old directory object deletes its files. The path helpers
    // below read it, so they may be called only after init has run.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->filePath(QStringLiteral("todo")); }
    QString dataPath() const { return folder() + QStringLiteral("/data.json"); }
    // A sibling of the data folder, so that a relative link from one to the other can be used and
    // each folder's contents can be listed separately.
    QString syncedFolder() const { return m_dir->filePath(QStringLiteral("synced")); }
    // data.json made a relative link to synced/tasks.json holding content.
    QString linkIntoSyncedFolder(const QByteArray &content);
};

// Returns the real file's path, or an empty string if a step failed. QVERIFY cannot be used here
// because it leaves the function with a plain return, so callers check the result for emptiness.
QString TestStateStore::linkIntoSyncedFolder(const QByteArray &content)
{
    const QString target = syncedFolder() + QStringLiteral("/tasks.json");
    if (!QDir().mkpath(syncedFolder()))
        return {};
    writeFile(target, content);
    if (!QFile::link(QStringLiteral("../synced/tasks.json"), dataPath()))
        return {};
    return target;
}

void TestStateStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The data folder exists from the start, so a test that needs the store to create it has to
    // name another one.
    QVERIFY(QDir().mkpath(folder()));
}

void TestStateStore::loadReadsWholeFileOrNothing()
{
    // One store loads three times: with no file, with a plain file and through a link. Loading
    // keeps no result that would hide a file that has appeared since.
    LogCapture log;
    StateStore store(folder());
    QCOMPARE(store.filePath(), dataPath());
    // A missing file is an outcome of its own and no refusal: the bytes are empty and the document
    // will still go to data.json.
    LoadResult missing = store.load();
    QCOMPARE(missing.outcome, Outcome::Missing);
    QVERIFY(missing.bytes.isEmpty());
    QCOMPARE(missing.writePath, dataPath());

    // The three-byte UTF-8 character and the final line break show that the bytes come back
    // unchanged, not parsed and written out again.
    const QByteArray bytes("{\"lists\":{},\"note\":\"\xe5\x8f\xb0\"}\n");
    writeFile(dataPath(), bytes);
    const LoadResult read = store.load();
    QCOMPARE(read.outcome, Outcome::Read);
    QCOMPARE(read.bytes, bytes);
    QCOMPARE(read.writePath, dataPath());

    // A link to a regular file is read through.
    QVERIFY(QFile::rename(dataPath(), m_dir->filePath("elsewhere.json")));
    QVERIFY(QFile::link(m_dir->filePath("elsewhere.json"), dataPath()));
    const LoadResult linked = store.load();
    QCOMPARE(linked.bytes, bytes);
    // The path to write to stays that of the link, not of its target; following it is left to the
    // write.
    QCOMPARE(linked.writePath, dataPath());
    // None of the three loads says anything: neither a first start without a file nor a link is
    // worth a log line.
    QVERIFY(log.lines().isEmpty());
}

void TestStateStore::savesDebounceIntoOneWrite()
{
    // Here the timer runs in real time, because the restart of the delay is the very thing under
    // test.
    LogCapture log;
    StateStore store(folder());
    QSignalSpy written(&store, &StateStore::written);
    QTimer *timer = writeTimerOf(store);
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), StateStore::kDebounceMs);

    // Every save restarts the full delay; nothing reaches the disk in between.
    for (int i = 0; i < 10; ++i) {
        store.save(QByteArray("{\"n\":") + QByteArray::number(i) + '}');
        // Read right after the save, this has to be close to the full delay. The 20 ms of slack
        // allow for the time between the two calls; a timer that was not restarted would have lost
        // the 25 ms waited in the round before.
        const int fresh = timer->remainingTime();
        QVERIFY2(fresh > StateStore::kDebounceMs - 20, qPrintable(QString::number(fresh)));
        QTest::qWait(25);
        QVERIFY(timer->isActive());
        // Shows that the timer is counting down, so that the fresh value of the next round can
        // only come from a restart.
        QVERIFY(timer->remainingTime() < fresh);
        QCOMPARE(written.count(), 0);
        QVERIFY(!QFile::exists(dataPath()));
    }

    QVERIFY(written.wait(2000));
    // The saves ran from n = 0 to n = 9 and only the last one is on disk. The nine before it were
    // replaced in memory.
    QCOMPARE(readAll(dataPath()), QByteArray("{\"n\":9}"));
    QCOMPARE(store.writeCount(), 1);
    QVERIFY(!store.isDirty());
    QVERIFY(!timer->isActive());
    // Comparing the whole list also proves that the saves which were replaced logged nothing.
    QCOMPARE(log.lines(), QStringList{savedLine("{\"n\":9}", dataPath())});
}

// Edits that never pause (typing at ten a second) are still written: the
// deadline runs from the first unsaved save and is not pushed back by later
// ones, and it writes what the last one gave.
void TestStateStore::steadyEditsAreWrittenByTheDeadline()
{
    // Two timers are running after a save: the short delay, which each save restarts, and this
    // deadline, which it does not. Either one may start the write and must then stop the other.
    StateStore store(folder());
    QSignalSpy written(&store, &StateStore::written);
    QTimer *deadline = store.findChild<QTimer *>(QStringLiteral("deadlineTimer"));
    QVERIFY(deadline);
    QCOMPARE(deadline->interval(), StateStore::kMostWaitMs);

    store.save("{\"n\":0}");
    QVERIFY(deadline->isActive());
    // Lets the deadline run down visibly. A restart by the second save would lift the remaining
    // time above the value noted here.
    QTest::qWait(30);
    const int left = deadline->remainingTime();
    store.save("{\"n\":1}");
    QVERIFY(deadline->remainingTime() <= left);   // not restarted
    // Fires the deadline while the short delay is still running, as happens when edits never
    // pause.
    QVERIFY(expireAndLand(deadline, store));
    QCOMPARE(written.count(), 1);
    QCOMPARE(readAll(dataPath()), QByteArray("{\"n\":1}"));
    QVERIFY(!store.isDirty());
    QVERIFY(!writeTimerOf(store)->isActive());   // nothing left to write twice

    store.save("{\"n\":2}");
    QVERIFY(deadline->isActive());   // the next burst has its own
    // A flush has to stop the deadline as well, otherwise it would fire later with nothing to
    // write.
    QVERIFY(store.flush());
    QVERIFY(!deadline->isActive());
    QCOMPARE(readAll(dataPath()), QByteArray("{\"n\":2}"));
}

void TestStateStore::emptySaveIsIgnored()
{
    // An empty byte array is no document. It neither starts a write nor, in the second half,
    // pushes out a document that is already waiting.
    LogCapture log;
    StateStore store(folder());
    store.save(QByteArray());
    QVERIFY(!store.isDirty());
    QVERIFY(!writeTimerOf(store)->isActive());

    store.save("{\"a\":1}");
    // If this replaced the pending document, the tasks would be lost or an empty file written; the
    // file is expected to hold {"a":1}.
    store.save(QByteArray());
    QVERIFY(store.isDirty());
    store.flush();
    QCOMPARE(readAll(dataPath()), QByteArray("{\"a\":1}"));
    QCOMPARE(log.lines(), QStringList{savedLine("{\"a\":1}", dataPath())});
}

void TestStateStore::flushWithNothingPendingDoesNothing()
{
    // Nothing due means no file and no signal, so a flush at quit does not create data.json for
    // somebody who changed nothing.
    LogCapture log;
    StateStore store(folder());
    QSignalSpy written(&store, &StateStore::written);
    store.flush();
    QVERIFY(!QFile::exists(dataPath()));

    store.save("{}");
    store.flush();
    store.flush();   // already written: nothing more
    // The signal, the counter and the log each have to show one write, though flush was called
    // three times in all.
    QCOMPARE(written.count(), 1);
    QCOMPARE(store.writeCount(), 1);
    QCOMPARE(log.lines().size(), 1);
}

void TestStateStore::flushWritesAtOnceAndCreatesFolder()
{
    LogCapture log;
    // None of these three levels exists yet. The folder is made by the write, not by the test.
    const QString nested = m_dir->filePath(QStringLiteral("a/b/todo"));
    StateStore store(nested);
    QSignalSpy written(&store, &StateStore::written);

    store.save("{\"x\":true}");
    store.flush();
    // No event loop runs between the flush and this check, so the signal has to be sent before
    // flush returns.
    QCOMPARE(written.count(), 1);
    QVERIFY(!writeTimerOf(store)->isActive());
    QCOMPARE(readAll(nested + "/data.json"), QByteArray("{\"x\":true}"));
    // The exact listing would reveal a temporary file left beside the finished one.
    QCOMPARE(entries(nested), QStringList{QStringLiteral("data.json")});
    QCOMPARE(log.lines(), QStringList{savedLine("{\"x\":true}", nested + "/data.json")});
}

// A large document is taken and serialised once per write, not once per edit.
void TestStateStore::deferredBytesAreMadeAtWriteTime()
{
    StateStore store(folder());
    QSignalSpy written(&store, &StateStore::written);
    // Counts the calls of the producers. The lambdas hold it by reference, so it has to stay alive
    // as long as the store may still run one.
    int made = 0;
    for (int i = 0; i < 3; ++i)
        store.saveDeferred([&made, i] {
            ++made;
            return QJsonObject{{"edit", i}};
        });
    // Handing over a producer runs nothing, yet the store already counts as having unsaved
    // changes.
    QCOMPARE(made, 0);
    QVERIFY(store.isDirty());
    QVERIFY(written.wait(2000));
    // Three producers were given and one ran: the last, whose edit number is 2. The two before it
    // were dropped uncalled.
    QCOMPARE(made, 1);
    QCOMPARE(readAll(dataPath()), QByteArray("{\"edit\":2}"));

    // A later save of bytes replaces a pending producer, and flush makes them now.
    store.saveDeferred([&made] { ++made; return QJsonObject{{"late", 1}}; });
    store.save("{\"plain\":1}");
    store.flush();
    // Still 1: the replaced producer was never run, not even to throw its result away.
    QCOMPARE(made, 1);
    QCOMPARE(readAll(dataPath()), QByteArray("{\"plain\":1}"));

    // A producer with nothing to give writes nothing.
    store.saveDeferred([] { return QJsonObject(); });
    // An empty object plays the part that an empty byte array plays for a direct save. The store
    // ends up with nothing due instead of trying again.
    store.flush();
    // The two writes are the ones of {"edit":2} and {"plain":1}.
    QCOMPARE(store.writeCount(), 2);
    QVERIFY(!store.isDirty());
}

// A document of about a megabyte: its write takes long enough for the next
// edits to come while it is under way.
QByteArray largeDocument(int n)
{
    // The padding is 2 to the power of 20, or 1048576, bytes. With n = 1 the frame adds 16 more,
    // so the document has 1048592 bytes.
    return "{\"n\":" + QByteArray::number(n) + ",\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"}";
}

int numberIn(const QByteArray &document)
{
    // Gives -1 for a file that does not parse or has no number, so a half-written document would
    // show up as a step backwards in the burst test.
    return QJsonDocument::fromJson(document).object().value("n").toInt(-1);
}

// Edits whose time comes while a write is under way wait for it: every write
// that lands is newer than the one before, and the last holds the last edit.
// The interface thread only hands the document over.
void TestStateStore::burstLandsInOrder()
{
    StateStore store(folder());
    QList<int> landed;
    // Reads the file at the moment each write is reported, which records what was on disk then and
    // not just how it ended. With the test object as context, the lambda runs in the test's
    // thread.
    connect(&store, &StateStore::written, this,
            [&] { landed << numberIn(readAll(dataPath())); });
    const int edits = 30;
    // Counts the edits that arrived while the store was still writing. Without any, the run would
    // say nothing about edits that have to wait, which is why it is checked to be above zero
    // afterwards.
    int overlapped = 0;
    for (int n = 0; n < edits; ++n) {
        store.saveDeferred([n] {
            return QJsonObject{{"n", n}, {"pad", QString(1 << 20, QLatin1Char('x'))}};
        });
        overlapped += store.isWriting();
        // Makes the edit due at once. If a write is under way, the store has to remember that this
        // one is due, and a later edit may take its place.
        QVERIFY(expire(writeTimerOf(store)));
        QVERIFY(store.isWriting());   // handed over, not written here
        // Lets pending events through after edits 0, 3, 6 and so on, so that finished writes can
        // be reported in the middle of the burst. In between, edits pile up unreported; both
        // orders are thus exercised.
        if (n % 3 == 0)
            QCoreApplication::processEvents();
    }
    QVERIFY(overlapped > 0);
    // Runs the event loop until the last waiting document is on disk, since nothing in the loop
    // above waits for it.
    QTRY_VERIFY(!store.isDirty());
    QVERIFY(!landed.isEmpty());
    QCOMPARE(landed.last(), edits - 1);
    // Strictly rising, but gaps are allowed: 0, 3, 7, 29 would pass, because an edit that is
    // replaced while waiting need not be written. A repeated or smaller number means that an older
    // document came back.
    for (int i = 1; i < landed.size(); ++i)
        QVERIFY2(landed.at(i) > landed.at(i - 1), qPrintable(QString::number(landed.at(i))));
    // One signal for each counted write, also when writes follow each other closely.
    QCOMPARE(store.writeCount(), landed.size());
    QCOMPARE(numberIn(readAll(dataPath())), edits - 1);
}

void TestStateStore::writeInProgressLandsFirst_data()
{
    // The two columns are independent flags, but with the store destroyed no newer edit is tried:
    // that case is only about the write already begun.
    QTest::addColumn<bool>("newerDue");
    QTest::addColumn<bool>("destroyed");   // else flushed, as at quit
    QTest::newRow("flush, nothing newer") << false << false;
    QTest::newRow("flush, a newer edit due") << true << false;
    QTest::newRow("store destroyed") << false << true;
}

// A flush (at quit, on a signal, at session end) waits for the write under way,
// then writes what is still due; a store that goes lets its write land.
void TestStateStore::writeInProgressLandsFirst()
{
    QFETCH(bool, newerDue);
    QFETCH(bool, destroyed);
    // Declared before the store, so it outlives it and can take the lines logged while the store
    // is being destroyed.
    LogCapture log;
    auto store = std::make_unique<StateStore>(folder());
    QSignalSpy written(store.get(), &StateStore::written);
    // The size matters: the write should still be going on when the next lines run, and the check
    // of isWriting below insists on it.
    store->save(largeDocument(1));
    QVERIFY(expire(writeTimerOf(*store)));
    QVERIFY(store->isWriting());
    if (newerDue)
        store->save(largeDocument(2));
    if (destroyed) {
        store.reset();
        // Read straight after the store is gone. The destructor must have waited for its writer,
        // or the file would be missing or short.
        QCOMPARE(readAll(dataPath()), largeDocument(1));
        return;
    }
    // True means that what was due is on disk, which covers both the write under way and the newer
    // document after it.
    QVERIFY(store->flush());
    QVERIFY(!store->isDirty());
    const QByteArray last = largeDocument(newerDue ? 2 : 1);
    QCOMPARE(readAll(dataPath()), last);
    QCOMPARE(written.count(), newerDue ? 2 : 1);
    // The older document has its own line first. It is finished and logged, not abandoned in
    // favour of the newer one.
    QStringList saved{savedLine(largeDocument(1), dataPath())};
    if (newerDue)
        saved << savedLine(last, dataPath());
    QCOMPARE(log.lines(), saved);
}

// The older document of a failed write is not tried again once a newer one is
// due; failure and recovery are told as ever.
void TestStateStore::failedWriteNeverReturnsOverANewerOne()
{
    // A folder at the file's place makes the final replacement fail with EISDIR. Having something
    // inside also stops it from being removed as an empty folder.
    QVERIFY(QDir().mkpath(dataPath() + "/inner"));
    StateStore store(folder());
    QSignalSpy failed(&store, &StateStore::writeFailed);
    QSignalSpy recovered(&store, &StateStore::writeRecovered);
    store.save("{\"n\":1}");
    QVERIFY(expire(writeTimerOf(store)));
    // The failing write has been handed over but not yet reported, so the save below arrives
    // between its start and its failure.
    QVERIFY(store.isWriting());
    store.save("{\"n\":2}");
    QTRY_COMPARE(failed.count(), 1);
    // The text is compared with Qt's own wording for the error code, so the test does not depend
    // on the language or the system's phrasing.
    QCOMPARE(store.failure(), qt_error_string(EISDIR));
    QVERIFY(store.isDirty());

    QVERIFY(QDir(dataPath()).removeRecursively());
    // Fires the retry, which has to take the document that is due now. Had the store put the
    // failed {"n":1} back in place, it would land here over the newer one.
    QVERIFY(expireAndLand(store.findChild<QTimer *>(QStringLiteral("retryTimer")), store));
    QCOMPARE(recovered.count(), 1);
    QVERIFY(store.failure().isEmpty());
    QCOMPARE(readAll(dataPath()), QByteArray("{\"n\":2}"));
    QVERIFY(!store.isDirty());
}

void TestStateStore::probe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("pinned");    // invalid: not found
    QTest::addColumn<QVariant>("opacity");   // invalid: not found
    QTest::addColumn<QStringList>("log");

    // An invalid variant stands for "not found", which false or 0 could not do, as both are
    // possible found values.
    const QVariant none;
    const auto row = [](const char *name, const QByteArray &bytes, const QVariant &pinned,
                        const QVariant &opacity, const QStringList &log = {}) {
        QTest::newRow(name) << bytes << pinned << opacity << log;
    };
    // The object holding `inner` sits at `depth` below the root.
    const auto nest = [](int depth, const QByteArray &inner) {
        // Wraps from the inside out: depth 2 gives {"k1":{"k0":inner}}, and depth 0 would give
        // inner itself as the root.
        QByteArray doc = inner;
        for (int i = 0; i < depth; ++i)
            doc = "{\"k" + QByteArray::number(i) + "\":" + doc + "}";
        return doc;
    };

    // A file without content has no preferences and is not broken JSON either, so this row and the
    // next expect no warning.
    row("empty", "", none, none);
    row("white space only", " \n\t ", none, none);
    // The fraction 0.8 comes back as 80: the result is in percent whichever way the file gives it.
    row("pinned inside win", R"({"lists":{},"win":{"pinned":true,"opacity":0.8}})", true, 80.0);
    // The root is depth 0 and the search goes down to depth 5. The rows with 6 and 7 show that
    // nothing below that is looked at.
    row("depth 5 found", nest(5, R"({"pinned":false})"), false, none);
    row("depth 6 not found", nest(6, R"({"pinned":true})"), none, none);
    row("seven deep not found", nest(7, R"({"pinned":true})"), none, none);
    // The array sits at depth 4 and its element at depth 5, just within reach. In the next row
    // they sit at 5 and 6, and the element is not searched.
    row("array element counts as a level", nest(4, R"([{"pinned":true}])"), true, none);
    row("array element beyond depth 5", nest(5, R"([{"pinned":true}])"), none, none);
    // A value of the wrong type does not end the search. The string is passed over and the boolean
    // in a child object, under the other key, is used.
    row("string pinned skipped, later alwaysOnTop taken",
        R"({"pinned":"yes","win":{"alwaysOnTop":true}})", true, none);
    // The order in the text has no effect: alwaysOnTop stands first with false, but pinned is
    // asked for first and gives true.
    row("pinned tried before alwaysOnTop", R"({"alwaysOnTop":false,"pinned":true})", true, none);
    // Both keys would match. The object's own value wins before any child is entered, so the
    // result is true.
    row("own keys before children", R"({"a":{"pinned":false},"pinned":true})", true, none);
    // Children are visited in sorted key order, which is how Qt's JSON objects list their keys.
    // Here "a" is entered before "b" although it stands later in the text.
    row("children in key order", R"({"b":{"pinned":false},"a":{"pinned":true}})", true, none);
    // The match under "a" lies one level deeper than the one under "b" and still wins, so the
    // search finishes one branch before it starts the next.
    row("depth first", R"({"a":{"x":{"pinned":true}},"b":{"pinned":false}})", true, none);
    // Element 0 has no such key, element 1 gives false and ends the search. A found false is a
    // result, so the true in element 2 is not reached.
    row("arrays in index order", R"({"l":[{"x":1},{"pinned":false},{"pinned":true}]})", false,
        none);
    // 1.5 is read as a fraction and gives 150, while 20 in the next row stays 20. The value above
    // 100 is handed on as it is, not limited here.
    row("opacity 1.5 is a fraction", R"({"win":{"opacity":1.5}})", none, 150.0);
    row("opacity 20 is percent", R"({"win":{"opacity":20}})", none, 20.0);
    row("opacity string skipped", R"({"opacity":"90","win":{"opacity":60}})", none, 60.0);
    // The root may be an array too. The opacity of 1 counts as a fraction and so means 100, not
    // one percent.
    row("array root", R"([{"alwaysOnTop":false,"opacity":1}])", false, 100.0);

    const QByteArray broken(R"({"win":{"pinned":true,}})");
    QJsonParseError error;
    // Takes the expected message from the same parser, so that the row does not depend on the
    // wording of a particular Qt release.
    QJsonDocument::fromJson(broken, &error);
    row("invalid json", broken, none, none,
        {QStringLiteral("WARN state store: invalid json \"%1\"").arg(error.errorString())});
}

void TestStateStore::probe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, pinned);
    QFETCH(QVariant, opacity);
    QFETCH(QStringList, log);

    LogCapture capture;
    const WindowPreferences prefs = StateStore::probeWindowPreferences(bytes);
    // For a row marked "not found" the variant is invalid and converts to false and 0, so these
    // four checks also fix the values the fields hold when nothing was found.
    QCOMPARE(prefs.pinnedFound, pinned.isValid());
    QCOMPARE(prefs.pinned, pinned.toBool());
    QCOMPARE(prefs.opacityFound, opacity.isValid());
    QCOMPARE(prefs.opacity, opacity.toDouble());
    QCOMPARE(capture.lines(), log);
}

void TestStateStore::unreadableFileIsKept_data()
{
    // The second column tells whether the content is worth keeping when it is no usable document.
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("kept");

    QTest::newRow("stray comma") << QByteArray("{\"lists\":{\"work\":{}},}") << true;
    QTest::newRow("cut off") << QByteArray("{\"lists\":{\"wo") << true;
    // Valid JSON, but the document has to be an object. Its content could still matter to the
    // user, so it is kept like broken text.
    QTest::newRow("array, not an object") << QByteArray("[{\"lists\":{}}]") << true;
    QTest::newRow("valid object") << QByteArray("{\"lists\":{}}") << false;
    // An empty or blank file holds nothing to lose. It is read normally and no copy is made of it.
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("white space only") << QByteArray("\n  \n") << false;
}

void TestStateStore::unreadableFileIsKept()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, kept);
    writeFile(dataPath(), existing);
    ManualClock clock;
    clock.setNow(kKeepTime);
    // The name joins the file's own name, the reason and the clock's time: 5 March 2024, 14:07:09
    // becomes 20240305-140709.
    const QString copy = dataPath() + QStringLiteral(".unreadable-20240305-140709");

    LogCapture log;
    StateStore store(folder(), clock);
    QSignalSpy written(&store, &StateStore::written);
    // Kept aside as soon as it is read, so that the user can be told its name.
    const LoadResult loaded = store.load();
    QCOMPARE(loaded.outcome, kept ? Outcome::KeptAside : Outcome::Read);
    QCOMPARE(loaded.keptPath, kept ? copy : QString());
    QVERIFY(loaded.bytes.isEmpty() || !kept);
    QCOMPARE(loaded.writePath, dataPath());
    // A kept file is moved away during the load, so its place is free even before anything is
    // saved.
    QCOMPARE(QFile::exists(dataPath()), !kept);
    store.save("{\"new\":1}");
    store.flush();

    QCOMPARE(written.count(), 1);
    QCOMPARE(readAll(dataPath()), QByteArray("{\"new\":1}"));
    QStringList expectedLog{savedLine("{\"new\":1}", dataPath())};
    if (kept) {
        QCOMPARE(readAll(copy), existing);
        QCOMPARE(entries(folder()),
                 (QStringList{"data.json", "data.json.unreadable-20240305-140709"}));
        // Put in front because the move happened at load time, before the first write was logged.
        expectedLog.prepend(QStringLiteral("INFO state store: kept unreadable file as \"%1\"").arg(copy));
    } else {
        QCOMPARE(entries(folder()), QStringList{QStringLiteral("data.json")});
    }
    QCOMPARE(log.lines(), expectedLog);

    // Once this store has written the file it is its own: later writes replace it.
    const QStringList after = entries(folder());
    // Broken text is put there behind the store's back after its first write. No second copy may
    // appear, so the folder listing has to stay as it was.
    writeFile(dataPath(), "{broken");
    store.save("{\"new\":2}");
    store.flush();
    QCOMPARE(readAll(dataPath()), QByteArray("{\"new\":2}"));
    QCOMPARE(entries(folder()), after);
}

void TestStateStore::keptNameNeverOverwritesEarlierCopies()
{
    writeFile(dataPath(), "third");
    // Two names are taken in advance. The plain one counts as the first, so numbering starts at
    // "-2" and the next free name here ends in "-3".
    const QString base = dataPath() + QStringLiteral(".unreadable-20240305-140709");
    writeFile(base, "first");
    writeFile(base + "-2", "second");
    ManualClock clock;
    clock.setNow(kKeepTime);

    LogCapture log;
    StateStore store(folder(), clock);
    QCOMPARE(store.load().keptPath, base + "-3");
    store.save("{}");
    store.flush();

    // The file contents, not just the names, are compared: a move onto a taken name would silently
    // replace the earlier copy.
    QCOMPARE(readAll(base), QByteArray("first"));
    QCOMPARE(readAll(base + "-2"), QByteArray("second"));
    QCOMPARE(readAll(base + "-3"), QByteArray("third"));
    QCOMPARE(readAll(dataPath()), QByteArray("{}"));
    QCOMPARE(log.lines().value(0),
             QStringLiteral("INFO state store: kept unreadable file as \"%1-3\"").arg(base));
}

void TestStateStore::fileThatCannotBeKeptIsNotReplaced()
{
    writeFile(dataPath(), "{not json");
    // With the immutable flag set, the file can be neither moved nor replaced, not even by root.
    // That leaves a separate file for this run as the only place to write.
    auto immutable = std::make_unique<Immutable>(dataPath());
    if (!immutable->isOn())
        QSKIP("chattr +i is not available here");

    ManualClock clock;
    clock.setNow(kKeepTime);
    // A different middle part from the kept copies: this file holds the new document of the run,
    // not the old unreadable one.
    const QString session = dataPath() + QStringLiteral(".session-20240305-140709");
    LogCapture log;
    StateStore store(folder(), clock);
    QSignalSpy written(&store, &StateStore::written);
    const LoadResult loaded = store.load();
    QCOMPARE(loaded.outcome, Outcome::CannotKeepAside);
    QVERIFY(loaded.refused());
    QCOMPARE(loaded.writePath, session);
    QCOMPARE(log.lines().size(), 2);
    // Only the beginning is compared, because the reason that follows depends on how the system
    // reports the failed move.
    const QString prefix =
        QStringLiteral("WARN state store: cannot keep unreadable file \"%1\" ").arg(dataPath());
    QVERIFY2(log.lines().first().startsWith(prefix), qPrintable(log.lines().first()));
    QCOMPARE(log.lines().last(),
             QStringLiteral("INFO state store: this run writes to \"%1\"").arg(session));

    // The run's document goes beside it, for the whole run, even once it could move.
    store.save("{\"new\":1}");
    store.flush();
    // This calls the guard's own release through the arrow, which lifts the flag; the unique_ptr
    // goes on owning the object.
    immutable->release();
    store.save("{\"new\":2}");
    store.flush();
    QCOMPARE(written.count(), 2);
    // The file could be replaced by now, but the path was settled at load. Switching back would
    // put the run's document over tasks that were never kept.
    QCOMPARE(readAll(dataPath()), QByteArray("{not json"));
    QCOMPARE(readAll(session), QByteArray("{\"new\":2}"));
    QCOMPARE(entries(folder()), (QStringList{"data.json", "data.json.session-20240305-140709"}));
}

void TestStateStore::unsafeFileIsRefusedAndLeftInPlace_data()
{
    QTest::addColumn<int>("thing");
    // The kind is checked twice, before the load to prove that the setup worked and after the
    // write to prove that the thing was left alone.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    const qint64 tooLarge = StateStore::kMaxDocumentBytes + 1;
    QTest::newRow("fifo") << int(Fifo) << "fifo" << int(Outcome::NotRegularFile);
    QTest::newRow("link to /dev/zero") << int(LinkToZero) << "link to device"
                                       << int(Outcome::NotRegularFile);
    QTest::newRow("link to a fifo") << int(LinkToFifo) << "link to fifo"
                                    << int(Outcome::NotRegularFile);
    // A dangling link is not treated as a missing file. It is refused, so that no new document is
    // created at whatever place the link means.
    QTest::newRow("link to nothing") << int(LinkToNothing) << "link to nothing"
                                     << int(Outcome::NotRegularFile);
    QTest::newRow("folder") << int(Folder) << "folder" << int(Outcome::NotRegularFile);
    QTest::newRow("one byte over the limit")
        << int(SparseTooLarge) << QStringLiteral("file of %1 bytes").arg(tooLarge)
        << int(Outcome::TooLarge);
}

// Read, it would hang the start (a FIFO without a writer), never end (a
// device) or exhaust memory: it is refused unopened and never touched, and
// the run's document is written to a file of its own.
void TestStateStore::unsafeFileIsRefusedAndLeftInPlace()
{
    QFETCH(int, thing);
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    // This fifo lies outside the data folder, so that the listing at the end holds just the link
    // and the run's own file.
    const QByteArray fifo = QFile::encodeName(m_dir->filePath("pipe"));
    switch (thing) {
    case Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(dataPath()).constData(), 0600), 0);
        break;
    case LinkToZero:
        QVERIFY(QFile::link("/dev/zero", dataPath()));
        break;
    case LinkToFifo:
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(QFile::decodeName(fifo), dataPath()));
        break;
    case LinkToNothing:
        QVERIFY(QFile::link(m_dir->filePath("unmounted/data.json"), dataPath()));
        break;
    case Folder:
        QVERIFY(QDir().mkpath(dataPath()));
        break;
    // The braces end the life of the file object, which closes it before the store looks at it.
    case SparseTooLarge: {
        QFile file(dataPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(StateStore::kMaxDocumentBytes + 1));   // sparse: no real disk
        break;
    }
    }
    QCOMPARE(kindAt(dataPath()), kind);
    ManualClock clock;
    clock.setNow(kKeepTime);
    const QString session = dataPath() + QStringLiteral(".session-20240305-140709");

    LogCapture log;
    StateStore store(folder(), clock);
    const LoadResult loaded = store.load();
    QCOMPARE(int(loaded.outcome), outcome);
    QVERIFY(loaded.refused());
    QVERIFY(loaded.bytes.isEmpty());
    QCOMPARE(loaded.writePath, session);
    // The limit itself appears in the message, not the size of the file found.
    const QString reason = outcome == int(Outcome::TooLarge)
        ? QStringLiteral("larger than %1 bytes").arg(StateStore::kMaxDocumentBytes)
        : QStringLiteral("not a regular file");
    QCOMPARE(log.lines(),
             (QStringList{QStringLiteral("WARN state store: refused \"%1\" %2").arg(dataPath(), reason),
                          QStringLiteral("INFO state store: this run writes to \"%1\"").arg(session)}));

    store.save("{\"lists\":{}}");
    store.flush();
    QCOMPARE(readAll(session), QByteArray("{\"lists\":{}}"));
    // Still the same link, fifo, folder or size as before: neither the load nor the write went
    // through it.
    QCOMPARE(kindAt(dataPath()), kind);
    QCOMPARE(entries(folder()), (QStringList{"data.json", "data.json.session-20240305-140709"}));
}

// The limit itself still reads; one byte more does not (above, sparse).
void TestStateStore::sizeLimit()
{
    // The opening {"pad":" has 8 bytes and the closing "} has 2, hence the 10 taken off to land
    // exactly on the limit.
    QByteArray document = "{\"pad\":\"" + QByteArray(StateStore::kMaxDocumentBytes - 10, 'x') + "\"}";
    QCOMPARE(document.size(), StateStore::kMaxDocumentBytes);
    writeFile(dataPath(), document);
    StateStore store(folder());
    const LoadResult loaded = store.load();
    QCOMPARE(loaded.outcome, Outcome::Read);
    QCOMPARE(loaded.bytes.size(), StateStore::kMaxDocumentBytes);
}

void TestStateStore::failedWriteIsKeptAndRetried_data()
{
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<QString>("phrase");
    // The phrase tells how far the write came: "cannot open" when no new file could be started in
    // the folder, "commit failed" when it was started but could not be completed in place of
    // data.json.
    QTest::addColumn<int>("errorCode");

    QTest::newRow("data.json is a folder") << int(TargetIsFolder) << "commit failed" << EISDIR;
    QTest::newRow("data folder is a file") << int(FolderIsFile) << "cannot open" << ENOTDIR;
    QTest::newRow("old file cannot be replaced")
        << int(OldFileImmutable) << "commit failed" << EPERM;
    QTest::newRow("read-only folder") << int(ReadOnlyFolder) << "cannot open" << EACCES;
    QTest::newRow("read-only file system") << int(ReadOnlyDisk) << "cannot open" << EROFS;
    QTest::newRow("full disk") << int(FullDisk) << "commit failed" << ENOSPC;
}

// A write that fails keeps the document due, leaves the old file as it was,
// is logged once and tried again, slower each time, until the obstacle goes.
void TestStateStore::failedWriteIsKeptAndRetried()
{
    QFETCH(int, obstacle);
    QFETCH(QString, phrase);
    QFETCH(int, errorCode);

    const QByteArray old("{\"lists\":{\"work\":{}}}");
    std::unique_ptr<Immutable> immutable;
    std::unique_ptr<SmallDisk> disk;
    // The small disk is mounted over the data folder, so this has to come before any file is put
    // there; files written earlier would be hidden beneath it.
    if (obstacle == ReadOnlyDisk || obstacle == FullDisk) {
        disk = std::make_unique<SmallDisk>(folder());
        if (!disk->isOn())
            QSKIP("no right to mount a tmpfs here");
    }
    switch (obstacle) {
    case TargetIsFolder:
        QVERIFY(QDir().mkpath(dataPath() + "/inner"));
        break;
    case FolderIsFile:
        // The file takes the folder's own path, so that data.json has a parent that is no
        // directory.
        QVERIFY(QDir(folder()).removeRecursively());
        writeFile(folder(), old);
        break;
    case OldFileImmutable:
        writeFile(dataPath(), old);
        immutable = std::make_unique<Immutable>(dataPath());
        if (!immutable->isOn())
            QSKIP("chattr +i is not available here");
        break;
    case ReadOnlyFolder:
        // Root may write into the folder whatever its mode says, so this row could not fail as
        // expected.
        if (::geteuid() == 0)
            QSKIP("a folder's mode does not stop root; the read-only file system row stands in");
        writeFile(dataPath(), old);
        // Read and enter, but no write: the old file can still be read, while no new one can be
        // created beside it.
        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        break;
    case ReadOnlyDisk:
        writeFile(dataPath(), old);
        QVERIFY(disk->setReadOnly(true));
        break;
    case FullDisk:
        writeFile(dataPath(), old);
        // Filled after the old document is in place, so what runs out of room is the new one.
        QVERIFY(SmallDisk::fill(folder() + "/filler"));
        break;
    }
    // Taken with the obstacle in place. Comparing it after the failure shows that no temporary
    // file stayed behind, in the folder or beside it.
    const QStringList before = entries(m_dir->path()) + entries(folder());
    const QString reason = qt_error_string(errorCode);
    const QString failedLine =
        QStringLiteral("WARN state store: %1 \"%2\" \"%3\"").arg(phrase, dataPath(), reason);
    // This second message is expected from a flush, not from a failed attempt by a timer. It is
    // the one that tells of changes about to be lost.
    const QString unsavedLine =
        QStringLiteral("WARN state store: changes could not be saved \"%1\" \"%2\"")
            .arg(dataPath(), reason);

    LogCapture log;
    StateStore store(folder());
    QSignalSpy written(&store, &StateStore::written);
    QSignalSpy failed(&store, &StateStore::writeFailed);
    QSignalSpy recovered(&store, &StateStore::writeRecovered);
    QTimer *retry = store.findChild<QTimer *>(QStringLiteral("retryTimer"));
    QVERIFY(retry);
    store.save("{\"new\":1}");
    QVERIFY(expireAndLand(writeTimerOf(store), store));

    QCOMPARE(written.count(), 0);
    QVERIFY(store.isDirty());
    QCOMPARE(store.failure(), reason);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), reason);
    QCOMPARE(log.lines(), QStringList{failedLine});
    QCOMPARE(entries(m_dir->path()) + entries(folder()), before);   // nothing left behind
    // The old content is looked for where this row put it. With a folder as target it is the
    // folder's inner entry, and with a file in place of the folder it is that file.
    if (obstacle == TargetIsFolder)
        QCOMPARE(entries(dataPath()), QStringList{QStringLiteral("inner")});
    else
        QCOMPARE(readAll(obstacle == FolderIsFile ? folder() : dataPath()), old);

    // Tried again after 1 s, then twice as long each time up to a minute,
    // saying nothing more while the reason stays the same.
    QList<int> pauses;
    // Each round notes the pause and then fires the timer by hand, so more than two minutes of
    // waiting pass at once. The failed attempt has to start the timer again for the next round.
    for (int i = 0; i < 8; ++i) {
        QVERIFY(retry->isActive());
        pauses << retry->interval();
        QVERIFY(expireAndLand(retry, store));
    }
    // The step after 32000 would be 64000 and is cut to 60000, where it then stays.
    QCOMPARE(pauses, (QList<int>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    QCOMPARE(log.lines(), QStringList{failedLine});
    QCOMPARE(failed.count(), 1);

    // A newer save replaces what waits; a flush (as at quit) tries at once
    // and says the changes could not be saved, once.
    store.save("{\"new\":2}");
    // False tells the caller that the document is still unsaved. The second call tries again but
    // repeats neither of the two messages.
    QVERIFY(!store.flush());
    QVERIFY(!store.flush());
    QCOMPARE(log.lines(), (QStringList{failedLine, unsavedLine}));
    // A failed flush leaves the retry running, so a program that does not quit after all still
    // gets its changes saved.
    QVERIFY(retry->isActive());
    QCOMPARE(written.count(), 0);

    // The obstacle goes: the next retry writes the latest document.
    switch (obstacle) {
    case TargetIsFolder:
        QVERIFY(QDir(dataPath()).removeRecursively());
        break;
    case FolderIsFile:
        // Only the blocking file is removed. The folder is not made again here, so the retry has
        // to create it.
        QVERIFY(QFile::remove(folder()));
        break;
    case OldFileImmutable:
        immutable->release();
        break;
    case ReadOnlyFolder:
        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner
                                                    | QFile::ExeOwner));
        break;
    case ReadOnlyDisk:
        QVERIFY(disk->setReadOnly(false));
        break;
    case FullDisk:
        QVERIFY(QFile::remove(folder() + "/filler"));
        break;
    }
    // Drops the failure lines, so that the next comparison covers just the recovery.
    log.clear();
    QVERIFY(expireAndLand(retry, store));
    // The document that lands is the second one. The first was replaced while it waited and is
    // never written.
    QCOMPARE(written.count(), 1);
    QCOMPARE(recovered.count(), 1);
    QVERIFY(!store.isDirty());
    QVERIFY(store.failure().isEmpty());
    QVERIFY(!retry->isActive());
    QCOMPARE(readAll(dataPath()), QByteArray("{\"new\":2}"));
    // The recovery is announced before the line about the saved bytes.
    QCOMPARE(log.lines(), (QStringList{"INFO state store: saving again after failure",
                                       savedLine("{\"new\":2}", dataPath())}));
    // With nothing left to write a flush succeeds. The count of 1 also shows that failed attempts
    // are not counted as writes.
    QVERIFY(store.flush());
    QCOMPARE(store.writeCount(), 1);
}

// Another reason is logged and told again; after a success the first pause is
// 1 s again.
void TestStateStore::newReasonIsLoggedAndTold()
{
    QVERIFY(QDir().mkpath(dataPath() + "/inner"));
    LogCapture log;
    StateStore store(folder());
    QSignalSpy failed(&store, &StateStore::writeFailed);
    QSignalSpy recovered(&store, &StateStore::writeRecovered);
    QTimer *retry = store.findChild<QTimer *>(QStringLiteral("retryTimer"));
    store.save("{\"a\":1}");
    // The flush is the first failure and sets the pause to 1000. The retry below is the second
    // failure and doubles it to 2000.
    QVERIFY(!store.flush());
    QVERIFY(expireAndLand(retry, store));
    QCOMPARE(retry->interval(), 2000);

    // Changes the obstacle while the store is still failing: the folder itself is now a file, and
    // the error becomes ENOTDIR.
    QVERIFY(QDir(folder()).removeRecursively());
    writeFile(folder(), "in the way");
    QVERIFY(expireAndLand(retry, store));
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.at(0).first().toString(), qt_error_string(EISDIR));
    QCOMPARE(failed.at(1).first().toString(), qt_error_string(ENOTDIR));
    // The three are the failed commit, the unsaved changes told by the flush, and the failed
    // opening. The retry that failed for the same reason as before added none.
    QCOMPARE(log.lines().filter(QStringLiteral("WARN state store: ")).size(), 3);
    QCOMPARE(log.lines().at(2), QStringLiteral("WARN state store: cannot open \"%1\" \"%2\"")
                                    .arg(dataPath(), qt_error_string(ENOTDIR)));

    QVERIFY(QFile::remove(folder()));
    QVERIFY(expireAndLand(retry, store));
    QCOMPARE(recovered.count(), 1);
    QVERIFY(QFile::remove(dataPath()));
    // The first obstacle again, now as an empty folder, which a file cannot replace either.
    QVERIFY(QDir().mkpath(dataPath()));
    store.save("{\"a\":2}");
    QVERIFY(!store.flush());
    QCOMPARE(retry->interval(), 1000);
    // The reason is the same as the very first one, but a success lay between, so it is told anew.
    QCOMPARE(failed.count(), 3);
}

// People link data.json into a synced or backed-up folder: every write
// reaches the target, and the link stays a link.
void TestStateStore::linkedFileStaysLinked()
{
    const QString target = linkIntoSyncedFolder("{\"lists\":{}}");
    QVERIFY(!target.isEmpty());
    LogCapture log;
    StateStore store(folder());
    QSignalSpy written(&store, &StateStore::written);
    const LoadResult loaded = store.load();
    QCOMPARE(loaded.outcome, Outcome::Read);
    QCOMPARE(loaded.bytes, QByteArray("{\"lists\":{}}"));

    // Two rounds, because a first write that replaced the link by a plain file would be noticed
    // again by the second, which would no longer reach the target.
    for (const QByteArray &edit : {QByteArray("{\"edit\":1}"), QByteArray("{\"edit\":2}")}) {
        store.save(edit);
        store.flush();
        QCOMPARE(readAll(target), edit);
        QCOMPARE(QFile::symLinkTarget(dataPath()), target);
        // Checks both halves in one string: the name is still a link, and what it leads to has the
        // length of the new document.
        QCOMPARE(kindAt(dataPath()), QStringLiteral("link to file of %1 bytes").arg(edit.size()));
    }
    QCOMPARE(written.count(), 2);
    QCOMPARE(entries(folder()), QStringList{QStringLiteral("data.json")});
    // The target's folder is listed too, since a write through the link might leave its temporary
    // file there.
    QCOMPARE(entries(syncedFolder()), QStringList{QStringLiteral("tasks.json")});
    QCOMPARE(log.lines().size(), 2);
}

// What a linked file held that cannot be read is copied beside the link; the
// link stays and its target gets this run's document.
void TestStateStore::linkedUnreadableFileIsCopiedAside()
{
    // Cut off after 13 bytes, so it does not parse. It differs from the unlinked case in that
    // moving data.json would only move the link.
    const QString target = linkIntoSyncedFolder("{\"lists\":{\"wo");
    QVERIFY(!target.isEmpty());
    ManualClock clock;
    clock.setNow(kKeepTime);
    const QString copy = dataPath() + QStringLiteral(".unreadable-20240305-140709");

    LogCapture log;
    StateStore store(folder(), clock);
    const LoadResult loaded = store.load();
    QCOMPARE(loaded.outcome, Outcome::KeptAside);
    QCOMPARE(loaded.keptPath, copy);
    QCOMPARE(loaded.writePath, dataPath());
    // The text starts with "file", not "link to": the copy holds the bytes themselves and keeps
    // them when the target is overwritten below.
    QCOMPARE(kindAt(copy), QStringLiteral("file of 13 bytes"));
    QCOMPARE(readAll(copy), QByteArray("{\"lists\":{\"wo"));
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("INFO state store: kept unreadable file as \"%1\"").arg(copy)});

    store.save("{\"new\":1}");
    store.flush();
    QCOMPARE(readAll(target), QByteArray("{\"new\":1}"));
    QCOMPARE(QFile::symLinkTarget(dataPath()), target);
    QCOMPARE(readAll(copy), QByteArray("{\"lists\":{\"wo"));
    QCOMPARE(entries(folder()), (QStringList{"data.json", "data.json.unreadable-20240305-140709"}));
    QCOMPARE(entries(syncedFolder()), QStringList{QStringLiteral("tasks.json")});
}

void TestStateStore::partlyUnreadableFileIsCopiedAside_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("data.json") << false;
    QTest::newRow("linked data.json") << true;
}

// The rest of the document is used, so the file is copied, not moved: the
// copy is made durably before the first write replaces data.json.
void TestStateStore::partlyUnreadableFileIsCopiedAside()
{
    QFETCH(bool, linked);
    const QByteArray original(R"({"lists":{"work":{"tasks":{"a":{"text":"Old format"}}}}})");
    // The path of the file that really holds the bytes in either row, so the checks below are the
    // same for both.
    const QString target = linked ? linkIntoSyncedFolder(original) : dataPath();
    if (!linked)
        writeFile(dataPath(), original);
    ManualClock clock;
    clock.setNow(kKeepTime);
    const QString copy = dataPath() + QStringLiteral(".unreadable-20240305-140709");

    LogCapture log;
    StateStore store(folder(), clock);
    const LoadResult loaded = store.load();
    // The JSON is sound, so the load is content. It is the caller who finds that part of it cannot
    // be used and then asks for the copy, handing back the bytes that were loaded.
    QCOMPARE(loaded.outcome, Outcome::Read);
    QCOMPARE(store.keepCopyAside(loaded.bytes), copy);
    QCOMPARE(log.lines(), QStringList{QStringLiteral(
                              "INFO state store: kept a copy of partly unreadable file as \"%1\"")
                                          .arg(copy)});
    QCOMPARE(kindAt(copy), QStringLiteral("file of %1 bytes").arg(original.size()));
    QCOMPARE(readAll(copy), original);
    // The original is still in place after the copy, unlike a file that is unreadable as a whole
    // and gets moved.
    QCOMPARE(readAll(target), original);

    store.save("{\"lists\":{\"work\":{\"tasks\":[]}}}");
    store.flush();
    QCOMPARE(readAll(target), QByteArray("{\"lists\":{\"work\":{\"tasks\":[]}}}"));
    QCOMPARE(readAll(copy), original);
    QCOMPARE(QFileInfo(dataPath()).isSymLink(), linked);
    QCOMPARE(entries(folder()), (QStringList{"data.json", "data.json.unreadable-20240305-140709"}));
}

// A stray Latin-1 byte in one task's text: every task is still read (that
// character as U+FFFD), and the file as it was is copied aside before the
// first write replaces it.
void TestStateStore::bytesThatAreNotUtf8AreMended()
{
    // The byte e9 is followed by a quote, which cannot continue a UTF-8 sequence. Replacing just
    // that byte leaves the quote and the rest of the JSON intact.
    const QByteArray original("{\"lists\":{\"work\":{\"tasks\":[{\"id\":\"t1\",\"text\":\"Caf\xe9\"},"
                              "{\"id\":\"t2\",\"text\":\"Stamps\"}]}}}");
    writeFile(dataPath(), original);
    ManualClock clock;
    clock.setNow(kKeepTime);
    const QString copy = dataPath() + QStringLiteral(".unreadable-20240305-140709");

    StateStore store(folder(), clock);
    const LoadResult loaded = store.load();
    QCOMPARE(loaded.outcome, Outcome::Read);
    QVERIFY(loaded.mended);
    // The load makes this copy by itself. The outcome is still Read, so a caller has to look at
    // the kept path as well to tell the user about it.
    QCOMPARE(loaded.keptPath, copy);
    // The copy has the original byte, while the loaded text has the replacement character, from
    // which that byte could not be recovered.
    QCOMPARE(readAll(copy), original);
    const QJsonArray tasks = QJsonDocument::fromJson(loaded.bytes)
                                 .object()["lists"].toObject()["work"].toObject()["tasks"].toArray();
    QCOMPARE(tasks.size(), 2);
    QCOMPARE(tasks[0].toObject()["text"].toString(), QStringLiteral("Caf\uFFFD"));
    QCOMPARE(tasks[1].toObject()["text"].toString(), QStringLiteral("Stamps"));
    QCOMPARE(readAll(dataPath()), original);   // untouched until the first write
}

// No room for the copy: data.json is left as it is and the run's document
// goes to a file of its own.
void TestStateStore::copyThatCannotBeMadeLeavesTheFile()
{
    SmallDisk disk(folder());
    if (!disk.isOn())
        QSKIP("no right to mount a tmpfs here");
    const QByteArray original(R"({"lists":{"work":{"tasks":"not a list"}}})");
    writeFile(dataPath(), original);
    // Done after the original is written and before the store exists, so the copy is the first
    // thing to run out of room.
    QVERIFY(SmallDisk::fill(folder() + "/filler"));
    ManualClock clock;
    clock.setNow(kKeepTime);
    const QString session = dataPath() + QStringLiteral(".session-20240305-140709");

    LogCapture log;
    StateStore store(folder(), clock);
    // An empty path is how the failure is reported. By then the store has already changed where it
    // will write, which the next check reads.
    QVERIFY(store.keepCopyAside(store.load().bytes).isEmpty());
    QCOMPARE(store.writePath(), session);
    QCOMPARE(log.lines(),
             (QStringList{QStringLiteral("WARN state store: cannot keep a copy of \"%1\" \"%2\"")
                              .arg(dataPath(), qt_error_string(ENOSPC)),
                          QStringLiteral("INFO state store: this run writes to \"%1\"").arg(session)}));

    // With room again the copy could be made, but the run keeps to its own file and data.json
    // stays as it was.
    QVERIFY(QFile::remove(folder() + "/filler"));
    store.save("{\"lists\":{}}");
    QVERIFY(store.flush());
    QCOMPARE(readAll(session), QByteArray("{\"lists\":{}}"));
    QCOMPARE(readAll(dataPath()), original);
    QCOMPARE(entries(folder()), (QStringList{"data.json", "data.json.session-20240305-140709"}));
}

// The state data.json is in when the store starts, which decides whether leftover files may be
// removed.
enum DataFile { Regular, Linked, NoFile, Unreadable };

void TestStateStore::leftoverTemporariesGoOnceRead_data()
{
    QTest::addColumn<int>("dataFile");
    QTest::addColumn<bool>("removed");
    QTest::newRow("data.json read") << int(Regular) << true;
    QTest::newRow("linked data.json read") << int(Linked) << true;
    // One of them may then be the best copy of the tasks there is.
    QTest::newRow("no data.json") << int(NoFile) << false;
    QTest::newRow("unreadable data.json") << int(Unreadable) << false;
}

// An interrupted write leaves a full copy of the tasks as .data.json.XXXXXX;
// the next start removes those and nothing else once data.json was read.
void TestStateStore::leftoverTemporariesGoOnceRead()
{
    QFETCH(int, dataFile);
    QFETCH(bool, removed);
    QString target;
    switch (dataFile) {
    case Regular:
        writeFile(dataPath(), "{}");
        break;
    case Linked:
        target = linkIntoSyncedFolder("{}");
        QVERIFY(!target.isEmpty());
        break;
    case NoFile:
        break;
    case Unreadable:
        writeFile(dataPath(), "{broken");
        break;
    }
    // The names that count have six letters or digits after the last dot, in any mix.
    const QStringList leftovers{".data.json.Ab3dE9", ".data.json.zzzzzz", ".data.json.000000"};
    // Each of these misses the pattern in one point: too short, too long, a wrong character, no
    // leading dot, another character in place of a dot, something after or before the name, or
    // another file's name.
    const QStringList lookAlikes{".data.json.Ab3dE", ".data.json.Ab3dE9x", ".data.json.Ab-dE9",
                                 "data.json.Ab3dE9", ".data.jsonxAb3dE9", ".data.json.Ab3dE9.bak",
                                 "x.data.json.Ab3dE9", ".tasks.json.Ab3dE9"};
    // In the linked folder the temporary files carry the target's name. A leftover named after
    // data.json there is not this store's, so it is listed among those that stay.
    const QStringList targetLeftovers{".tasks.json.Q1w2E3"};
    const QStringList targetLookAlikes{".data.json.Q1w2E3", ".tasks.json.Q1w2E"};
    for (const QString &name : leftovers + lookAlikes)
        writeFile(folder() + '/' + name, "{\"copy\":1}");
    // Not regular files: a folder, a link to a file, a fifo.
    QVERIFY(QDir().mkpath(folder() + "/.data.json.Folder/inside"));
    writeFile(m_dir->filePath("elsewhere"), "keep");
    QVERIFY(QFile::link(m_dir->filePath("elsewhere"), folder() + "/.data.json.LinkTo"));
    // Folder, LinkTo and FifoXx each have six letters, so these names do fit the pattern. Their
    // type alone keeps them from being removed.
    QCOMPARE(::mkfifo(QFile::encodeName(folder() + "/.data.json.FifoXx").constData(), 0600), 0);
    if (!target.isEmpty())
        for (const QString &name : targetLeftovers + targetLookAlikes)
            writeFile(syncedFolder() + '/' + name, "{\"copy\":1}");

    LogCapture log;
    StateStore store(folder());
    store.load();

    // Looks at the entry itself, so a link counts as present whether or not its target can be
    // found.
    const auto there = [](const QString &path) {
        struct stat entry;
        return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
    };
    // Reads as "gone if it should be removed, there if not", so one line serves all four rows.
    for (const QString &name : leftovers)
        QVERIFY2(there(folder() + '/' + name) != removed, qPrintable(name));
    for (const QString &name : lookAlikes + QStringList{".data.json.Folder", ".data.json.LinkTo",
                                                        ".data.json.FifoXx"})
        QVERIFY2(there(folder() + '/' + name), qPrintable(name));
    if (!target.isEmpty()) {
        for (const QString &name : targetLeftovers)
            QVERIFY2(!there(syncedFolder() + '/' + name), qPrintable(name));
        for (const QString &name : targetLookAlikes)
            QVERIFY2(there(syncedFolder() + '/' + name), qPrintable(name));
    }
    // If the clean-up had followed the link, this file outside the folder would have been lost or
    // changed.
    QCOMPARE(readAll(m_dir->filePath("elsewhere")), QByteArray("keep"));
    QCOMPARE(entries(folder() + "/.data.json.Folder"), QStringList{"inside"});

    const QStringList logged = log.lines().filter("leftover");
    if (removed) {
        // Three for a plain data.json. For a linked one the file in the target's folder is added,
        // which makes four in a single message.
        const int count = leftovers.size() + (target.isEmpty() ? 0 : targetLeftovers.size());
        QCOMPARE(logged, QStringList{QStringLiteral(
                             "INFO state store: removed %1 leftover temporary files").arg(count)});
    } else {
        QVERIFY(logged.isEmpty());
    }
}

// Asked for before a write, the file that write replaces is kept beside it,
// as it was on disk; the one backup is replaced the next time it is asked for.
void TestStateStore::backupKeepsWhatTheNextWriteReplaces()
{
    LogCapture log;
    StateStore store(folder());
    const QString backup = dataPath() + ".bak";
    QCOMPARE(store.backupPath(), backup);

    // No file yet: nothing to keep.
    store.keepBackupBeforeNextWrite();
    // The request is used up by this write although there was nothing to keep. That is why the
    // test asks again before the second one.
    store.save("{\"v\":1}");
    store.flush();
    QCOMPARE(entries(folder()), QStringList{"data.json"});

    store.keepBackupBeforeNextWrite();
    store.save("{\"v\":2}");
    store.flush();
    QCOMPARE(readAll(backup), QByteArray("{\"v\":1}"));
    QCOMPARE(readAll(dataPath()), QByteArray("{\"v\":2}"));
    // The first line belongs to the first save and is skipped. The backup is logged before the
    // write it protects against, which is the order it has to happen in.
    QCOMPARE(log.lines().mid(1), (QStringList{QStringLiteral("INFO state store: kept backup \"%1\"").arg(backup),
                                               savedLine("{\"v\":2}", dataPath())}));

    // Only the next write keeps one.
    store.save("{\"v\":3}");
    // The backup still holds version 1 after this write. Had version 3 made one of its own, it
    // would hold version 2.
    store.flush();
    QCOMPARE(readAll(backup), QByteArray("{\"v\":1}"));

    // The file as it is on disk, also when something else wrote it.
    writeFile(dataPath(), "{\"v\":\"by hand\"}");
    store.keepBackupBeforeNextWrite();
    // The backup has to be taken from the file. The store's own idea of the last document, version
    // 2 or 3, would lose what was edited by hand.
    store.save("{\"v\":4}");
    store.flush();
    QCOMPARE(readAll(backup), QByteArray("{\"v\":\"by hand\"}"));
    QCOMPARE(readAll(dataPath()), QByteArray("{\"v\":4}"));
    QCOMPARE(entries(folder()), (QStringList{"data.json", "data.json.bak"}));   // no temporary left
    // The backup holds the same private data as the document, so neither the group nor others may
    // read it.
    QCOMPARE(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// The change is the user's own: without a backup it is still written.
void TestStateStore::writeGoesOnWhenNoBackupCanBeKept()
{
    writeFile(dataPath(), "{\"v\":1}");
    // A folder with something in it at the backup's path cannot be replaced by a file, so keeping
    // the backup fails while data.json itself can be written.
    QVERIFY(QDir().mkpath(dataPath() + ".bak/inner"));
    LogCapture log;
    StateStore store(folder());
    store.keepBackupBeforeNextWrite();
    store.save("{\"v\":2}");
    store.flush();
    QCOMPARE(readAll(dataPath()), QByteArray("{\"v\":2}"));
    QCOMPARE(store.writeCount(), 1);
    QCOMPARE(log.lines(), (QStringList{QStringLiteral("WARN state store: cannot keep backup \"%1\" \"%2\"")
                                           .arg(dataPath() + ".bak", qt_error_string(EISDIR)),
                                       savedLine("{\"v\":2}", dataPath())}));
    // The folder in the way is left as it was, not cleared to make room for the backup.
    QCOMPARE(entries(dataPath() + ".bak"), QStringList{"inner"});
}

void TestStateStore::backupHoldsTheDocumentStillDue_data()
{
    QTest::addColumn<bool>("deferred");
    // In the row with a write under way, the backup has to wait for that write and still come
    // before the next.
    QTest::addColumn<bool>("underWay");
    QTest::newRow("bytes") << false << false;
    QTest::newRow("a document made at hand-over") << true << false;
    QTest::newRow("an older write under way") << true << true;
}

// Asked for while a document is due, the backup holds that document (what
// data.json would hold by now), not the older file; it is kept by the writer
// thread at the next write, before that write and after any under way.
void TestStateStore::backupHoldsTheDocumentStillDue()
{
    QFETCH(bool, deferred);
    QFETCH(bool, underWay);
    StateStore store(folder());
    // The same compact text that the store makes from a deferred object, so one expected value
    // serves both ways of saving.
    const auto bytesOf = [](int v) { return "{\"v\":" + QByteArray::number(v) + '}'; };
    const auto save = [&](int v) {
        if (deferred)
            store.saveDeferred([v] { return QJsonObject{{"v", v}}; });
        else
            store.save(bytesOf(v));
    };
    // Version 0 is put on disk first and before the log capture starts. It is the older file that
    // would turn up in the backup if the store copied from disk at the wrong time.
    save(0);
    QVERIFY(store.flush());
    LogCapture log;
    // Version 1 is either being written or already on disk when version 2 comes, depending on the
    // row.
    save(1);
    if (underWay)
        QVERIFY(expire(writeTimerOf(store)) && store.isWriting());
    else
        QVERIFY(store.flush());
    // Version 2 is due when the backup is asked for and is replaced by version 3 before it is ever
    // written to data.json. The store has to hold on to it just for the backup.
    save(2);
    store.keepBackupBeforeNextWrite();
    save(3);
    // Version 0 makes one and a finished version 1 makes two. A write under way is not counted
    // yet, and asking for a backup adds none.
    QCOMPARE(store.writeCount(), underWay ? 1 : 2);   // nothing written here
    QVERIFY(store.flush());

    QCOMPARE(readAll(store.backupPath()), bytesOf(2));
    QCOMPARE(readAll(dataPath()), bytesOf(3));
    // The order is the point: version 1 lands, the backup is kept, then version 3 is written. No
    // line tells of version 2 being saved, as it only went into the backup.
    QCOMPARE(log.lines(), (QStringList{savedLine(bytesOf(1), dataPath()),
                                       QStringLiteral("INFO state store: kept backup \"%1\"")
                                           .arg(store.backupPath()),
                                       savedLine(bytesOf(3), dataPath())}));
}

// Starts a core application without a user interface, which supplies the event loop the timers and
// signals need and lets the tests run without a display.
QTEST_GUILESS_MAIN(TestStateStore)
#include "tst_statestore.moc"
