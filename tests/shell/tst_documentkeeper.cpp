// The document keeper on its own, over a real store in a temporary folder:
// every road by which the document changes, what follows each change (the
// store, the card's model, the pages), what comes back to a page, what is
// skipped, and the backup before a change that drops much.

#include "common/expire.h"
#include "common/logcapture.h"
#include "core/clock.h"
#include "model/documentrules.h"
#include "shell/documentkeeper.h"
#include "state/statestore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

using Origin = DocumentKeeper::Origin;

constexpr qint64 kNow = 1773223200000;   // 2026-03-11 10:00 UTC

QJsonObject task(const QString &id, const QString &text)
{
    return docrules::newTask(id, text, kNow, 0);
}

QJsonArray tasks(int count)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i)
        out.append(task(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i)));
    return out;
}

// A sound document: one list "work" holding the tasks.
QJsonObject documentWith(const QJsonArray &work)
{
    const QJsonObject list{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", work}};
    return {{"lists", QJsonObject{{"work", list}}}, {"listOrder", QJsonArray{"work"}},
            {"defaultList", "work"}, {"mainList", "work"}, {"useTick", 1},
            {"autoStart", false}, {"trayIcon", true}};
}

QByteArray compact(const QJsonObject &doc)
{
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QJsonObject parse(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

QJsonArray workTasks(const QJsonObject &doc)
{
    return doc.value("lists").toObject().value("work").toObject().value("tasks").toArray();
}

// A value by its path, "win/dock" for doc.win.dock.
QJsonValue at(const QJsonObject &doc, const QString &path)
{
    QJsonValue value = doc;
    for (const QString &key : path.split('/'))
        value = value.toObject().value(key);
    return value;
}

// The keeper over a store in a temporary folder, with the native side's
// facts as the test sets them.
struct Fixture
{
    QTemporaryDir dir;
    ManualClock clock{kNow};
    core::StateStore store{dir.path(), clock};
    bool registered = false;
    DocumentKeeper::WindowFacts window{"expanded", "top", true, 96};
    QJsonObject native{{"overlayPos", QJsonObject{{"x", 10}, {"y", 20}}}};
    QList<QThread *> nativeAskedOn;   // the thread of each call for "_native"
    DocumentKeeper keeper{DocumentKeeper::NativeSide{
        [this] { return registered; }, [this] { return window; },
        [this] {
            nativeAskedOn << QThread::currentThread();
            return native;
        }}};
    QSignalSpy changes{&keeper, &DocumentKeeper::changed};
    QSignalSpy owed{&keeper, &DocumentKeeper::pageOwed};

    // Starts from a held, normalised and stored document (the changes of the
    // start forgotten).
    explicit Fixture(const QJsonObject &start = documentWith(tasks(1)))
    {
        keeper.setStore(&store);
        store.load();
        keeper.load(QJsonDocument(start), compact(start));
        keeper.followWindowSettings();
        store.flush();
        changes.clear();
        owed.clear();
    }

    // data.json once the store has written what is due.
    QJsonObject stored()
    {
        store.flush();
        QFile file(store.filePath());
        return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : QJsonObject();
    }

    // The origin of the only change since the last look; none when there was not exactly one.
    std::optional<Origin> onlyChange()
    {
        const QList<QList<QVariant>> seen = changes;
        changes.clear();
        if (seen.size() != 1)
            return std::nullopt;
        return seen.first().first().value<Origin>();
    }

    QList<Surface> owedPages()
    {
        QList<Surface> out;
        for (const QList<QVariant> &call : std::as_const(owed))
            out << call.first().value<Surface>();
        owed.clear();
        return out;
    }
};

} // namespace

Q_DECLARE_METATYPE(Surface)

class TestDocumentKeeper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyRoadTellsItsOriginAndIsStored_data();
    void everyRoadTellsItsOriginAndIsStored();
    void refusedPageDocumentGoesBack_data();
    void refusedPageDocumentGoesBack();
    void repairedPageDocumentGoesBack_data();
    void repairedPageDocumentGoesBack();
    void identicalDocumentsAreSkipped_data();
    void identicalDocumentsAreSkipped();
    void nativeFactsWinOverTheDocument();
    void changeThatDropsMuchKeepsABackup_data();
    void changeThatDropsMuchKeepsABackup();
    void loadTakesTheRegistryAndMends();
    void nothingUsableIsNotWritten_data();
    void nothingUsableIsNotWritten();
    void storedNativeIsMadeWhenWritten();
    void nativeIsTakenHereWhenTheWriteIsHandedOver();
    void countersAreLogged();
};

void TestDocumentKeeper::initTestCase()
{
    qRegisterMetaType<Surface>();
}

// One row per road. What follows a change is decided by its origin alone:
// the card's model reloads unless the card made it, a page gets it unless
// that page sent it, and the store always writes it; the window settings,
// the switches and the outside auto-start check are no exception.
void TestDocumentKeeper::everyRoadTellsItsOriginAndIsStored_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<bool>("modelReloads");
    QTest::addColumn<bool>("mainPageGetsIt");
    QTest::addColumn<bool>("overlayPageGetsIt");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("storedValue");

    QTest::newRow("card edit") << "card" << Origin::Card << false << true << true
                               << "lists/work/tasks" << QJsonValue(tasks(2));
    QTest::newRow("main page saves") << "main page" << Origin::MainPage << true << false << true
                                     << "lists/work/tasks" << QJsonValue(tasks(2));
    QTest::newRow("overlay page saves") << "overlay page" << Origin::OverlayPage << true << true
                                        << false << "lists/work/tasks" << QJsonValue(tasks(2));
    QTest::newRow("dock mode") << "dock" << Origin::WindowSettings << true << true << true
                               << "win/dock" << QJsonValue("normal");
    QTest::newRow("collapse target") << "capsule" << Origin::WindowSettings << true << true << true
                                     << "win/capsule" << QJsonValue(false);
    QTest::newRow("form") << "form" << Origin::WindowSettings << true << true << true
                          << "win/mode" << QJsonValue("narrow");
    QTest::newRow("tray switch") << "tray switch" << Origin::Switch << true << true << true
                                 << "trayIcon" << QJsonValue(false);
    QTest::newRow("auto-start switch") << "auto-start switch" << Origin::Switch << true << true
                                       << true << "autoStart" << QJsonValue(true);
    QTest::newRow("auto-start changed outside")
        << "outside" << Origin::OutsideAutoStart << true << true << true << "autoStart"
        << QJsonValue(true);
}

