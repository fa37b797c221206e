// Reminders of the card's model: setting, clearing and firing them on the day tick.
#include "common/modelfixture.h"
#include "model/overlaycontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Local wall time in March 2026 as milliseconds. The value depends on the process's time zone, so
// it may be used only after initTestCase has set that.
qint64 at(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return ModelFixture::localMs(2026, 3, day, hour, minute, second, ms);
}

// A task with every field unset except the ones given.
QJsonObject taskObject(const QString &id, const QString &text, qint64 createdAt,
                       const QJsonObject &fields = {})
{
    // Unset fields are stored as null and not left out. The tests ask isNull() after a reminder is
    // cleared, and for a missing key that would be false.
    QJsonObject t{{"id", id},           {"text", text},      {"done", false},        {"prio", false},
                  {"prioAt", QJsonValue::Null},              {"createdAt", double(createdAt)},
                  {"planOn", QJsonValue::Null},              {"completedAt", QJsonValue::Null},
                  {"archivedAt", QJsonValue::Null},          {"deferredOn", QJsonValue::Null},
                  {"carriedOn", QJsonValue::Null},           {"remindAt", QJsonValue::Null},
                  {"remindedAt", QJsonValue::Null},          {"anchor", ""}};
    // The given fields go in last, so they replace the defaults above; a key with no default is
    // simply added.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// Lists by key; "work" is the card's list and comes first in listOrder.
QByteArray document(const QJsonObject &tasksByList)
{
    QJsonObject lists;
    // The order is built by hand because iterating a QJsonObject gives sorted keys, which would
    // put "home" before "work". "work" is therefore skipped in the loop so that it is not listed
    // twice.
    QJsonArray order{"work"};
    for (auto it = tasksByList.constBegin(); it != tasksByList.constEnd(); ++it) {
        lists.insert(it.key(), QJsonObject{{"key", it.key()}, {"name", it.key()},
                                           {"color", "#FF7156"}, {"lastUsed", 1},
                                           {"tasks", it.value()}});
        if (it.key() != "work")
            order.append(it.key());
    }
    // useTick starts at 10 and each list's lastUsed at 1, so the first list touched gets 11 and
    // the next 12. The expected numbers in the tests below rest on these values.
    const QJsonObject doc{{"lists", lists},       {"listOrder", order},   {"defaultList", "work"},
                          {"mainList", "work"},   {"useTick", 10},        {"carryEnabled", true},
                          {"win", QJsonObject{{"listKey", "work"}}}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QByteArray oneList(const QJsonArray &tasks)
{
    return document({{"work", tasks}});
}

// An empty map means the task has no row in the pending list; notDue relies on this to tell "none"
// from a row that lacks a reminder.
QVariantMap pendingRow(const OverlayController &model, const QString &id)
{
    for (const QVariant &row : model.pendingRows())
        if (row.toMap().value("id").toString() == id)
            return row.toMap();
    return {};
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the first _data function, which matters because those already
    // compute local times. Europe/Berlin also has the clock changes that the daylight saving rows
    // need.
    void initTestCase() { ModelFixture::useTimeZone("Europe/Berlin"); }

    void setRemind_data();
    void setRemind();
    void setRemindOnDaylightSavingDays_data();
    void setRemindOnDaylightSavingDays();
    void clearRemindIgnoresDone();
    void firesOnceAtFirstTickAfterItsTime_data();
    void firesOnceAtFirstTickAfterItsTime();
    void dueTogetherFireInOneWrite();
    void newReminderAfterFiringFiresAgain();
    void notDue_data();
    void notDue();
    void leftoverInTheFlatListTakesAReminder();
};

// A time is accepted when, cut to whole milliseconds, it lies more than 1000 ms after now and
// before the next local midnight, and the task is pending in today's list. Refused rows give 0 as
// "stored", which is not read for them.
void TestReminders::setRemind_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("atMs");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("stored");

    const qint64 now = at(11, 10, 0);   // the fixture's clock
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("23:59:59.999 today") << "t1" << double(at(11, 23, 59, 59, 999)) << true
                                        << at(11, 23, 59, 59, 999);
    QTest::newRow("00:00 tomorrow") << "t1" << double(at(12, 0, 0)) << false << qint64(0);
    QTest::newRow("one second ahead is too soon") << "t1" << double(now + 1000) << false << qint64(0);
    // now + 1000.75 is cut to now + 1000 before the comparison and so is refused. Compared as a
    // double it would pass as more than a second ahead.
    QTest::newRow("fraction above one second truncates to too soon")
        << "t1" << double(now + 1000) + 0.75 << false << qint64(0);
    QTest::newRow("just over one second ahead") << "t1" << double(now + 1001) << true << now + 1001;
    QTest::newRow("fraction dropped") << "t1" << double(at(11, 12, 0)) + 0.9 << true << at(11, 12, 0);
    QTest::newRow("earlier today") << "t1" << double(at(11, 9, 0)) << false << qint64(0);
    // NaN compares false with any number, so range checks that only look for values too low or too
    // high would let it through. It needs a row of its own.
    QTest::newRow("not a number") << "t1" << nan << false << qint64(0);
    QTest::newRow("planned for tomorrow") << "t2" << double(at(11, 12, 0)) << false << qint64(0);
    // t3 and t4 were both created yesterday and differ only in t3's carriedOn of today. That stamp
    // brings t3 into today's list, while t4 stays a leftover and takes no reminder.
    QTest::newRow("leftover carried today") << "t3" << double(at(11, 12, 0)) << true << at(11, 12, 0);
    QTest::newRow("leftover not carried") << "t4" << double(at(11, 12, 0)) << false << qint64(0);
    QTest::newRow("done") << "t5" << double(at(11, 12, 0)) << false << qint64(0);
    QTest::newRow("set aside today") << "t6" << double(at(11, 12, 0)) << false << qint64(0);
    QTest::newRow("unknown id") << "t99" << double(at(11, 12, 0)) << false << qint64(0);
}

void TestReminders::setRemind()
{
    QFETCH(QString, id);
    QFETCH(double, atMs);
    QFETCH(bool, accepted);
    QFETCH(qint64, stored);

    const qint64 yesterday = at(10, 8, 0);
    // t1 already carries a remindedAt from 09:00, so the accepted rows can show that a new
    // reminder wipes the old firing mark. The other five tasks each stand for one state, named in
    // the row that uses them.
    ModelFixture f(oneList({
        taskObject("t1", "Call Anna", at(11, 8, 0), {{"remindedAt", double(at(11, 9, 0))}}),
        taskObject("t2", "Tomorrow's", at(11, 8, 0), {{"planOn", double(at(12, 0, 0))}}),
        taskObject("t3", "Carried", yesterday, {{"carriedOn", double(at(11, 9, 0))}}),
        taskObject("t4", "Left over", yesterday),
        taskObject("t5", "Done", at(11, 8, 0), {{"done", true}, {"completedAt", double(at(11, 9, 0))}}),
        taskObject("t6", "Set aside", yesterday, {{"deferredOn", double(at(11, 9, 0))}}),
    }));
    // Taken from the loaded model and not from the input, so changes made while loading do not
    // count as changes made by setRemind.
    const QJsonObject before = f.doc();

    QCOMPARE(f.model().setRemind(id, atMs), accepted);

    if (!accepted) {
        // A refusal leaves the whole document equal, which includes useTick and lastUsed: the list
        // must not count as used.
        QCOMPARE(f.doc(), before);
        return;
    }
    const QJsonObject task = f.task(id);
    QCOMPARE(task.value("remindAt").toDouble(), double(stored));
    QVERIFY(task.value("remindedAt").isNull());
    // The counter stood at 10, so the list gets 11.
    QCOMPARE(f.list("work").value("lastUsed").toDouble(), 11.0);   // touched
    const QJsonObject saved = QJsonDocument::fromJson(f.fileBytes()).object();
    // Indexing a QJsonValue with a missing key gives an undefined value, so a wrong path ends in
    // an empty array and fails the check below without crashing.
    const QJsonArray tasks = saved["lists"]["work"]["tasks"].toArray();
    QVERIFY(std::any_of(tasks.begin(), tasks.end(), [&](const QJsonValue &t) {
        return t["id"].toString() == id && t["remindAt"].toDouble() == double(stored);
    }));
    QCOMPARE(pendingRow(f.model(), id).value("remindText").toString(),
             QDateTime::fromMSecsSinceEpoch(stored).toString("HH:mm"));
    QCOMPARE(pendingRow(f.model(), id).value("remindFired").toBool(), false);
}

// Today ends at the next local midnight, also when the day has 23 or 25 hours.
void TestReminders::setRemindOnDaylightSavingDays_data()
{
    // Adding 24 hours to the start of the day would be wrong on both dates. On 25 October it ends
    // at 23:00, and 23:30 would be refused; on 29 March it ends at 01:00 the next day, and 00:30
    // would be accepted.
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("remindAt");
    QTest::addColumn<bool>("accepted");

    // A function pointer does not carry default arguments, so each call through it has to spell
    // out seconds and milliseconds.
    const auto berlin = ModelFixture::localMs;
    QTest::newRow("25 h day: 23:30 is still today")
        << berlin(2026, 10, 25, 10, 0, 0, 0) << berlin(2026, 10, 25, 23, 30, 0, 0) << true;
    QTest::newRow("25 h day: 23:59:59.999")
        << berlin(2026, 10, 25, 10, 0, 0, 0) << berlin(2026, 10, 25, 23, 59, 59, 999) << true;
    QTest::newRow("23 h day: 23:59:59.999")
        << berlin(2026, 3, 29, 10, 0, 0, 0) << berlin(2026, 3, 29, 23, 59, 59, 999) << true;
    QTest::newRow("23 h day: 00:30 next day is tomorrow")
        << berlin(2026, 3, 29, 10, 0, 0, 0) << berlin(2026, 3, 30, 0, 30, 0, 0) << false;
}

void TestReminders::setRemindOnDaylightSavingDays()
{
    QFETCH(qint64, now);
    QFETCH(qint64, remindAt);
    QFETCH(bool, accepted);

    // The task is created an hour before now, at 09:00 the same day, so it is no leftover and only
    // the time decides.
    ModelFixture f(oneList({taskObject("t1", "Call Anna", now - 3600000)}), now);
    QCOMPARE(f.model().setRemind("t1", double(remindAt)), accepted);
    QCOMPARE(f.task("t1").value("remindAt").toDouble(), accepted ? double(remindAt) : 0.0);
}

// Clearing works where setting would be refused: the "done" row of setRemind shows that a finished
// task takes no reminder. Both stamps go, and the list is touched once, from 10 to 11.
void TestReminders::clearRemindIgnoresDone()
{
    ModelFixture f(oneList({taskObject("t1", "Done", at(11, 8, 0),
                                       {{"done", true},
                                        {"completedAt", double(at(11, 9, 0))},
                                        {"remindAt", double(at(11, 9, 30))},
                                        {"remindedAt", double(at(11, 9, 30))}})}));

    f.model().clearRemind("t1");

    QVERIFY(f.task("t1").value("remindAt").isNull());
    QVERIFY(f.task("t1").value("remindedAt").isNull());
    QCOMPARE(f.doc().value("useTick").toDouble(), 11.0);
    QCOMPARE(f.list("work").value("lastUsed").toDouble(), 11.0);
}

void TestReminders::firesOnceAtFirstTickAfterItsTime_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");

    QTest::newRow("en") << "en" << "Task reminder";
    QTest::newRow("zh") << "zh" << "待办提醒";
}

void TestReminders::firesOnceAtFirstTickAfterItsTime()
{
    QFETCH(QString, language);
    QFETCH(QString, title);

    // The clock starts at 09:50 because setRemind needs a time still ahead; with the fixture's
    // usual 10:00 the reminder would be refused.
    ModelFixture f(oneList({taskObject("t1", "Call Anna", at(11, 8, 0))}), at(11, 9, 50), language);
    QVERIFY(f.model().setRemind("t1", double(at(11, 10, 0))));
    QSignalSpy reminds(&f.model(), &OverlayController::remindRequested);

    // One millisecond before the set time the tick must do nothing.
    f.clock().setMs(at(11, 9, 59, 59, 999));
    f.model().dayTick();
    QCOMPARE(reminds.size(), 0);

    f.clock().setMs(at(11, 10, 0, 5));
    f.model().dayTick();
    QCOMPARE(reminds.size(), 1);
    QCOMPARE(reminds.at(0), (QVariantList{"t1", "Call Anna"}));
    // The stamp is the time of the tick, five seconds late here, and not the time that was asked
    // for. The row goes on showing 10:00, which comes from remindAt.
    QCOMPARE(f.task("t1").value("remindedAt").toDouble(), double(at(11, 10, 0, 5)));
    QCOMPARE(f.model().highlightId(), QString("t1"));
    QCOMPARE(pendingRow(f.model(), "t1").value("remindFired").toBool(), true);
    QCOMPARE(pendingRow(f.model(), "t1").value("remindText").toString(), QString("10:00"));

    // The notice goes to the tray with the task text.
    QCOMPARE(f.commands().notices().size(), 1);
    const RecordingCommands::Notice notice = f.commands().notices().at(0);
    // Contains is used for both parts, so the notice may add to the title or text without failing
    // the test.
    QVERIFY2(notice.first.contains(title) && notice.second.contains("Call Anna"),
             qPrintable(notice.first + " " + notice.second));

    // The reminder is still in the past at this tick; the remindedAt set by the first firing is
    // what keeps it from going out again.
    f.clock().setMs(at(11, 10, 0, 25));
    f.model().dayTick();
    QCOMPARE(reminds.size(), 1);
    QCOMPARE(f.commands().notices().size(), 1);
}

void TestReminders::dueTogetherFireInOneWrite()
{
    // "home" sorts before "work", so its reminder is found first although the
    // card shows "work" and listOrder puts "work" first.
    const QJsonObject due{{"remindAt", double(at(11, 9, 30))}};
    ModelFixture f(document({{"work", QJsonArray{taskObject("t1", "Call Anna", at(11, 8, 0), due)}},
                             {"home", QJsonArray{taskObject("t2", "Water plants", at(11, 8, 0), due)}}}));
    // Three spies separate what happens once per tick from what happens once per reminder: one
    // dataChanged, but two requests and two highlights.
    QSignalSpy reminds(&f.model(), &OverlayController::remindRequested);
    QSignalSpy changes(&f.model(), &OverlayController::dataChanged);
    QSignalSpy highlights(&f.model(), &OverlayController::highlightChanged);

    f.model().dayTick();

    QCOMPARE(changes.size(), 1);   // one commit for both
    // From 10 to 12: "home" is touched first and gets 11, "work" gets 12. Two reminders in the
    // same list would be a different case, which this test does not cover.
    QCOMPARE(f.doc().value("useTick").toDouble(), 12.0);   // each list touched once
    QCOMPARE(f.list("home").value("lastUsed").toDouble(), 11.0);
    QCOMPARE(f.list("work").value("lastUsed").toDouble(), 12.0);
    QCOMPARE(reminds.size(), 2);
    QCOMPARE(reminds.at(0), (QVariantList{"t2", "Water plants"}));
    QCOMPARE(reminds.at(1), (QVariantList{"t1", "Call Anna"}));
    QCOMPARE(f.commands().notices().size(), 2);
    QCOMPARE(f.commands().notices().at(0).second, QString("Water plants"));
    QCOMPARE(f.commands().notices().at(1).second, QString("Call Anna"));
    QCOMPARE(highlights.size(), 2);
    // Both tasks are flashed in turn and only one id is held, so the task fired last keeps the
    // highlight.
    QCOMPARE(f.model().highlightId(), QString("t1"));

    QTimer *highlightTimer = f.model().findChild<QTimer *>("highlightTimer");
    QVERIFY(highlightTimer);
    QVERIFY(highlightTimer->isActive());
    QCOMPARE(highlightTimer->interval(), 2200);

    const QJsonObject saved = QJsonDocument::fromJson(f.fileBytes()).object();
    // Both stamps equal the clock of the one tick, 10:00, although each reminder was due at 09:30.
    for (const char *list : {"work", "home"})
        QCOMPARE(saved["lists"][list]["tasks"][0]["remindedAt"].toDouble(), double(at(11, 10, 0)));
}

void TestReminders::newReminderAfterFiringFiresAgain()
{
    // The document is in the state that a firing leaves behind, with remindedAt ten seconds after
    // remindAt.
    ModelFixture f(oneList({taskObject("t1", "Call Anna", at(11, 8, 0),
                                       {{"remindAt", double(at(11, 9, 30))},
                                        {"remindedAt", double(at(11, 9, 30, 10))}})}));
    QSignalSpy reminds(&f.model(), &OverlayController::remindRequested);

    QVERIFY(f.model().setRemind("t1", double(at(11, 10, 30))));
    // This reset is what lets the reminder fire again; a task that keeps its remindedAt stays
    // silent, as the "already fired" row of notDue shows.
    QVERIFY(f.task("t1").value("remindedAt").isNull());
    QCOMPARE(pendingRow(f.model(), "t1").value("remindFired").toBool(), false);

    f.clock().setMs(at(11, 10, 30, 10));
    f.model().dayTick();
    QCOMPARE(reminds.size(), 1);
    QCOMPARE(f.task("t1").value("remindedAt").toDouble(), double(at(11, 10, 30, 10)));
}

void TestReminders::notDue_data()
{
    QTest::addColumn<QJsonObject>("task");
    QTest::addColumn<QString>("row");   // the pending row: "reminder", "no reminder" or "none"

    const qint64 created = at(11, 8, 0);
    const qint64 yesterday = at(10, 8, 0);
    // 09:30 is already past at the fixture's 10:00, so in the rows using it the task's state holds
    // the reminder back and not the time.
    const double dueToday = double(at(11, 9, 30));
    // The task itself is in today's list thanks to carriedOn, but its reminder belongs to 10
    // March. It must neither fire nor show in the row, although its time has passed.
    QTest::newRow("yesterday's unfired reminder on a task carried today")
        << taskObject("t1", "Call Anna", yesterday,
                      {{"carriedOn", double(at(11, 9, 0))}, {"remindAt", double(at(10, 15, 0))}})
        << "no reminder";
    // Due at 10:00:01, one second after the fixture's clock, so the row shows the reminder but the
    // tick leaves it alone.
    QTest::newRow("later today") << taskObject("t1", "Call Anna", created,
                                               {{"remindAt", double(at(11, 10, 0, 1))}})
                                 << "reminder";
    QTest::newRow("already fired") << taskObject("t1", "Call Anna", created,
                                                 {{"remindAt", dueToday},
                                                  {"remindedAt", dueToday}})
                                   << "reminder";
    QTest::newRow("done") << taskObject("t1", "Call Anna", created,
                                        {{"done", true},
                                         {"completedAt", double(at(11, 9, 0))},
                                         {"remindAt", dueToday}})
                          << "none";
    QTest::newRow("set aside today") << taskObject("t1", "Call Anna", yesterday,
                                                   {{"deferredOn", double(at(11, 9, 0))},
                                                    {"remindAt", dueToday}})
                                     << "none";
    QTest::newRow("planned for tomorrow") << taskObject("t1", "Call Anna", created,
                                                        {{"planOn", double(at(12, 0, 0))},
                                                         {"remindAt", dueToday}})
                                          << "none";
}

void TestReminders::notDue()
{
    QFETCH(QJsonObject, task);
    QFETCH(QString, row);

    ModelFixture f(oneList({task}));
    // Taken after loading and before the tick, so equality below means that the tick committed
    // nothing.
    const QJsonObject before = f.doc();
    QSignalSpy reminds(&f.model(), &OverlayController::remindRequested);
    QSignalSpy highlights(&f.model(), &OverlayController::highlightChanged);

    f.model().dayTick();

    QCOMPARE(reminds.size(), 0);
    QCOMPARE(highlights.size(), 0);
    QCOMPARE(f.doc(), before);
    QVERIFY(f.commands().notices().isEmpty());

    const QVariantMap pending = pendingRow(f.model(), "t1");
    QCOMPARE(pending.isEmpty(), row == "none");
    if (row == "reminder") {
        const qint64 remindAt = qint64(task.value("remindAt").toDouble());
        QCOMPARE(pending.value("remindText").toString(),
                 QDateTime::fromMSecsSinceEpoch(remindAt).toString("HH:mm"));
        // A remindedAt of null reads as 0, which makes the expected flag false for "later today"
        // and true for "already fired".
        QCOMPARE(pending.value("remindFired").toBool(), task.value("remindedAt").toDouble() > 0);
    } else if (row == "no reminder") {
        // The keys must be absent altogether; an empty text or a false flag would still count as a
        // reminder here.
        for (const char *key : {"remindAt", "remindText", "remindFired"})
            QVERIFY2(!pending.contains(key), key);
    }
}

// With the leftovers bar off a leftover is in today's list, so it takes a
// reminder, which fires like any other.
void TestReminders::leftoverInTheFlatListTakesAReminder()
{
    QJsonObject doc = QJsonDocument::fromJson(oneList({taskObject("t4", "Left over", at(10, 8, 0))}))
                          .object();
    // This switch is the only difference from the "leftover not carried" row of setRemind, where
    // the same kind of task is refused.
    doc.insert("carryEnabled", false);
    ModelFixture f(QJsonDocument(doc).toJson(QJsonDocument::Compact));
    QSignalSpy reminds(&f.model(), &OverlayController::remindRequested);

    QVERIFY(f.model().setRemind("t4", double(at(11, 10, 30))));
    QCOMPARE(pendingRow(f.model(), "t4").value("remindText").toString(), QString("10:30"));
    f.clock().setMs(at(11, 10, 30, 5));
    f.model().dayTick();
    QCOMPARE(reminds.size(), 1);
    QCOMPARE(reminds.first().value(0).toString(), QString("t4"));
    QCOMPARE(f.task("t4").value("remindedAt").toDouble(), double(at(11, 10, 30, 5)));
}

// The moc file is included after the class because Q_OBJECT is used in a .cpp, and the generated
// code needs the full declaration.
QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