void TestDocumentKeeper::everyRoadTellsItsOriginAndIsStored()
{
    QFETCH(QString, road);
    QFETCH(Origin, origin);
    QFETCH(bool, modelReloads);
    QFETCH(bool, mainPageGetsIt);
    QFETCH(bool, overlayPageGetsIt);
    QFETCH(QString, path);
    QFETCH(QJsonValue, storedValue);

    Fixture f;
    const QJsonObject edited = documentWith(tasks(2));
    if (road == "card") {
        f.keeper.acceptFromCard(edited);
    } else if (road == "main page") {
        f.keeper.acceptFromPage(Surface::Main, QString::fromUtf8(compact(edited)));
    } else if (road == "overlay page") {
        f.keeper.acceptFromPage(Surface::Overlay, QString::fromUtf8(compact(edited)));
    } else if (road == "dock") {
        f.window.dock = "normal";
        f.keeper.followWindowSettings();
    } else if (road == "capsule") {
        f.window.capsule = false;
        f.keeper.followWindowSettings();
    } else if (road == "form") {
        QVERIFY(f.keeper.setForm("narrow"));
    } else if (road == "tray switch") {
        QVERIFY(f.keeper.setFlag("trayIcon", false, Origin::Switch));
    } else if (road == "auto-start switch") {
        f.registered = true;
        QVERIFY(f.keeper.setFlag("autoStart", true, Origin::Switch));
    } else {
        f.registered = true;
        QVERIFY(f.keeper.setFlag("autoStart", true, Origin::OutsideAutoStart));
    }

    const std::optional<Origin> change = f.onlyChange();
    QVERIFY(change);
    QCOMPARE(*change, origin);
    QCOMPARE(DocumentKeeper::reloadsModel(*change), modelReloads);
    QCOMPARE(DocumentKeeper::reachesPage(*change, Surface::Main), mainPageGetsIt);
    QCOMPARE(DocumentKeeper::reachesPage(*change, Surface::Overlay), overlayPageGetsIt);
    QCOMPARE(f.owedPages(), QList<Surface>());

    // The held document, its text and data.json all have the change.
    QCOMPARE(at(f.keeper.document(), path), storedValue);
    QCOMPARE(at(parse(f.keeper.text().toUtf8()), path), storedValue);
    const QJsonObject stored = f.stored();
    QCOMPARE(at(stored, path), storedValue);
    QCOMPARE(stored.value("_native").toObject(), f.native);
    QCOMPARE(stored.size(), f.keeper.document().size() + 1);
}

void TestDocumentKeeper::refusedPageDocumentGoesBack_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << "{\"lists\":" << "not a JSON object";
    QTest::newRow("an array") << "[1,2]" << "not a JSON object";
    QTest::newRow("no lists") << "{\"useTick\":3}"
                              << docrules::unusableReason(QJsonObject{{"useTick", 3}});
}

// What the page itself would not use would wipe the document: the page gets
// the held one back, nothing changes and nothing is written.
void TestDocumentKeeper::refusedPageDocumentGoesBack()
{
    QFETCH(QString, json);
    QFETCH(QString, reason);
    QVERIFY(!reason.isEmpty());
    Fixture f;
    const QJsonObject before = f.keeper.document();
    LogCapture log;
    f.keeper.acceptFromPage(Surface::Main, json);

    QVERIFY(log.contains(QStringLiteral("state refused from page: \"main\" ") + reason));
    QCOMPARE(f.owedPages(), QList<Surface>{Surface::Main});
    QCOMPARE(f.changes.size(), 0);
    QCOMPARE(f.keeper.document(), before);
    QVERIFY(!f.store.isDirty());
    QCOMPARE(f.keeper.counters().reports, 1);
    QCOMPARE(f.keeper.counters().identicalSkipped, 0);
}

void TestDocumentKeeper::repairedPageDocumentGoesBack_data()
{
    QTest::addColumn<QJsonArray>("held");
    QTest::addColumn<bool>("changes");
    // The page's document has "t1" twice; the repair renumbers the second.
    QTest::newRow("repaired, new to the keeper") << tasks(1) << true;
    QTest::newRow("repaired into the held one") << tasks(2) << false;
}

// A page's document is mended where it comes in, and that page gets the
// mended one back, so that it goes by the task ids the card goes by.
void TestDocumentKeeper::repairedPageDocumentGoesBack()
{
    QFETCH(QJsonArray, held);
    QFETCH(bool, changes);
    Fixture f(documentWith(held));
    const QJsonArray twins{task("t1", "task 1"), task("t1", "task 2")};
    LogCapture log;
    f.keeper.acceptFromPage(Surface::Main, QString::fromUtf8(compact(documentWith(twins))));

    QVERIFY(log.contains("state repaired as received from page: \"main\""));
    QCOMPARE(f.owedPages(), QList<Surface>{Surface::Main});
    QCOMPARE(f.onlyChange(), changes ? std::optional<Origin>(Origin::MainPage) : std::nullopt);
    QCOMPARE(f.keeper.counters().identicalSkipped, changes ? 0 : 1);
    QJsonArray ids;
    for (const QJsonValue &t : workTasks(parse(f.keeper.text().toUtf8())))
        ids.append(t.toObject().value("id"));
    QCOMPARE(ids, (QJsonArray{"t1", "t2"}));
    QCOMPARE(workTasks(f.stored()), tasks(2));
}

void TestDocumentKeeper::identicalDocumentsAreSkipped_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("the same document") << QString() << QJsonValue();
    QTest::newRow("an open dialog") << "dialog" << QJsonValue(QJsonObject{{"kind", "rename"}});
    QTest::newRow("an undo offer") << "undo" << QJsonValue(QJsonObject{{"id", "t1"}});
    QTest::newRow("a highlight") << "highlight" << QJsonValue("t1");
    QTest::newRow("the capture box") << "capture" << QJsonValue("half typed");
    QTest::newRow("another _native") << "_native" << QJsonValue(QJsonObject{{"x", 1}});
    QTest::newRow("auto-start the registry does not have") << "autoStart" << QJsonValue(true);
}

// A document that equals the held one once normalised is counted and
// dropped: nothing changes, nothing is written, nothing goes back.
void TestDocumentKeeper::identicalDocumentsAreSkipped()
{
    QFETCH(QString, extra);
    QFETCH(QJsonValue, value);
    Fixture f;
    QJsonObject sent = f.keeper.document();
    if (!extra.isEmpty())
        sent.insert(extra, value);
    f.keeper.acceptFromPage(Surface::Main, QString::fromUtf8(compact(sent)));
    f.keeper.acceptFromCard(sent);

    QCOMPARE(f.changes.size(), 0);
    QCOMPARE(f.owed.size(), 0);
    QVERIFY(!f.store.isDirty());
    QCOMPARE(f.keeper.counters().reports, 1);
    QCOMPARE(f.keeper.counters().identicalSkipped, 1);
}

// The window settings and auto-start are the native side's: a document that
// says otherwise is corrected as it is taken, and what lives only on a
// surface for the moment never goes into it.
void TestDocumentKeeper::nativeFactsWinOverTheDocument()
{
    Fixture f;
    f.window = {"capsule", "normal", false, 55};
    QJsonObject sent = documentWith(tasks(2));
    sent.insert("autoStart", true);
    sent.insert("win", QJsonObject{{"mode", "expanded"}, {"dock", "top"}, {"capsule", true},
                                   {"opacity", 90}, {"pinned", true}, {"fontSize", "lg"}});
    for (const char *key : {"dialog", "undo", "highlight", "capture", "auth", "reportFlash",
                            "pendingDelReport"})
        sent.insert(key, QJsonObject{{"any", 1}});
    f.keeper.acceptFromCard(sent);

    const QJsonObject held = f.keeper.document();
    QCOMPARE(held.value("autoStart"), QJsonValue(false));
    QCOMPARE(held.value("win").toObject(),
             (QJsonObject{{"mode", "capsule"}, {"dock", "normal"}, {"capsule", false},
                          {"opacity", 55}, {"fontSize", "lg"}}));
    for (const char *key : {"dialog", "undo", "highlight", "capture", "auth", "reportFlash",
                            "pendingDelReport"})
        QVERIFY2(!held.contains(key), key);
    QCOMPARE(f.stored().value("win"), held.value("win"));
}

void TestDocumentKeeper::changeThatDropsMuchKeepsABackup_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("backup");
    QTest::newRow("four of five tasks gone") << 1 << true;
    QTest::newRow("one of five tasks gone") << 4 << false;
}

// Before a change that drops more than a few tasks is written, the document it
// replaces is kept as the backup.
void TestDocumentKeeper::changeThatDropsMuchKeepsABackup()
{
    QFETCH(int, left);
    QFETCH(bool, backup);
    Fixture f(documentWith(tasks(5)));
    // An edit still waiting to be written belongs in the backup too.
    QJsonObject waiting = documentWith(tasks(5));
    waiting.insert("useTick", 2);
    f.keeper.acceptFromCard(waiting);
    QVERIFY(f.store.isDirty());
    const int writes = f.store.writeCount();
    f.keeper.acceptFromPage(Surface::Main, QString::fromUtf8(compact(documentWith(tasks(left)))));
    // Handed to the writer thread with the rest: nothing is written here.
    QCOMPARE(f.store.writeCount(), writes);
    QVERIFY(!f.store.isWriting());

    QCOMPARE(workTasks(f.stored()), tasks(left));
    QFile copy(f.store.backupPath());
    QCOMPARE(copy.exists(), backup);
    if (backup) {
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QJsonObject kept = parse(copy.readAll());
        QCOMPARE(workTasks(kept), tasks(5));
        QCOMPARE(kept.value("useTick"), QJsonValue(2));
    }
}

// As read at start: "_native" is left to the native side, auto-start is what
// the registry says, a document that needs mending is mended, and the file
// is written again with all of it.
void TestDocumentKeeper::loadTakesTheRegistryAndMends()
{
    QTemporaryDir dir;
    ManualClock clock(kNow);
    core::StateStore store(dir.path(), clock);
    store.load();
    DocumentKeeper keeper({[] { return true; }, [] { return DocumentKeeper::WindowFacts{}; },
                           [] { return QJsonObject{{"fresh", true}}; }});
    keeper.setStore(&store);
    QSignalSpy changes(&keeper, &DocumentKeeper::changed);

    QJsonObject read = documentWith({task("t1", "one"), task("t1", "two")});
    read.insert("autoStart", false);
    read.insert("_native", QJsonObject{{"old", true}});
    LogCapture log;
    keeper.load(QJsonDocument(read), compact(read));

    QVERIFY(log.contains("state repaired as read"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().value<Origin>(), Origin::Load);
    QVERIFY(!keeper.document().contains("_native"));
    QCOMPARE(keeper.document().value("autoStart"), QJsonValue(true));
    QCOMPARE(workTasks(keeper.document()).at(1).toObject().value("id"), QJsonValue("t2"));
    QCOMPARE(parse(keeper.text().toUtf8()), keeper.document());

    QVERIFY(store.flush());
    QFile file(store.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject stored = parse(file.readAll());
    QCOMPARE(stored.take("_native"), QJsonValue(QJsonObject{{"fresh", true}}));
    QCOMPARE(stored, keeper.document());
}

void TestDocumentKeeper::nothingUsableIsNotWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a first run") << QByteArray();
    QTest::newRow("only spaces") << QByteArray("  \n");
}

// Without a usable document nothing is written and the pages get what was
// read; a window setting changed meanwhile is kept for the first document.
void TestDocumentKeeper::nothingUsableIsNotWritten()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    ManualClock clock(kNow);
    core::StateStore store(dir.path(), clock);
    store.load();
    DocumentKeeper keeper({[] { return false; }, [] { return DocumentKeeper::WindowFacts{}; },
                           [] { return QJsonObject(); }});
    keeper.setStore(&store);
    QSignalSpy changes(&keeper, &DocumentKeeper::changed);
    keeper.load(QJsonDocument::fromJson(bytes), bytes);

    QCOMPARE(changes.size(), 0);
    QVERIFY(!keeper.hasDocument());
    QCOMPARE(keeper.text(), QString::fromUtf8(bytes));
    QVERIFY(!keeper.setForm("narrow"));
    QVERIFY(!keeper.setFlag("trayIcon", false, Origin::Switch));
    QVERIFY(!store.isDirty());
    QVERIFY(!QFile::exists(store.filePath()));
}

// The stored "_native" is made when the store writes, so a burst of window
// moves writes the last place once.
void TestDocumentKeeper::storedNativeIsMadeWhenWritten()
{
    Fixture f;
    f.keeper.store();
    f.native = QJsonObject{{"overlayPos", QJsonObject{{"x", 300}, {"y", 400}}}};
    const int writes = f.store.writeCount();
    QCOMPARE(f.stored().value("_native").toObject(), f.native);
    QCOMPARE(f.store.writeCount(), writes + 1);
    QCOMPARE(f.stored().value("lists"), f.keeper.document().value("lists"));
}

// The card's window is asked for "_native" on this thread, once for a burst of
// edits, when the write is handed over; the writer thread serialises what it got.
void TestDocumentKeeper::nativeIsTakenHereWhenTheWriteIsHandedOver()
{
    Fixture f;
    f.nativeAskedOn.clear();
    for (int count = 2; count <= 4; ++count)
        f.keeper.acceptFromCard(documentWith(tasks(count)));
    QVERIFY(f.nativeAskedOn.isEmpty());
    f.native = QJsonObject{{"overlayPos", QJsonObject{{"x", 300}, {"y", 400}}}};
    QVERIFY(expire(f.store.findChild<QTimer *>(QStringLiteral("writeTimer"))));
    QCOMPARE(f.nativeAskedOn, QList<QThread *>{QThread::currentThread()});
    QVERIFY(f.store.isWriting());
    f.native = QJsonObject{{"overlayPos", QJsonObject{{"x", 1}, {"y", 1}}}};   // too late for it
    QTRY_VERIFY(!f.store.isDirty());
    QFile file(f.store.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = parse(file.readAll());
    QCOMPARE(stored.value("_native").toObject(),
             (QJsonObject{{"overlayPos", QJsonObject{{"x", 300}, {"y", 400}}}}));
    QCOMPARE(workTasks(stored).size(), 4);
    QCOMPARE(f.nativeAskedOn.size(), 1);
}

// The exchange counters go into the log as they always have (people grep them).
void TestDocumentKeeper::countersAreLogged()
{
    Fixture f;
    LogCapture log;
    f.keeper.acceptFromPage(Surface::Main, QString::fromUtf8(compact(documentWith(tasks(2)))));
    f.keeper.countBroadcast();
    QVERIFY(f.store.flush());
    QVERIFY(log.contains("state counters (write): reports 1 broadcasts 1 writes 2 "
                         "identical-skipped 0"));

    const QString same = QString::fromUtf8(compact(f.keeper.document()));
    for (int i = 2; i < 20; ++i)
        f.keeper.acceptFromPage(Surface::Main, same);
    QVERIFY(!log.contains("state counters (periodic)"));
    f.keeper.acceptFromPage(Surface::Main, same);
    QVERIFY(log.contains("state counters (periodic): reports 20 broadcasts 1 writes 2 "
                         "identical-skipped 19"));
    f.keeper.logCounters("quit");
    QVERIFY(log.contains("state counters (quit): reports 20 broadcasts 1 writes 2 "
                         "identical-skipped 19"));
}

QTEST_GUILESS_MAIN(TestDocumentKeeper)
#include "tst_documentkeeper.moc"
