// The card's rows and counters, built by the real model from real documents,
// and the carry operations that move tasks between them.

#include "common/memoryhost.h"
#include "common/modelfixture.h"
#include "common/testdocs.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "shell/documentkeeper.h"
#include "state/statestore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kMinute = 60000;
constexpr qint64 kHour = 60 * kMinute;

// The result depends on the time zone set at the moment of the call, so the zone has to be chosen
// before any time is built with it.
qint64 at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return ModelFixture::localMs(y, m, d, h, min, s);
}

// The fixture's default "now": Wednesday 2026-03-11 10:00 local.
qint64 wednesday()
{
    return at(2026, 3, 11, 10, 0);
}

// JSON numbers are doubles. Milliseconds since 1970 for these dates are far below 2^53, so the
// conversion is exact and stamps can be compared for equality.
QJsonValue ms(qint64 v)
{
    return double(v);
}

// A task as the model writes it, with the given fields replaced.
QJsonObject task(const QString &id, qint64 createdAt, const QJsonObject &fields = {})
{
    // docrules::newTask() supplies the base, so the tasks have the fields the model itself would
    // write. The text is "Task " and the id, which the text checks rely on.
    QJsonObject t = docrules::newTask(id, QStringLiteral("Task ") + id, createdAt, 0);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

QJsonObject list(const QString &key, const QString &name, const QJsonValue &color,
                 const QJsonArray &tasks)
{
    QJsonObject l{{"key", key}, {"name", name}, {"lastUsed", 1}, {"tasks", tasks}};
    // An undefined colour leaves the key out altogether. Tests use this to see the default
    // "#FF7156" that the model shows for a list without a colour.
    if (!color.isUndefined())
        l.insert(QLatin1String("color"), color);
    return l;
}

// A document with the "work" list (active) holding tasks; top replaces keys.
QByteArray document(const QJsonArray &tasks, const QJsonObject &top = {})
{
    // The defaults make "work" the active list with the leftovers bar on; tests that need the bar
    // off say so through top.
    QJsonObject doc{{"lists", QJsonObject{{"work", list("work", "Work", "#3366FF", tasks)}}},
                    {"listOrder", QJsonArray{"work"}},
                    {"defaultList", "work"},
                    {"mainList", "work"},
                    {"useTick", 1},
                    {"win", QJsonObject{{"listKey", "work"}}},
                    {"carryEnabled", true}};
    // A key in top replaces the default as a whole and is not merged with it. A test that passes
    // "lists" therefore loses the list built from tasks, and passes an empty array for them.
    for (auto it = top.begin(); it != top.end(); ++it)
        doc.insert(it.key(), it.value());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}



// Every set of rows the card shows, in one list.
QVariantList everyRow(const OverlayController &m)
{
    // The order is the same on each call, so the results for two models can be compared as a
    // whole.
    return {m.tabs(),           m.pendingRows(),      m.leftoverRows(),   m.doneRows(),
            m.glanceDoneRows(), m.glanceLeftRows(),   m.glancePlanRows(), m.planTomorrowRows(),
            m.planWeekRows(),   m.planLaterRows()};
}

QStringList keysOf(const QVariantList &rows)
{
    // Takes the keys of the first row as a sample of the set. Without rows the result is empty, so
    // comparing it with expected keys also fails when a row is missing.
    return rows.isEmpty() ? QStringList() : rows.first().toMap().keys();
}

QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// Splits at spaces and drops empty parts, so an empty text gives an empty list. The words
// themselves cannot contain spaces, and fromLatin1 limits the text to Latin-1 characters.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// The task as data.json holds it after the store flushed.
QJsonObject storedTask(ModelFixture &f, const QString &id)
{
    return docrules::findTask(QJsonDocument::fromJson(f.fileBytes()).object(), id).task;
}

// Counts the store's writes. Comparing the count as well as the bytes also catches a write that
// stores the same content again.
int writes(ModelFixture &f)
{
    return f.store()->writeCount();
}

} // namespace

// Each test builds a document, opens it in a ModelFixture at a known time and compares the model's
// rows by id, order and keys. The carry tests also compare the stored file, because a decision
// must survive a restart, and the last group checks that rows the model keeps between builds
// follow what they depend on.
class TestViewRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ModelFixture::useTimeZone("Europe/Berlin"); }
    // Runs before each test and each data row, so a zone left behind by one of them, such as New
    // York from the last row of earlierDaysWithTheBarOffAndOn, does not reach the next test's
    // body.
    void init() { ModelFixture::useTimeZone("Europe/Berlin"); }   // a test may move to another zone

    // Rows and counters.
    void pendingRowsPutPriorityFirst();
    void doneRowsAndGlanceDone();
    void leftoversOnlyWithTheSwitch_data();
    void leftoversOnlyWithTheSwitch();
    void earlierDaysWithTheBarOffAndOn_data();
    void earlierDaysWithTheBarOffAndOn();
    void switchingTheBarKeepsTheMarks();
    void glanceLeftStates_data();
    void glanceLeftStates();
    void tabsCountEachListsToday();
    void activeListDetails();
    void planGroups_data();
    void planGroups();
    void planRowsOrderAndTexts_data();
    void planRowsOrderAndTexts();
    void remindKeys_data();
    void remindKeys();
    void stepsOnRows();
    void hints_data();
    void hints();
    void progressIsNotRounded_data();
    void progressIsNotRounded();
    void fontSizes_data();
    void fontSizes();
    void noListsAtAll_data();
    void noListsAtAll();

    // Carry operations.
    void setCarry_data();
    void setCarry();
    void carrySequences_data();
    void carrySequences();
    void setCarryChangesNothing_data();
    void setCarryChangesNothing();
    void setAllCarry_data();
    void setAllCarry();
    void setAllCarryChangesNothing_data();
    void setAllCarryChangesNothing();
    void setAllCarryWritesEveryStampItClears_data();
    void setAllCarryWritesEveryStampItClears();
    void setAllCarryOnTheNextDayClearsWhatItWrote_data();
    void setAllCarryOnTheNextDayClearsWhatItWrote();
    void setCarryEnabled_data();
    void setCarryEnabled();
    void midnightMovesRowsWithoutWriting_data();
    void midnightMovesRowsWithoutWriting();

    // Rows kept from one build to the next.
    void keptRowsFollowListAndStepEdits();
    void keptRowsFollowTheDay_data();
    void keptRowsFollowTheDay();
    void keptRowsFollowDocumentsFromElsewhere();
    void keptRowsFollowTheTimeZone();
    void glanceRowsFollowEveryChange_data();
    void glanceRowsFollowEveryChange();
};

// ---------------------------------------------------------------- rows

void TestViewRows::pendingRowsPutPriorityFirst()
{
    // Document order is newest first; p1 and p3 were marked at the same moment.
    const qint64 now = wednesday();
    // Priority tasks come first, the latest prioAt ahead: p2 was marked 20 minutes ago, p1 and p3
    // 40 minutes ago. The tie keeps document order, p0 without a time is last of the four, and n1
    // and n2 follow in document order.
    const QJsonArray tasks{
        task("n1", now - 15 * kMinute),
        task("p1", now - 50 * kMinute, {{"prio", true}, {"prioAt", ms(now - 40 * kMinute)}}),
        task("p3", now - 55 * kMinute, {{"prio", true}, {"prioAt", ms(now - 40 * kMinute)}}),
        task("p2", now - 60 * kMinute, {{"prio", true}, {"prioAt", ms(now - 20 * kMinute)}}),
        task("n2", now - 2 * kHour),
        task("p0", now - 3 * kHour, {{"prio", true}}),   // priority without a time
    };
    ModelFixture f(document(tasks));
    const OverlayController &m = f.model();

    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("p2 p1 p3 p0 n1 n2"));
    QCOMPARE(m.pendingCount(), 6);
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "p2").value("prio").toBool(), true);
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "n1").value("prio").toBool(), false);
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "n1").value("text").toString(), QStringLiteral("Task n1"));
    // The exact key set is compared, so adding or dropping a key in the row fails here. These
    // tasks have no reminder; the reminder keys are covered by remindKeys.
    QCOMPARE(sorted(keysOf(m.pendingRows())),
             sorted(words("id text prio carried age steps stepDone stepTotal")));

    // The glance's today rows are the same tasks in the same order.
    QCOMPARE(testdocs::rowIds(m.glancePlanRows()), testdocs::rowIds(m.pendingRows()));
    // The glance's rows carry the same keys except "age".
    QCOMPARE(sorted(keysOf(m.glancePlanRows())),
             sorted(words("id text prio carried steps stepDone stepTotal")));
}

void TestViewRows::doneRowsAndGlanceDone()
{
    const qint64 yesterday = at(2026, 3, 10, 9, 0);
    // Takes the id as a plain literal and fills in the two fields that make a task finished. The
    // moment of completion decides on which day it counts.
    const auto done = [](const char *id, qint64 created, qint64 completed) {
        return task(id, created, {{"done", true}, {"completedAt", ms(completed)}});
    };
    // The completion times are deliberately not in document order: today's are 09:00, 00:05 and
    // 05:00, and yesterday's 23:50 stands before 10:00. "old" was finished two days ago and
    // belongs to neither day.
    const QJsonArray tasks{
        done("d1", at(2026, 3, 11, 8, 0), at(2026, 3, 11, 9, 0)),
        done("d2", yesterday, at(2026, 3, 11, 0, 5)),
        done("d3", at(2026, 3, 11, 1, 0), at(2026, 3, 11, 5, 0)),
        done("y1", yesterday, at(2026, 3, 10, 23, 50)),
        done("y0", yesterday, at(2026, 3, 10, 10, 0)),
        done("old", at(2026, 3, 8, 9, 0), at(2026, 3, 9, 9, 0)),
        task("open", at(2026, 3, 11, 7, 0)),
    };
    ModelFixture f(document(tasks));
    const OverlayController &m = f.model();

    // Done today keeps document order; the glance's yesterday is by completion.
    QCOMPARE(testdocs::rowIds(m.doneRows()), words("d1 d2 d3"));
    QCOMPARE(m.doneCount(), 3);
    // Five minutes past midnight already counts as today, although the task was created yesterday.
    QCOMPARE(testdocs::rowOf(m.doneRows(), "d2").value("time").toString(), QStringLiteral("00:05"));
    QCOMPARE(sorted(keysOf(m.doneRows())), sorted(words("id text prio time steps stepDone stepTotal")));
    // y0 was finished at 10:00 and y1 at 23:50, so the document order y1, y0 is reversed here.
    QCOMPARE(testdocs::rowIds(m.glanceDoneRows()), words("y0 y1"));
    QCOMPARE(testdocs::rowOf(m.glanceDoneRows(), "y1").value("time").toString(), QStringLiteral("23:50"));
    QCOMPARE(sorted(keysOf(m.glanceDoneRows())),
             sorted(words("id text prio time steps stepDone stepTotal")));

    // Created yesterday, finished this morning: still left over, as finished.
    QCOMPARE(testdocs::rowIds(m.glanceLeftRows()), words("d2"));
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "d2").value("state").toString(), QStringLiteral("finished"));
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("open"));
    // Three tasks are done today and one is open, so 3 of 4 gives 75. The tasks finished yesterday
    // and before do not count.
    QCOMPARE(m.progress(), 75.0);
}

void TestViewRows::leftoversOnlyWithTheSwitch_data()
{
    // A QJsonValue column lets a row state a missing key or a value of the wrong type. Just the
    // boolean true turns the bar on; the other rows behave like false.
    QTest::addColumn<QJsonValue>("carryEnabled");
    QTest::addColumn<QStringList>("leftovers");
    QTest::addColumn<QStringList>("pending");
    // With the bar off today's list is flat: the open leftover stays in it,
    // the one set aside today and the plan for tomorrow do not.
    QTest::newRow("on") << QJsonValue(true) << words("set old") << words("kept");
    QTest::newRow("off") << QJsonValue(false) << QStringList() << words("old kept");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringList() << words("old kept");
    QTest::newRow("not a boolean") << QJsonValue(QStringLiteral("yes")) << QStringList()
                                   << words("old kept");
}

void TestViewRows::leftoversOnlyWithTheSwitch()
{
    QFETCH(QJsonValue, carryEnabled);
    QFETCH(QStringList, leftovers);
    QFETCH(QStringList, pending);

    const qint64 now = wednesday();
    // One task for each case: set aside today, undecided, kept today, planned for tomorrow and
    // finished yesterday. The last two must appear neither in today's list nor among the
    // leftovers.
    const QJsonArray tasks{
        task("set", at(2026, 3, 10, 18, 0), {{"deferredOn", ms(now - kHour)}}),
        task("old", at(2026, 3, 8, 9, 0)),
        task("kept", at(2026, 3, 9, 9, 0), {{"carriedOn", ms(now - kHour)}}),
        task("plan", at(2026, 3, 9, 9, 0), {{"planOn", ms(at(2026, 3, 12))}}),
        task("gone", at(2026, 3, 9, 9, 0), {{"done", true}, {"completedAt", ms(at(2026, 3, 10, 9, 0))}}),
    };
    // document() writes "carryEnabled" in any case and top can replace a key but not remove it, so
    // the "missing" row needs the document parsed again to take the key out.
    QJsonObject doc = QJsonDocument::fromJson(document(tasks)).object();
    if (carryEnabled.isUndefined())
        doc.remove(QLatin1String("carryEnabled"));
    else
        doc.insert(QLatin1String("carryEnabled"), carryEnabled);
    ModelFixture f(QJsonDocument(doc).toJson());
    const OverlayController &m = f.model();

    // toBool() gives false for an undefined value and for a string, which is the same result the
    // model must reach.
    QCOMPARE(m.carryEnabled(), carryEnabled.toBool());
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), leftovers);
    QCOMPARE(m.carryCount(), int(leftovers.size()));
    QCOMPARE(testdocs::rowIds(m.pendingRows()), pending);
    QCOMPARE(m.pendingCount(), int(pending.size()));
    // The carried flag follows from the mark taken today and is set whether the bar is on or off.
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "kept").value("carried").toBool(), true);
    // Created on the 9th and seen on the 11th: two calendar days.
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "kept").value("age").toString(), QStringLiteral("2d ago"));
    // The glance lists every leftover whatever the switch says.
    QCOMPARE(testdocs::rowIds(m.glanceLeftRows()), words("old kept set"));
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "old").value("state").toString(), QStringLiteral("open"));

    if (!leftovers.isEmpty()) {
        // The day before reads "Yesterday" and not "1d ago"; counting in days starts at two, as
        // "kept" above shows.
        const QVariantMap set = testdocs::rowOf(m.leftoverRows(), "set");
        QCOMPARE(set.value("deferred").toBool(), true);
        QCOMPARE(set.value("age").toString(), QStringLiteral("Yesterday"));
        QCOMPARE(testdocs::rowOf(m.leftoverRows(), "old").value("deferred").toBool(), false);
        QCOMPARE(testdocs::rowOf(m.leftoverRows(), "old").value("age").toString(), QStringLiteral("3d ago"));
        // Rows in the leftovers bar have no step keys and no carried flag; they carry "deferred"
        // instead.
        QCOMPARE(sorted(keysOf(m.leftoverRows())), sorted(words("id text prio deferred age")));
    }
}

void TestViewRows::earlierDaysWithTheBarOffAndOn_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("carry");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("leftovers");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QList<int>>("tabCounts");

    // A Wednesday, the Mondays after both switches of Berlin (yesterday had 23
    // and 25 hours), a zone without daylight saving, and New York's Monday
    // after its spring switch.
    const struct { const char *name; const char *zone; QDate today; } days[] = {
        {"berlin wednesday", "Europe/Berlin", QDate(2026, 3, 11)},
        {"berlin after the spring switch", "Europe/Berlin", QDate(2026, 3, 30)},
        {"berlin after the autumn switch", "Europe/Berlin", QDate(2026, 10, 26)},
        {"shanghai", "Asia/Shanghai", QDate(2026, 3, 11)},
        {"new york after the spring switch", "America/New_York", QDate(2026, 3, 9)},
    };
    // Progress is worked out from one finished task. With the bar off seven tasks are open, giving
    // 1 of 8, or 12.5; with it on three are, giving 1 of 4, or 25. The second tab holds one old
    // task, which counts as today's just while the bar is off.
    for (const auto &day : days) {
        // Bar off: one flat list, priority first, then document order; only
        // the task set aside today and tomorrow's plan stay out.
        QTest::addRow("%s, bar off", day.name)
            << QByteArray(day.zone) << day.today << false
            << words("prio today yesterday lastweek carried planpast plantoday") << QStringList()
            << 100.0 / 8 << QList<int>{7, 1};
        QTest::addRow("%s, bar on", day.name)
            << QByteArray(day.zone) << day.today << true << words("today carried plantoday")
            << words("prio yesterday lastweek shelved planpast") << 100.0 / 4 << QList<int>{3, 0};
    }
}

// Documents with tasks from yesterday and last week through the real model,
// in several zones, with the leftovers bar off (the default) and on.
void TestViewRows::earlierDaysWithTheBarOffAndOn()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, today);
    QFETCH(bool, carry);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, leftovers);
    QFETCH(double, progress);
    QFETCH(QList<int>, tabCounts);

    // The zone has to be set before local() is first called, since QDateTime without an explicit
    // zone uses the current local one.
    ModelFixture::useTimeZone(zone.constData());
    // Goes back by calendar days and then sets the clock time. Subtracting multiples of 24 hours
    // would be an hour off across a daylight saving switch.
    const auto local = [&](int daysBack, int hour, int minute = 0) {
        return QDateTime(today.addDays(-daysBack), QTime(hour, minute)).toMSecsSinceEpoch();
    };
    const qint64 today0 = local(0, 0);
    // The names say which rule a task is for. "planpast" has a plan day that went by and counts as
    // an undecided leftover, while "plantoday" is old but belongs to today. "prio" and "yesterday"
    // share a creation time, so their order shows how a tie is settled.
    const QJsonArray tasks{
        task("today", local(0, 8)),
        task("prio", local(1, 15), {{"prio", true}, {"prioAt", ms(local(0, 7))}}),
        task("yesterday", local(1, 15)),
        task("lastweek", local(7, 9)),
        task("shelved", local(1, 10), {{"deferredOn", ms(local(0, 7, 30))}}),
        task("carried", local(3, 9), {{"carriedOn", ms(local(0, 7))}}),
        task("planpast", local(5, 9), {{"planOn", ms(local(1, 0))}}),
        task("plantoday", local(5, 9), {{"planOn", ms(today0)}}),
        task("tomorrow", local(0, 8, 30), {{"planOn", ms(local(-1, 0))}}),
        task("finished", local(1, 9), {{"done", true}, {"completedAt", ms(local(0, 8, 15))}}),
        task("donebefore", local(2, 9), {{"done", true}, {"completedAt", ms(local(1, 20))}}),
    };
    // The second list is inserted after parsing because document() builds just "work". Its single
    // task is two days old and shows that tab counts follow the bar in lists that are not active
    // too.
    QJsonObject doc = QJsonDocument::fromJson(document(tasks, {{"carryEnabled", carry}})).object();
    QJsonObject lists = doc.value("lists").toObject();
    lists.insert("home", list("home", "Home", "#7C9BE8", {task("homeold", local(2, 9))}));
    doc.insert("lists", lists);
    doc.insert("listOrder", QJsonArray{"work", "home"});
    ModelFixture f(QJsonDocument(doc).toJson(QJsonDocument::Compact), local(0, 10));
    const OverlayController &m = f.model();

    QCOMPARE(testdocs::rowIds(m.pendingRows()), pending);
    QCOMPARE(m.pendingCount(), int(pending.size()));
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), leftovers);
    QCOMPARE(m.carryCount(), int(leftovers.size()));
    QCOMPARE(testdocs::rowIds(m.doneRows()), words("finished"));
    // The two sides are compared as doubles, so the expected value is written as the same division
    // instead of a rounded number.
    QCOMPARE(m.progress(), progress);
    QCOMPARE(m.emptyHint(), QString());
    QList<int> counts;
    for (const QVariant &tab : m.tabs())
        counts << tab.toMap().value("count").toInt();
    QCOMPARE(counts, tabCounts);
    // The glance's today is the card's today; its leftovers do not follow the bar.
    QCOMPARE(testdocs::rowIds(m.glancePlanRows()), pending);
    // Oldest first by creation: 7, 5 and 3 days back, then yesterday at 09:00, 10:00 and twice
    // 15:00. At the tie "prio" stands first because of document order, so priority has no
    // influence here.
    QCOMPARE(testdocs::rowIds(m.glanceLeftRows()),
             words("lastweek planpast carried finished shelved prio yesterday"));
    QCOMPARE(testdocs::rowIds(m.glanceDoneRows()), words("donebefore"));
    QCOMPARE(testdocs::rowIds(m.planTomorrowRows()), words("tomorrow"));
    // Leftovers in the flat list keep their age.
    const QVariantList rows = carry ? m.leftoverRows() : m.pendingRows();
    // With the bar on these two tasks are in the bar's rows and with it off in the pending rows,
    // and the age must read the same in both places.
    QCOMPARE(testdocs::rowOf(rows, "yesterday").value("age").toString(), QString("Yesterday"));
    QCOMPARE(testdocs::rowOf(rows, "lastweek").value("age").toString(), QString("7d ago"));
}

// Switching the bar writes nothing but the switch: the marks taken today (here
// from the glance while the bar is off) count again when it is on, and all of
// them end at midnight.
void TestViewRows::switchingTheBarKeepsTheMarks()
{
    const qint64 now = wednesday();
    ModelFixture f(document({task("today", now - kHour), task("a", at(2026, 3, 10, 9, 0)),
                             task("b", at(2026, 3, 4, 9, 0)), task("c", at(2026, 3, 10, 18, 0))},
                            {{"carryEnabled", false}}));
    OverlayController &m = f.model();
    // With the bar off all four open tasks form one list in document order, whatever day they are
    // from.
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("today a b c"));
    // The marks are taken while the bar is off. Keeping "a" does not move it, as it is in today's
    // list already; setting "b" aside takes it out.
    m.setCarry("a", "keep");
    m.setCarry("b", "shelve");
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("today a c"));
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "b").value("state").toString(), QString("deferred"));

    // Taken after the two marks and before the switch, so the comparison below covers the switch
    // alone.
    const QJsonObject marked = f.doc();
    m.setCarryEnabled(true);
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("today a"));
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "a").value("carried").toBool(), true);
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), words("b c"));
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "b").value("deferred").toBool(), true);
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "c").value("deferred").toBool(), false);
    QJsonObject switched = f.doc();
    QCOMPARE(switched.value("carryEnabled"), QJsonValue(true));
    // Turning just this key back must give the earlier document again. That includes useTick and
    // the marks, so switching the bar does not count as using a list.
    switched.insert("carryEnabled", false);
    QCOMPARE(switched, marked);

    m.setCarryEnabled(false);
    // Back to the flat list: "b" is still set aside for today and stays out, and "c" without a
    // decision returns.
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("today a c"));
    QCOMPARE(m.carryCount(), 0);

    // After midnight every mark has run out: all four are leftovers, in the
    // flat list with the bar off and undecided in the bar with it on.
    f.clock().setMs(at(2026, 3, 12, 0, 0, 10));
    // Moving the clock does not change the rows by itself; dayTick() is what makes the model
    // notice the new day.
    m.dayTick();
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("today a b c"));
    // The task that was today's own an hour before now has an age like the other leftovers.
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "today").value("age").toString(), QString("Yesterday"));
    m.setCarryEnabled(true);
    QCOMPARE(testdocs::rowIds(m.pendingRows()), QStringList());
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), words("today a b c"));
    // There are open leftovers but nothing in today's list, so the hint is not the "All clear" of
    // an empty card.
    QCOMPARE(m.emptyHint(), QString("Nothing planned yet"));
}

void TestViewRows::glanceLeftStates_data()
{
    // The state words are the same in both languages and are checked in the test body; just the
    // status texts differ by row.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("statuses");   // in glance order
    QTest::newRow("english") << "en"
                             << QStringList{"Still open", "Carried to today", "Finished 07:45",
                                            "Set aside"};
    QTest::newRow("chinese") << "zh"
                             << QStringList{"仍在待办", "已带到今天", "今晨补完 07:45", "已搁置"};
}

void TestViewRows::glanceLeftStates()
{
    QFETCH(QString, language);
    QFETCH(QStringList, statuses);

    const qint64 now = wednesday();
    // The first four give one state each. The other four must stay out: created today, planned for
    // today, planned for a later day, and finished yesterday.
    const QJsonArray tasks{
        task("def", at(2026, 3, 10, 12, 0), {{"deferredOn", ms(now - kHour)}}),
        task("fin", at(2026, 3, 9, 12, 0),
             {{"done", true}, {"completedAt", ms(at(2026, 3, 11, 7, 45))}}),
        task("car", at(2026, 3, 8, 12, 0), {{"carriedOn", ms(now - kHour)}}),
        task("open", at(2026, 3, 7, 12, 0)),
        task("today", at(2026, 3, 11, 8, 0)),
        task("planned", at(2026, 3, 7, 12, 0), {{"planOn", ms(at(2026, 3, 11))}}),
        task("later", at(2026, 3, 7, 12, 0), {{"planOn", ms(at(2026, 3, 13))}}),
        task("yday", at(2026, 3, 7, 12, 0), {{"done", true}, {"completedAt", ms(at(2026, 3, 10, 9, 0))}}),
    };
    // -1 leaves the time at the fixture's default, Wednesday 10:00, and makes room for the
    // language argument after it.
    ModelFixture f(document(tasks), -1, language);
    const QVariantList rows = f.model().glanceLeftRows();

    // Created on the 7th, 8th, 9th and 10th, which is the reverse of their order in the document.
    QCOMPARE(testdocs::rowIds(rows), words("open car fin def"));   // oldest first
    QStringList states, texts;
    for (const QVariant &row : rows) {
        states << row.toMap().value("state").toString();
        texts << row.toMap().value("status").toString();
    }
    QCOMPARE(states, words("open carried finished deferred"));
    QCOMPARE(texts, statuses);
    // The glance's leftovers have steps and a state with its text, but no age.
    QCOMPARE(sorted(keysOf(rows)), sorted(words("id text prio state status steps stepDone stepTotal")));
}

void TestViewRows::tabsCountEachListsToday()
{
    const qint64 now = wednesday();
    // Two of these count: w1 as today's and w2 because it was kept today. w3 was set aside
    // although it is from today, w4 is done, and w5 is an undecided leftover that waits in the
    // bar.
    const QJsonArray work{
        task("w1", now - kHour),
        task("w2", at(2026, 3, 9, 9, 0), {{"carriedOn", ms(now - kHour)}}),
        task("w3", now - kHour, {{"deferredOn", ms(now - 30 * kMinute)}}),
        task("w4", now - kHour, {{"done", true}, {"completedAt", ms(now - 10 * kMinute)}}),
        task("w5", at(2026, 3, 9, 9, 0)),
    };
    const QJsonArray home{task("h1", now - kHour), task("h2", at(2026, 3, 1, 9, 0))};
    const QJsonArray read{task("r1", now - kHour, {{"planOn", ms(at(2026, 3, 12))}})};
    const QJsonObject lists{{"work", list("work", "Work", "#3366FF", work)},
                            {"l1", list("l1", "Home", QJsonValue(QJsonValue::Undefined), home)},
                            {"l2", list("l2", "Read", "#00AA00", read)}};
    // listOrder is untidy on purpose: "ghost" names no list, "l1" appears twice and "l2" is
    // missing. The tabs must still show each existing list once.
    ModelFixture f(document({}, {{"lists", lists},
                                 {"listOrder", QJsonArray{"l1", "work", "ghost", "l1"}},
                                 {"win", QJsonObject{{"listKey", "l1"}}}}));
    const OverlayController &m = f.model();

    const QVariantList tabs = m.tabs();
    QCOMPARE(tabs.size(), 3);
    const auto tab = [&](int i) { return tabs.at(i).toMap(); };
    QCOMPARE(tab(0).value("key").toString(), QStringLiteral("l1"));
    QCOMPARE(tab(1).value("key").toString(), QStringLiteral("work"));
    QCOMPARE(tab(2).value("key").toString(), QStringLiteral("l2"));   // not in listOrder: appended
    QCOMPARE(tab(0).value("name").toString(), QStringLiteral("Home"));
    // "l1" was built without a colour, so this is the model's default.
    QCOMPARE(tab(0).value("color").toString(), QStringLiteral("#FF7156"));
    QCOMPARE(tab(1).value("color").toString(), QStringLiteral("#3366FF"));
    QCOMPARE(tab(0).value("active").toBool(), true);
    QCOMPARE(tab(1).value("active").toBool(), false);
    QCOMPARE(tab(0).value("count").toInt(), 1);
    QCOMPARE(tab(1).value("count").toInt(), 2);   // w1 and the carried w2
    QCOMPARE(tab(2).value("count").toInt(), 0);   // a plan for tomorrow is not today's
    QCOMPARE(sorted(tab(0).keys()), sorted(words("key name color active count")));

    QCOMPARE(m.activeListKey(), QStringLiteral("l1"));
    // h2 is an undecided leftover and is not in today's list, which agrees with the count of 1 on
    // this tab.
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("h1"));
}

void TestViewRows::activeListDetails()
{
    const QJsonObject lists{{"work", list("work", "Work", "#3366FF", {})},
                            {"l1", list("l1", "Home", QJsonValue(QJsonValue::Undefined), {})}};
    {
        // doneOpen is stored per list. The same entry for "work" is used in both blocks, and only
        // the active list changes.
        ModelFixture f(document({}, {{"lists", lists}, {"doneOpen", QJsonObject{{"work", true}}}}));
        QCOMPARE(f.model().activeListKey(), QStringLiteral("work"));
        QCOMPARE(f.model().activeListName(), QStringLiteral("Work"));
        QCOMPARE(f.model().activeListColor(), QStringLiteral("#3366FF"));
        QCOMPARE(f.model().doneOpen(), true);
    }
    {
        ModelFixture f(document({}, {{"lists", lists},
                                     {"win", QJsonObject{{"listKey", "l1"}}},
                                     {"doneOpen", QJsonObject{{"work", true}}}}));
        QCOMPARE(f.model().activeListName(), QStringLiteral("Home"));
        QCOMPARE(f.model().activeListColor(), QStringLiteral("#FF7156"));
        // "l1" has no entry of its own, so the value is false; the one stored for "work" must not
        // be used for it.
        QCOMPARE(f.model().doneOpen(), false);
    }
}

void TestViewRows::planGroups_data()
{
    // The reference time is a column because the group depends on the weekday of now as well as on
    // the plan day.
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QDateTime>("planOn");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("dayText");

    const qint64 wed = wednesday();
    const qint64 sat = at(2026, 3, 14, 10, 0);
    const qint64 sun = at(2026, 3, 15, 10, 0);
    // The hour is optional. Rows with 12, 15, 18 or 23 hours check that a plan belongs to its
    // whole day and not just to the exact midnight.
    const auto day = [](int m, int d, int h = 0) { return QDateTime(QDate(2026, m, d), QTime(h, 0)); };
    QTest::newRow("wednesday: thursday") << wed << day(3, 12) << "tomorrow" << "Mar 12";
    QTest::newRow("wednesday: thursday afternoon") << wed << day(3, 12, 15) << "tomorrow" << "Mar 12";
    // The week ends on Sunday: seen from Wednesday the 11th, Friday the 13th and Sunday the 15th
    // are "week", and Monday the 16th is "later".
    QTest::newRow("wednesday: friday") << wed << day(3, 13) << "week" << "Mar 13";
    QTest::newRow("wednesday: sunday") << wed << day(3, 15, 23) << "week" << "Mar 15";
    QTest::newRow("wednesday: next monday") << wed << day(3, 16) << "later" << "Mar 16";
    QTest::newRow("wednesday: next month") << wed << day(4, 2) << "later" << "Apr 2";
    // A plan for today is no longer a plan row. The task is in today's list, so there is no day
    // text to expect.
    QTest::newRow("wednesday: today") << wed << day(3, 11, 18) << "today" << "";
    // A plan day that went by puts the task in none of the three groups and not in today's list
    // either.
    QTest::newRow("wednesday: yesterday") << wed << day(3, 10) << "none" << "";
    // "Tomorrow" goes before "week": Sunday is still in the same week, but it is the next day. On
    // a Sunday the next Monday is "tomorrow" as well, although a new week begins.
    QTest::newRow("saturday: sunday") << sat << day(3, 15) << "tomorrow" << "Mar 15";
    QTest::newRow("saturday: the day after tomorrow") << sat << day(3, 16) << "later" << "Mar 16";
    QTest::newRow("sunday: monday") << sun << day(3, 16) << "tomorrow" << "Mar 16";
    QTest::newRow("sunday: tuesday") << sun << day(3, 17) << "later" << "Mar 17";
    QTest::newRow("before the switch: switch sunday")
        << at(2026, 3, 28, 21, 0) << day(3, 29, 12) << "tomorrow" << "Mar 29";
    // March 29 has 23 hours in Berlin. Its start plus a fixed 24 hours would be 01:00 on Monday,
    // and a plan for Monday 00:00 would then fall into Sunday, so the day limits must come from
    // the calendar.
    QTest::newRow("switch sunday: monday") << at(2026, 3, 29, 21, 0) << day(3, 30) << "tomorrow"
                                           << "Mar 30";
}

void TestViewRows::planGroups()
{
    QFETCH(qint64, now);
    QFETCH(QDateTime, planOn);
    QFETCH(QString, group);
    QFETCH(QString, dayText);

    // Two days back, so the task is not one created today and its place follows from the plan
    // alone.
    const qint64 created = now - 48 * kHour;
    const QJsonArray tasks{task("p", created, {{"planOn", ms(planOn.toMSecsSinceEpoch())}})};
    ModelFixture f(document(tasks), now);
    const OverlayController &m = f.model();

    const QMap<QString, QVariantList> groups{{"tomorrow", m.planTomorrowRows()},
                                             {"week", m.planWeekRows()},
                                             {"later", m.planLaterRows()}};
    // The three groups are checked together, so a task that shows up in a second group fails as
    // well.
    for (auto it = groups.begin(); it != groups.end(); ++it)
        QCOMPARE(testdocs::rowIds(it.value()), it.key() == group ? words("p") : QStringList());
    QCOMPARE(testdocs::rowIds(m.pendingRows()), group == "today" ? words("p") : QStringList());
    // "today" and "none" have no plan row, and the keys below exist in plan rows alone.
    if (!groups.contains(group))
        return;

    const QVariantMap row = groups.value(group).first().toMap();
    // The row gives the start of the plan day even if planOn is in the afternoon: 15:00 on March
    // 12 becomes 00:00 on March 12.
    QCOMPARE(row.value("day").toLongLong(), planOn.date().startOfDay().toMSecsSinceEpoch());
    QCOMPARE(row.value("dayText").toString(), dayText);
    QCOMPARE(row.value("createdAt").toLongLong(), created);
    QCOMPARE(row.value("listName").toString(), QStringLiteral("Work"));
    QCOMPARE(row.value("color").toString(), QStringLiteral("#3366FF"));
    QCOMPARE(sorted(row.keys()), sorted(words("id text prio day createdAt dayText listName color")));
}

void TestViewRows::planRowsOrderAndTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("tomorrowTexts");
    QTest::newRow("english") << "en" << QStringList{"Mar 12", "Mar 12"};
    QTest::newRow("chinese") << "zh" << QStringList{"3月12日 周四", "3月12日 周四"};
}

void TestViewRows::planRowsOrderAndTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, tomorrowTexts);

    // Both stamps are built from dates, the plan at the start of its day and the creation nine
    // hours after the start of its own. more adds fields such as those of a finished task.
    const auto plan = [](const char *id, QDate day, QDate created, const QJsonObject &more = {}) {
        QJsonObject fields{{"planOn", ms(day.startOfDay().toMSecsSinceEpoch())}};
        for (auto it = more.begin(); it != more.end(); ++it)
            fields.insert(it.key(), it.value());
        return task(id, created.startOfDay().toMSecsSinceEpoch() + 9 * kHour, fields);
    };
    const QDate thu(2026, 3, 12), fri(2026, 3, 13), sat(2026, 3, 14);
    const QDate nextFri(2026, 3, 20), nextMon(2026, 3, 23);
    // w1 and w3 share their plan day and stand newest first, so sorting by creation has to swap
    // them. wdone and warch are planned for tomorrow too but must be left out, one being finished
    // and the other archived.
    const QJsonArray work{
        plan("w1", fri, {2026, 3, 10}),
        plan("w2", thu, {2026, 3, 9}),
        plan("w3", fri, {2026, 3, 5}),
        plan("w4", nextMon, {2026, 3, 1}),
        plan("w5", sat, {2026, 3, 1}),
        plan("wdone", thu, {2026, 3, 1}, {{"done", true}, {"completedAt", ms(wednesday())}}),
        plan("warch", thu, {2026, 3, 1}, {{"archivedAt", ms(wednesday())}}),
    };
    const QJsonArray home{
        plan("h1", fri, {2026, 3, 8}),
        plan("h2", thu, {2026, 3, 10}),
        plan("h3", nextMon, {2026, 3, 1}),
        plan("h4", nextFri, {2026, 3, 2}),
    };
    const QJsonObject lists{{"work", list("work", "Work", "#3366FF", work)},
                            {"l1", list("l1", "Home", QJsonValue(QJsonValue::Undefined), home)}};
    // listOrder puts "l1" before "work", which decides the order where day and creation are equal.
    ModelFixture f(document({}, {{"lists", lists}, {"listOrder", QJsonArray{"l1", "work"}}}), -1,
                   language);
    const OverlayController &m = f.model();

    // By day, then by creation; equal keys keep list order, then document order.
    QCOMPARE(testdocs::rowIds(m.planTomorrowRows()), words("w2 h2"));
    // Friday's tasks were created on the 5th, 8th and 10th and come from both lists. w5 is the
    // oldest, but Saturday comes after Friday.
    QCOMPARE(testdocs::rowIds(m.planWeekRows()), words("w3 h1 w1 w5"));
    // h4 is planned for Friday the 20th. h3 and w4 have the same day and the same creation time,
    // and "l1" is the first list.
    QCOMPARE(testdocs::rowIds(m.planLaterRows()), words("h4 h3 w4"));

    QStringList texts;
    for (const QVariant &row : m.planTomorrowRows())
        texts << row.toMap().value("dayText").toString();
    QCOMPARE(texts, tomorrowTexts);
    const QVariantMap h2 = testdocs::rowOf(m.planTomorrowRows(), "h2");
    QCOMPARE(h2.value("listName").toString(), QStringLiteral("Home"));
    QCOMPARE(h2.value("color").toString(), QStringLiteral("#FF7156"));
    // The Chinese text names the weekday, so a second day checks that the name follows the date.
    if (language == "zh")
        QCOMPARE(testdocs::rowOf(m.planWeekRows(), "w5").value("dayText").toString(), QStringLiteral("3月14日 周六"));
}

void TestViewRows::remindKeys_data()
{
    // The two stamps are JSON values so that a row can state null, which stands for no reminder or
    // for one that has not fired.
    QTest::addColumn<QJsonValue>("remindAt");
    QTest::addColumn<QJsonValue>("remindedAt");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("remindText");
    QTest::addColumn<bool>("fired");

    const QJsonValue null(QJsonValue::Null);
    const qint64 today0 = at(2026, 3, 11);
    QTest::newRow("later today") << ms(at(2026, 3, 11, 15, 30)) << null << true << "15:30" << false;
    QTest::newRow("fired this morning") << ms(at(2026, 3, 11, 9, 5)) << ms(at(2026, 3, 11, 9, 5))
                                        << true << "09:05" << true;
    // The limit is the start of today and belongs to today; the next row is one millisecond
    // earlier and shows nothing.
    QTest::newRow("at today0") << ms(today0) << null << true << "00:00" << false;
    QTest::newRow("1 ms before today0") << ms(today0 - 1) << null << false << "" << false;
    // A reminder from an earlier day is hidden even though it has fired; its day decides, not
    // whether it went off.
    QTest::newRow("yesterday, fired") << ms(at(2026, 3, 10, 15, 0)) << ms(at(2026, 3, 10, 15, 0))
                                      << false << "" << false;
    QTest::newRow("none") << null << null << false << "" << false;
}

void TestViewRows::remindKeys()
{
    QFETCH(QJsonValue, remindAt);
    QFETCH(QJsonValue, remindedAt);
    QFETCH(bool, shown);
    QFETCH(QString, remindText);
    QFETCH(bool, fired);

    // Created exactly at 00:00, which still counts as today, so the task is in the pending rows
    // whatever the reminder says.
    const QJsonArray tasks{
        task("r", at(2026, 3, 11, 0, 0), {{"remindAt", remindAt}, {"remindedAt", remindedAt}})};
    ModelFixture f(document(tasks));
    const QVariantMap row = testdocs::rowOf(f.model().pendingRows(), "r");
    QVERIFY(!row.isEmpty());

    // Without a reminder to show, the keys are absent from the row and not merely empty, so all
    // three are checked by contains().
    QCOMPARE(row.contains("remindAt"), shown);
    QCOMPARE(row.contains("remindText"), shown);
    QCOMPARE(row.contains("remindFired"), shown);
    if (shown) {
        QCOMPARE(row.value("remindAt").toLongLong(), qint64(remindAt.toDouble()));
        QCOMPARE(row.value("remindText").toString(), remindText);
        QCOMPARE(row.value("remindFired").toBool(), fired);
    }
}

void TestViewRows::stepsOnRows()
{
    const qint64 now = wednesday();
    const QJsonArray tasks{
        task("a", now - kHour),
        task("b", now - 2 * kHour),
        task("c", now - 3 * kHour, {{"done", true}, {"completedAt", ms(now - kMinute)}}),
    };
    // Steps are stored apart from the tasks, under the task's id. "b" has no entry, which is the
    // case of a task without steps.
    const QJsonObject steps{
        {"a", QJsonArray{QJsonObject{{"id", "s1"}, {"text", "first"}, {"done", true}, {"createdAt", 1}},
                         QJsonObject{{"id", "s2"}, {"text", "second"}, {"done", false}, {"createdAt", 2}},
                         QJsonObject{{"id", "s3"}, {"text", "third"}, {"done", true}, {"createdAt", 3}}}},
        {"c", QJsonArray{QJsonObject{{"id", "s4"}, {"text", "only"}, {"done", true}, {"createdAt", 4}}}},
    };
    ModelFixture f(document(tasks, {{"steps", steps}}));
    const OverlayController &m = f.model();

    const QVariantMap a = testdocs::rowOf(m.pendingRows(), "a");
    QCOMPARE(a.value("stepDone").toInt(), 2);
    QCOMPARE(a.value("stepTotal").toInt(), 3);
    const QVariantList aSteps = a.value("steps").toList();
    QCOMPARE(testdocs::rowIds(aSteps), words("s1 s2 s3"));
    // A step in a row has exactly id, text and done. The stored createdAt is not passed on, so
    // comparing the whole map would catch it.
    QCOMPARE(aSteps.at(1).toMap(),
             (QVariantMap{{"id", "s2"}, {"text", "second"}, {"done", false}}));
    QCOMPARE(testdocs::rowOf(m.glancePlanRows(), "a").value("steps").toList(), aSteps);

    const QVariantMap b = testdocs::rowOf(m.pendingRows(), "b");
    QCOMPARE(b.value("stepTotal").toInt(), 0);
    QCOMPARE(b.value("stepDone").toInt(), 0);
    // The key exists even without steps, so whoever reads the row gets an empty list and not an
    // undefined value.
    QVERIFY(b.contains("steps"));
    QVERIFY(b.value("steps").toList().isEmpty());

    // Finished tasks carry their steps and counts in the same way.
    const QVariantMap c = testdocs::rowOf(m.doneRows(), "c");
    QCOMPARE(c.value("stepTotal").toInt(), 1);
    QCOMPARE(c.value("stepDone").toInt(), 1);
}

void TestViewRows::hints_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("subHint");
    QTest::addColumn<QString>("placeholder");

    // The same states are run in both languages, so a text that is missing in one of them shows up
    // as a failing row.
    for (const char *language : {"en", "zh"}) {
        const bool en = QByteArray(language) == "en";
        const QString placeholder = en ? "Add a task, press Enter" : "添加任务，回车保存";
        const QString clear = en ? "All clear" : "都清空了";
        const QString clearSub = en ? "Add the next thing and press Enter" : "记一件下一件事，回车即可";
        QTest::addRow("%s: tasks today", language) << language << "pending" << "" << ""
                                                   << placeholder;
        // This is the one state in which the card reports that all is clear: no open task of any
        // kind is left.
        QTest::addRow("%s: nothing at all", language) << language << "empty" << clear << clearSub
                                                      << placeholder;
        // Nothing is left to settle once every leftover is set aside.
        QTest::addRow("%s: leftovers all set aside", language)
            << language << "leftovers set aside" << (en ? "Nothing planned yet" : "今天还没安排") << clearSub
            << placeholder;
        // An undecided leftover changes the second line too: it asks for a decision first instead
        // of for a new task.
        QTest::addRow("%s: leftovers waiting", language)
            << language << "leftovers" << (en ? "Nothing planned yet" : "今天还没安排")
            << (en ? "Keep or set aside leftovers first" : "遗留项可以先继续或搁置") << placeholder;
        // With the bar off the leftover is in today's list; set aside, it is
        // still open, so nothing is "all clear".
        QTest::addRow("%s: leftovers, bar off", language) << language << "leftovers off" << ""
                                                          << "" << placeholder;
        QTest::addRow("%s: leftover set aside, bar off", language)
            << language << "leftovers set aside off" << (en ? "Nothing planned yet" : "今天还没安排")
            << clearSub << placeholder;
    }
}

void TestViewRows::hints()
{
    QFETCH(QString, language);
    QFETCH(QString, state);
    QFETCH(QString, hint);
    QFETCH(QString, subHint);
    QFETCH(QString, placeholder);

    QJsonArray tasks;
    // The state's name controls the document. "empty" matches none of the conditions and leaves
    // the list without tasks.
    if (state == "pending")
        tasks.append(task("t1", wednesday() - kHour));
    // Matches the names with "set aside" and "off" as well, so the next step can count on the task
    // being there.
    if (state.startsWith("leftovers"))
        tasks.append(task("t1", at(2026, 3, 9, 9, 0)));
    // Replaces the task appended just before. The names with "set aside" begin with "leftovers",
    // so index 0 exists.
    if (state.contains("set aside"))
        tasks[0] = task("t1", at(2026, 3, 9, 9, 0), {{"deferredOn", ms(wednesday() - kHour)}});
    // The two names that end in "off" turn the bar off; it is on for the rest.
    ModelFixture f(document(tasks, {{"carryEnabled", !state.endsWith("off")}}), -1, language);

    QCOMPARE(f.model().emptyHint(), hint);
    QCOMPARE(f.model().emptySubHint(), subHint);
    QCOMPARE(f.model().inputPlaceholder(), placeholder);
}

void TestViewRows::progressIsNotRounded_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("pending");
    QTest::addColumn<double>("progress");
    // The thirds have no short decimal form, so a result rounded to 33 or 33.3 would be noticed.
    QTest::newRow("1 of 3") << 1 << 2 << 100.0 / 3.0;
    QTest::newRow("2 of 3") << 2 << 1 << 200.0 / 3.0;
    QTest::newRow("all done") << 2 << 0 << 100.0;
    // With no tasks the result has to be 0, which also covers the division by a total of zero.
    QTest::newRow("nothing") << 0 << 0 << 0.0;
}

void TestViewRows::progressIsNotRounded()
{
    QFETCH(int, done);
    QFETCH(int, pending);
    QFETCH(double, progress);

    const qint64 now = wednesday();
    QJsonArray tasks;
    // Completed a minute before now, so the finished tasks belong to today and enter the progress.
    for (int i = 0; i < done; ++i)
        tasks.append(task(QStringLiteral("d%1").arg(i), now - kHour,
                          {{"done", true}, {"completedAt", ms(now - kMinute)}}));
    for (int i = 0; i < pending; ++i)
        tasks.append(task(QStringLiteral("p%1").arg(i), now - kHour));
    ModelFixture f(document(tasks));

    QCOMPARE(f.model().doneCount(), done);
    QCOMPARE(f.model().pendingCount(), pending);
    // The tolerance allows for a different order of the floating point steps but not for rounding.
    // On failure the value is printed with 17 digits, enough to identify a double exactly.
    QVERIFY2(qAbs(f.model().progress() - progress) < 1e-9,
             qPrintable(QString::number(f.model().progress(), 'g', 17)));
}

void TestViewRows::fontSizes_data()
{
    QTest::addColumn<QJsonValue>("fontSize");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("px");
    QTest::newRow("std") << QJsonValue("std") << "std" << 14;
    QTest::newRow("lg") << QJsonValue("lg") << "lg" << 15;
    QTest::newRow("xl") << QJsonValue("xl") << "xl" << 16;
    // The names are matched exactly, including case. Whatever is not one of the three falls back
    // to "std" with 14 pixels, even the number 16, which is a valid pixel size for "xl".
    QTest::newRow("upper case") << QJsonValue("XL") << "std" << 14;
    QTest::newRow("unknown") << QJsonValue("huge") << "std" << 14;
    QTest::newRow("a number") << QJsonValue(16) << "std" << 14;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "std" << 14;
}

void TestViewRows::fontSizes()
{
    QFETCH(QJsonValue, fontSize);
    QFETCH(QString, expected);
    QFETCH(int, px);

    QJsonObject win{{"listKey", "work"}};
    // "win" is built here and replaces the default one as a whole, so it has to name the active
    // list again.
    if (!fontSize.isUndefined())
        win.insert(QLatin1String("fontSize"), fontSize);
    ModelFixture f(document({}, {{"win", win}}));
    QCOMPARE(f.model().fontSize(), expected);
    QCOMPARE(f.model().taskFontPx(), px);
}

void TestViewRows::noListsAtAll_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("language");
    // No bytes at all is the state before a file exists. The other rows parse but give no usable
    // lists.
    QTest::newRow("first run") << QByteArray() << "en";
    QTest::newRow("empty object") << QByteArray("{}") << "en";
    QTest::newRow("lists empty, big font") << QByteArray(R"({"lists":{},"win":{"fontSize":"xl"}})")
                                           << "en";
    // An array in place of the object has to be treated like no lists, not read as two entries.
    QTest::newRow("lists not an object") << QByteArray(R"({"lists":[1,2]})") << "en";
    QTest::newRow("chinese") << QByteArray("{}") << "zh";
}

void TestViewRows::noListsAtAll()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, language);

    ModelFixture f(bytes, -1, language);
    const OverlayController &m = f.model();
    QVERIFY(m.tabs().isEmpty());
    QCOMPARE(m.activeListKey(), QString());
    QCOMPARE(m.activeListName(), QString());
    QCOMPARE(m.activeListColor(), QStringLiteral("#FF7156"));
    // This holds for the row with "xl" in "win" too: with no list to show, the stored font size is
    // not applied.
    QCOMPARE(m.fontSize(), QStringLiteral("std"));
    QCOMPARE(m.taskFontPx(), 14);
    QCOMPARE(m.doneOpen(), false);
    // The counts cannot be negative, so a sum of 0 means that each of them is 0.
    QCOMPARE(m.pendingCount() + m.doneCount() + m.carryCount(), 0);
    QCOMPARE(m.progress(), 0.0);
    const bool en = language == "en";
    QCOMPARE(m.emptyHint(), en ? QStringLiteral("All clear") : QStringLiteral("都清空了"));
    QCOMPARE(m.emptySubHint(), en ? QStringLiteral("Add the next thing and press Enter")
                                  : QStringLiteral("记一件下一件事，回车即可"));
    QCOMPARE(m.inputPlaceholder(),
             en ? QStringLiteral("Add a task, press Enter") : QStringLiteral("添加任务，回车保存"));
}

// ---------------------------------------------------------------- carry operations

void TestViewRows::setCarry_data()
{
    // "keep" and "back" carry a task and "shelve" sets it aside; these replace the other mark and
    // clear the reminder. "undo" and "unshelve" take back one mark and leave the other mark and
    // the reminder alone.
    QTest::addColumn<QJsonObject>("marks");        // on a task created yesterday
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QJsonValue>("carriedOn");     // expected afterwards
    QTest::addColumn<QJsonValue>("deferredOn");
    QTest::addColumn<bool>("reminderKept");
    QTest::addColumn<QString>("place");            // pending, leftover, set aside

    const QJsonValue null(QJsonValue::Null);
    const QJsonValue now = ms(wednesday());
    // Both times lie on the current day, so the marks built from them still count. They differ
    // from each other and from now, which shows whether a stamp was kept or written anew.
    const QJsonValue early = ms(at(2026, 3, 11, 8, 0));
    const QJsonValue earlier = ms(at(2026, 3, 11, 7, 0));
    QTest::newRow("keep") << QJsonObject() << "keep" << now << null << false << "pending";
    QTest::newRow("keep a set-aside one") << QJsonObject{{"deferredOn", early}} << "keep" << now
                                          << null << false << "pending";
    QTest::newRow("back") << QJsonObject{{"deferredOn", early}} << "back" << now << null << false
                          << "pending";
    QTest::newRow("undo a keep") << QJsonObject{{"carriedOn", early}} << "undo" << null << null
                                 << true << "leftover";
    // Undoing the carry brings the older decision back into effect: deferredOn is still from
    // today, so the task lands among the set-aside ones and not among the undecided.
    QTest::newRow("undo leaves a set-aside mark")
        << QJsonObject{{"carriedOn", early}, {"deferredOn", earlier}} << "undo" << null << earlier
        << true << "set aside";
    QTest::newRow("unshelve") << QJsonObject{{"deferredOn", early}} << "unshelve" << null << null
                              << true << "leftover";
    // The mirror case: with the set-aside mark gone, the carry still counts and keeps the task in
    // today's list.
    QTest::newRow("unshelve leaves a carry")
        << QJsonObject{{"carriedOn", early}, {"deferredOn", earlier}} << "unshelve" << early << null
        << true << "pending";
    QTest::newRow("shelve") << QJsonObject() << "shelve" << null << now << false << "set aside";
    QTest::newRow("shelve a kept one") << QJsonObject{{"carriedOn", early}} << "shelve" << null
                                       << now << false << "set aside";
    // Any mode other than the four known ones is taken as "shelve". setAllCarry() differs here: it
    // ignores modes it does not know.
    QTest::newRow("unknown mode shelves") << QJsonObject() << "later" << null << now << false
                                          << "set aside";
    QTest::newRow("empty mode shelves") << QJsonObject() << "" << null << now << false
                                        << "set aside";
}

void TestViewRows::setCarry()
{
    QFETCH(QJsonObject, marks);
    QFETCH(QString, mode);
    QFETCH(QJsonValue, carriedOn);
    QFETCH(QJsonValue, deferredOn);
    QFETCH(bool, reminderKept);
    QFETCH(QString, place);

    QJsonObject fields = marks;
    // Both reminder stamps are set in each row, so clearing them is visible, and so is leaving
    // them alone.
    fields.insert("remindAt", ms(at(2026, 3, 11, 9, 30)));
    fields.insert("remindedAt", ms(at(2026, 3, 11, 9, 30)));
    const QJsonArray tasks{task("t1", at(2026, 3, 10, 9, 0), fields), task("t2", at(2026, 3, 11, 8, 0))};
    ModelFixture f(document(tasks));
    OverlayController &m = f.model();
    QSignalSpy toasts(&m, &OverlayController::toastRequested);
    // Read before the call; one decision raises the tick by exactly one and the list takes over
    // the new value as lastUsed.
    const double tick = f.doc().value("useTick").toDouble();

    m.setCarry("t1", mode);

    const QJsonObject t = storedTask(f, "t1");   // the decision reached data.json
    QCOMPARE(t.value("carriedOn"), carriedOn);
    QCOMPARE(t.value("deferredOn"), deferredOn);
    // The reminder and the note that it fired go together: both stay or both become null.
    const QJsonValue reminder = reminderKept ? fields.value("remindAt") : QJsonValue(QJsonValue::Null);
    QCOMPARE(t.value("remindAt"), reminder);
    QCOMPARE(t.value("remindedAt"), reminder);
    QCOMPARE(t.value("text").toString(), QStringLiteral("Task t1"));
    QCOMPARE(storedTask(f, "t2"), f.task("t2"));
    QCOMPARE(f.doc().value("useTick").toDouble(), tick + 1);
    QCOMPARE(f.list("work").value("lastUsed").toDouble(), tick + 1);
    QCOMPARE(toasts.count(), 0);

    const bool pending = place == "pending";
    QCOMPARE(testdocs::rowIds(m.pendingRows()).contains("t1"), pending);
    // An open task from yesterday is in exactly one of the two places, so the second check is the
    // opposite of the first.
    QCOMPARE(testdocs::rowIds(m.leftoverRows()).contains("t1"), !pending);
    if (pending)
        QCOMPARE(testdocs::rowOf(m.pendingRows(), "t1").value("carried").toBool(), true);
    else
        QCOMPARE(testdocs::rowOf(m.leftoverRows(), "t1").value("deferred").toBool(), place == "set aside");
}

void TestViewRows::carrySequences_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("glanceState");
    // "unshelve" and "back" both end a set-aside state but lead to different places: the first
    // makes the task undecided again, the second puts it into today's list.
    QTest::newRow("shelve, unshelve") << words("shelve unshelve") << "leftover" << "open";
    QTest::newRow("shelve, back") << words("shelve back") << "pending" << "carried";
    QTest::newRow("keep, undo") << words("keep undo") << "leftover" << "open";
    QTest::newRow("keep, shelve") << words("keep shelve") << "set aside" << "deferred";
}

void TestViewRows::carrySequences()
{
    QFETCH(QStringList, modes);
    QFETCH(QString, place);
    QFETCH(QString, glanceState);

    ModelFixture f(document({task("t1", at(2026, 3, 10, 9, 0))}));
    OverlayController &m = f.model();
    for (const QString &mode : modes) {
        m.setCarry("t1", mode);
        // A minute passes between the steps, so their stamps differ and the result does not rest
        // on two marks with the same time.
        f.clock().advance(kMinute);
    }

    QCOMPARE(testdocs::rowIds(m.pendingRows()), place == "pending" ? words("t1") : QStringList());
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), place == "pending" ? QStringList() : words("t1"));
    // The bar's counter includes tasks that were set aside, so it is 1 for "leftover" and for "set
    // aside".
    QCOMPARE(m.carryCount(), place == "pending" ? 0 : 1);
    if (place != "pending")
        QCOMPARE(testdocs::rowOf(m.leftoverRows(), "t1").value("deferred").toBool(), place == "set aside");
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "t1").value("state").toString(), glanceState);
    if (place == "leftover") {   // no mark of either kind is left behind
        QCOMPARE(f.task("t1").value("carriedOn"), QJsonValue(QJsonValue::Null));
        QCOMPARE(f.task("t1").value("deferredOn"), QJsonValue(QJsonValue::Null));
    }
}

void TestViewRows::setCarryChangesNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("mode");
    // A finished task takes no decision, whichever mode is asked for.
    QTest::newRow("done task, keep") << "done" << "keep";
    QTest::newRow("done task, shelve") << "done" << "shelve";
    QTest::newRow("unknown id") << "t99" << "keep";
    QTest::newRow("empty id") << "" << "shelve";
    // Ids are compared with their case, so "T1" does not find the existing "t1".
    QTest::newRow("id differs in case") << "T1" << "keep";
}

void TestViewRows::setCarryChangesNothing()
{
    QFETCH(QString, id);
    QFETCH(QString, mode);

    // The finished task has a reminder, so a decision applied to it by mistake would show in that
    // field as well. t1 is an undecided leftover that a wrong match would change.
    const QJsonArray tasks{
        task("t1", at(2026, 3, 10, 9, 0)),
        task("done", at(2026, 3, 10, 9, 0),
             {{"done", true}, {"completedAt", ms(at(2026, 3, 11, 8, 0))},
              {"remindAt", ms(at(2026, 3, 11, 9, 0))}}),
    };
    ModelFixture f(document(tasks));
    // The bytes, the number of writes, the document and the signal are compared, so a call without
    // effect may not even write the same content again.
    const QByteArray before = f.fileBytes();
    const int writesBefore = writes(f);
    const QJsonObject doc = f.doc();
    QSignalSpy changed(&f.model(), &OverlayController::dataChanged);

    f.model().setCarry(id, mode);

    QCOMPARE(f.doc(), doc);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.fileBytes(), before);
    QCOMPARE(writes(f), writesBefore);
}

void TestViewRows::setAllCarry_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QStringList>("leftovers");
    QTest::addColumn<QStringList>("setAside");
    // "b" was set aside earlier today and stays so: a bulk "keep" does not overrule a decision
    // already made today. "e" is today's own task and "c" is already kept.
    QTest::newRow("keep") << "keep" << words("a c e g h") << words("b") << words("b");
    // Here "c" stays in today's list because it was kept today, and the undecided a, g and h join
    // "b".
    QTest::newRow("shelve") << "shelve" << words("c e") << words("a b g h") << words("a b g h");
}

void TestViewRows::setAllCarry()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, pending);
    QFETCH(QStringList, leftovers);
    QFETCH(QStringList, setAside);

    const qint64 now = wednesday();
    const qint64 yesterday = at(2026, 3, 10, 9, 0);
    // "h" has both marks, but from yesterday and earlier, so neither counts today and the task is
    // undecided. "d" and "f" are neither pending nor leftovers in either mode.
    const QJsonArray work{
        task("a", yesterday, {{"remindAt", ms(now + kHour)}}),             // undecided
        task("b", yesterday, {{"deferredOn", ms(now - kHour)}}),           // set aside today
        task("c", yesterday, {{"carriedOn", ms(now - kHour)}}),            // kept today
        task("d", yesterday, {{"done", true}, {"completedAt", ms(yesterday + kHour)}}),
        task("e", now - kHour),                                            // today's own
        task("f", yesterday, {{"planOn", ms(at(2026, 3, 12))}}),           // plan for tomorrow
        task("g", at(2026, 3, 5, 9, 0), {{"planOn", ms(at(2026, 3, 9))}}),  // stale plan: undecided
        task("h", yesterday, {{"carriedOn", ms(yesterday)}, {"deferredOn", ms(yesterday - kHour)}}),
    };
    // "x" is an undecided leftover too, so it shows that the bulk call works on the active list
    // alone.
    const QJsonArray home{task("x", yesterday)};   // another list: not touched
    const QJsonObject lists{{"work", list("work", "Work", "#3366FF", work)},
                            {"l1", list("l1", "Home", "#00AA00", home)}};
    ModelFixture f(document({}, {{"lists", lists}, {"listOrder", QJsonArray{"work", "l1"}}}));
    const QJsonObject before = f.doc();
    const double tick = before.value("useTick").toDouble();

    f.model().setAllCarry(mode);

    // a, g and h had no decision today; everything else is exactly as it was.
    const QStringList changed = words("a g h");
    const QString mark = mode == "keep" ? "carriedOn" : "deferredOn";
    const QString other = mode == "keep" ? "deferredOn" : "carriedOn";
    const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
    // Going through the stored file by id checks the untouched tasks as whole objects and the
    // changed ones by the four stamps a decision writes.
    for (const QString &id : words("a b c d e f g h x")) {
        const QJsonObject was = docrules::findTask(before, id).task;
        const QJsonObject is = docrules::findTask(stored, id).task;
        if (!changed.contains(id)) {
            QCOMPARE(is, was);
            continue;
        }
        QCOMPARE(is.value(mark), ms(now));   // one moment for all of them
        QCOMPARE(is.value(other), QJsonValue(QJsonValue::Null));
        QCOMPARE(is.value("remindAt"), QJsonValue(QJsonValue::Null));
        QCOMPARE(is.value("remindedAt"), QJsonValue(QJsonValue::Null));
    }
    // The whole bulk decision raises the tick once, not once for each of the three tasks.
    QCOMPARE(f.doc().value("useTick").toDouble(), tick + 1);
    QCOMPARE(f.list("work").value("lastUsed").toDouble(), tick + 1);
    QCOMPARE(f.list("l1").value("lastUsed").toDouble(), 1.0);

    const OverlayController &m = f.model();
    QStringList aside;
    for (const QVariant &row : m.leftoverRows())
        if (row.toMap().value("deferred").toBool())
            aside << row.toMap().value("id").toString();
    // Both sides are sorted, as this test is about which tasks are where and not about their
    // order.
    QCOMPARE(sorted(testdocs::rowIds(m.pendingRows())), pending);
    QCOMPARE(sorted(testdocs::rowIds(m.leftoverRows())), leftovers);
    QCOMPARE(sorted(aside), setAside);

    // Every row as a model reading the stored document anew shows it ("a" without its reminder).
    const QVariantList shown = everyRow(m);
    // The rows were read before the restart, so they come from the model that made the changes and
    // are compared with ones built from the file.
    f.restart();
    QCOMPARE(shown, everyRow(f.model()));
}

void TestViewRows::setAllCarryChangesNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("undecided");   // whether the list holds an undecided leftover
    // The first three rows include an undecided leftover, so the mode is the reason that nothing
    // happens. In the last two the mode is valid and there is nothing left to decide.
    QTest::newRow("back is not a bulk mode") << "back" << true;
    QTest::newRow("undo is not a bulk mode") << "undo" << true;
    QTest::newRow("empty mode") << "" << true;
    QTest::newRow("keep with every leftover decided") << "keep" << false;
    QTest::newRow("shelve with every leftover decided") << "shelve" << false;
}

void TestViewRows::setAllCarryChangesNothing()
{
    QFETCH(QString, mode);
    QFETCH(bool, undecided);

    const qint64 now = wednesday();
    const qint64 yesterday = at(2026, 3, 10, 9, 0);
    // "b" and "c" were decided an hour ago and "e" is from today, so without "a" a bulk call finds
    // no task to change.
    QJsonArray tasks{task("b", yesterday, {{"deferredOn", ms(now - kHour)}}),
                     task("c", yesterday, {{"carriedOn", ms(now - kHour)}}),
                     task("e", now - kHour)};
    if (undecided)
        tasks.append(task("a", yesterday));
    ModelFixture f(document(tasks));
    const QByteArray before = f.fileBytes();
    const int writesBefore = writes(f);
    const QJsonObject doc = f.doc();
    QSignalSpy changed(&f.model(), &OverlayController::dataChanged);

    f.model().setAllCarry(mode);

    QCOMPARE(f.doc(), doc);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.fileBytes(), before);
    // An equal count shows that the call ended before saving, and did not just write the same
    // document again.
    QCOMPARE(writes(f), writesBefore);
}

void TestViewRows::setAllCarryWritesEveryStampItClears_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("keep") << "keep";
    QTest::newRow("shelve") << "shelve";
}

// A leftover from an older document may lack the stamps a decision clears:
// they are written as cleared, as for any other leftover.
void TestViewRows::setAllCarryWritesEveryStampItClears()
{
    QFETCH(QString, mode);

    const qint64 now = wednesday();
    // Starts from a complete task and takes the four stamps out, so the rest can be compared with
    // it afterwards.
    QJsonObject bare = task("a", at(2026, 3, 10, 9, 0));
    for (const char *key : {"carriedOn", "deferredOn", "remindAt", "remindedAt"})
        bare.remove(QLatin1String(key));
    ModelFixture f(document({bare}));

    f.model().setAllCarry(mode);

    const QJsonObject is = storedTask(f, "a");
    const QString mark = mode == "keep" ? "carriedOn" : "deferredOn";
    QCOMPARE(is.value(mark), ms(now));
    // A missing key would read as undefined, which is not equal to null, so this also checks that
    // the key was really written.
    for (const char *key : {"carriedOn", "deferredOn", "remindAt", "remindedAt"})
        if (QLatin1String(key) != mark)
            QCOMPARE(is.value(QLatin1String(key)), QJsonValue(QJsonValue::Null));
    // Without the four stamps the stored task must equal the one it started from, so the decision
    // changed nothing else.
    QJsonObject rest = is;
    for (const char *key : {"carriedOn", "deferredOn", "remindAt", "remindedAt"})
        rest.remove(QLatin1String(key));
    QCOMPARE(rest, bare);
}

void TestViewRows::setAllCarryOnTheNextDayClearsWhatItWrote_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::newRow("kept, then set aside") << "keep" << "shelve";
    QTest::newRow("set aside, then kept") << "shelve" << "keep";
}

// The second decision, a day after the first, clears the first one's mark: what
// the first wrote is known to the second without the task being read again.
void TestViewRows::setAllCarryOnTheNextDayClearsWhatItWrote()
{
    QFETCH(QString, first);
    QFETCH(QString, then);

    // Both tasks are from before Wednesday, so they are undecided leftovers for the first call and
    // again on Thursday.
    ModelFixture f(document({task("a", at(2026, 3, 10, 9, 0)), task("b", at(2026, 3, 9, 9, 0))}));
    OverlayController &m = f.model();
    m.setAllCarry(first);
    const qint64 thursday = at(2026, 3, 12, 9, 0);
    f.clock().setMs(thursday);
    m.dayTick();
    // The first decision has run out with its day: whether kept or set aside, both tasks are back
    // in the bar.
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), words("a b"));

    m.setAllCarry(then);

    const QString mark = then == "keep" ? "carriedOn" : "deferredOn";
    const QString cleared = then == "keep" ? "deferredOn" : "carriedOn";
    // Read from the file, so the cleared mark has to be gone there too and not just in the model's
    // rows.
    for (const char *id : {"a", "b"}) {
        const QJsonObject is = storedTask(f, id);
        QCOMPARE(is.value(mark), ms(thursday));
        QCOMPARE(is.value(cleared), QJsonValue(QJsonValue::Null));
    }
    QCOMPARE(testdocs::rowIds(then == "keep" ? m.pendingRows() : m.leftoverRows()), words("a b"));
}

void TestViewRows::setCarryEnabled_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("toast");
    QTest::newRow("english on") << "en" << true << "Leftover bar on";
    QTest::newRow("english off") << "en" << false << "Leftover bar off";
    QTest::newRow("chinese on") << "zh" << true << "昨天遗留条已开启";
    QTest::newRow("chinese off") << "zh" << false << "昨天遗留条已关闭";
}

void TestViewRows::setCarryEnabled()
{
    QFETCH(QString, language);
    QFETCH(bool, enabled);
    QFETCH(QString, toast);

    // The document starts with the opposite value, so each row is a real change in both
    // directions.
    ModelFixture f(document({task("t1", at(2026, 3, 10, 9, 0))}, {{"carryEnabled", !enabled}}), -1,
                   language);
    OverlayController &m = f.model();
    QSignalSpy toasts(&m, &OverlayController::toastRequested);
    QSignalSpy changed(&m, &OverlayController::dataChanged);

    m.setCarryEnabled(enabled);

    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(0).toString(), toast);
    // Deletion toasts pass true here; switching the bar passes false.
    QCOMPARE(toasts.first().at(1).toBool(), false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m.carryEnabled(), enabled);
    QCOMPARE(QJsonDocument::fromJson(f.fileBytes()).object().value("carryEnabled"),
             QJsonValue(enabled));
    // The same task from yesterday enters the bar or leaves it, although nothing about the task
    // itself was changed.
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), enabled ? words("t1") : QStringList());
    QCOMPARE(m.carryCount(), enabled ? 1 : 0);
}

void TestViewRows::midnightMovesRowsWithoutWriting_data()
{
    QTest::addColumn<QDate>("evening");
    // The evenings lead into an ordinary day, a new week, days of 23 and 25 hours, and a new year.
    QTest::newRow("wednesday night") << QDate(2026, 3, 11);
    QTest::newRow("sunday night") << QDate(2026, 3, 15);
    QTest::newRow("into the spring switch") << QDate(2026, 3, 28);
    QTest::newRow("into the autumn switch") << QDate(2026, 10, 24);
    QTest::newRow("new year") << QDate(2026, 12, 31);
}

void TestViewRows::midnightMovesRowsWithoutWriting()
{
    QFETCH(QDate, evening);

    const QDate next = evening.addDays(1);
    // 22:00 and ten seconds past midnight are each set from their own date. A fixed number of
    // hours between them would also fit, but the dates keep the start of the new day exact in each
    // row.
    const qint64 late = QDateTime(evening, QTime(22, 0)).toMSecsSinceEpoch();
    const qint64 after = QDateTime(next, QTime(0, 0, 10)).toMSecsSinceEpoch();
    const qint64 earlier = QDateTime(evening.addDays(-3), QTime(9, 0)).toMSecsSinceEpoch();
    // One task for each way midnight moves a row: "n" is today's and becomes a leftover, "y" loses
    // the mark it gets below, and "p" comes up from tomorrow into today.
    const QJsonArray tasks{
        task("n", late - kHour),                                                        // today's
        task("y", earlier, {{"planOn", ms(evening.addDays(-1).startOfDay().toMSecsSinceEpoch())}}),
        task("p", earlier, {{"planOn", ms(next.startOfDay().toMSecsSinceEpoch())}}),   // tomorrow
    };
    ModelFixture f(document(tasks), late);
    OverlayController &m = f.model();

    // A task planned for yesterday is a leftover; keep takes it into today.
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), words("y"));
    m.setCarry("y", "keep");
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("n y"));
    QCOMPARE(testdocs::rowIds(m.planTomorrowRows()), words("p"));

    // Taken after the "keep", whose write is expected, so that what follows covers the change of
    // day alone.
    const QByteArray stored = f.fileBytes();
    const int writesBefore = writes(f);
    QSignalSpy changed(&m, &OverlayController::dataChanged);

    // Ten seconds into the new day the card still shows the old one until the tick.
    f.clock().setMs(after);
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("n y"));
    QCOMPARE(changed.count(), 0);
    const QTimer *dayTimer = m.findChild<QTimer *>("dayTimer");
    QVERIFY(dayTimer);
    QVERIFY(dayTimer->isActive());
    // The timer checks the day every 20 seconds. The test calls dayTick() itself and does not wait
    // for it.
    QCOMPARE(dayTimer->interval(), 20000);

    m.dayTick();

    QCOMPARE(changed.count(), 1);
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("p"));
    QCOMPARE(testdocs::rowIds(m.leftoverRows()), words("n y"));
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "n").value("age").toString(), QStringLiteral("Yesterday"));
    // The carry taken at 22:00 ended at midnight, so "y" is undecided again and not set aside.
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "y").value("deferred").toBool(), false);
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "y").value("state").toString(), QStringLiteral("open"));
    QVERIFY(m.planTomorrowRows().isEmpty());
    // "p" is in today's list now, so there is no hint to show.
    QCOMPARE(m.emptyHint(), QString());

    // Nothing was written for the new day.
    QCOMPARE(f.fileBytes(), stored);
    QCOMPARE(writes(f), writesBefore);

    // A second tick on the same day rebuilds nothing.
    f.clock().advance(20000);
    m.dayTick();
    // The count stays at 1: a tick within the same day sends no signal, which matters because the
    // timer ticks all day.
    QCOMPARE(changed.count(), 1);
}

// ---------------------------------------------------------------- kept rows

QStringList stepTexts(const QVariantMap &row)
{
    QStringList out;
    for (const QVariant &step : row.value("steps").toList())
        out << step.toMap().value("text").toString();
    return out;
}

void TestViewRows::keptRowsFollowListAndStepEdits()
{
    const qint64 now = wednesday();
    const QJsonArray work{task("a", now - kHour), task("b", now - 2 * kHour)};
    // The task planned for tomorrow is in the list that is not active; it is visible through the
    // plan rows, which cover all lists.
    const QJsonArray home{task("h", now - kHour, {{"planOn", ms(at(2026, 3, 12))}})};
    const QJsonObject lists{{"work", list("work", "Work", "#3366FF", work)},
                            {"l1", list("l1", "Home", QJsonValue(QJsonValue::Undefined), home)}};
    const QJsonObject steps{
        {"a", QJsonArray{QJsonObject{{"id", "s1"}, {"text", "one"}, {"done", false}},
                         QJsonObject{{"id", "s2"}, {"text", "two"}, {"done", false}}}},
        {"b", QJsonArray{QJsonObject{{"id", "s3"}, {"text", "three"}, {"done", false}}}}};
    ModelFixture f(document({}, {{"lists", lists}, {"steps", steps}}));
    OverlayController &m = f.model();
    // Reading a row here makes the model build it before the edits. A row kept from this build
    // would then still show the old name.
    QCOMPARE(testdocs::rowOf(m.planTomorrowRows(), "h").value("listName").toString(), QStringLiteral("Home"));

    // The plan list is not the active one: its rows must follow its name and colour.
    QCOMPARE(m.renameList("l1", "House"), QString());
    QCOMPARE(testdocs::rowOf(m.planTomorrowRows(), "h").value("listName").toString(), QStringLiteral("House"));
    m.recolorList("l1", "#00AA00");
    QCOMPARE(testdocs::rowOf(m.planTomorrowRows(), "h").value("color").toString(), QStringLiteral("#00AA00"));
    // The new name must still be there after the recolouring, so the second change may not fall
    // back to an older state of the list.
    QCOMPARE(testdocs::rowOf(m.planTomorrowRows(), "h").value("listName").toString(), QStringLiteral("House"));

    // One step changes: that task's rows show it, the other task's rows stay right.
    m.renameStep("a", "s2", "second");
    // Both the card's row and the glance's row show the steps, so both are read after the edit.
    QCOMPARE(stepTexts(testdocs::rowOf(m.pendingRows(), "a")), words("one second"));
    QCOMPARE(stepTexts(testdocs::rowOf(m.glancePlanRows(), "a")), words("one second"));
    QCOMPARE(stepTexts(testdocs::rowOf(m.pendingRows(), "b")), words("three"));
    m.toggleStep("a", "s1");
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "a").value("stepDone").toInt(), 1);
    QCOMPARE(testdocs::rowOf(m.glancePlanRows(), "a").value("stepDone").toInt(), 1);
    // "b" has a step of its own; its count shows that the toggle reached the right task.
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "b").value("stepDone").toInt(), 0);

    // A new step gets the next id, and the row lists it.
    QVERIFY(m.addStep("b", "four"));
    const QVariantList bSteps = testdocs::rowOf(m.pendingRows(), "b").value("steps").toList();
    QCOMPARE(bSteps.size(), 2);
    // s3 is the highest id in use, so the new step becomes s4.
    QCOMPARE(bSteps.last().toMap().value("id").toString(), QStringLiteral("s4"));
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "b").value("stepTotal").toInt(), 2);
}

void TestViewRows::keptRowsFollowTheDay_data()
{
    // Day lengths of 24, 23 and 25 hours between the evening and the day after.
    QTest::addColumn<QDate>("evening");
    QTest::newRow("ordinary days") << QDate(2026, 3, 11);
    QTest::newRow("across the spring switch") << QDate(2026, 3, 28);
    QTest::newRow("across the autumn switch") << QDate(2026, 10, 24);
}

void TestViewRows::keptRowsFollowTheDay()
{
    QFETCH(QDate, evening);

    const qint64 late = QDateTime(evening, QTime(22, 0)).toMSecsSinceEpoch();
    // Counts back in calendar days from the evening's date, so the clock time stays as given when
    // a switch lies in between.
    const auto stamp = [&](int daysBack, int hour, int minute = 0) {
        return QDateTime(evening.addDays(-daysBack), QTime(hour, minute)).toMSecsSinceEpoch();
    };
    // Each task depends on the day in another way: "old" through its age, "kept" through a mark
    // that ends at midnight, and "done" through the day on which it was finished.
    const QJsonArray tasks{
        task("old", stamp(2, 9)),
        task("kept", stamp(3, 9), {{"carriedOn", ms(late - kHour)}}),
        task("done", stamp(1, 9), {{"done", true}, {"completedAt", ms(stamp(0, 21, 30))}}),
    };
    ModelFixture f(document(tasks), late);
    OverlayController &m = f.model();

    // These reads come first so that the rows exist before the day changes; otherwise the later
    // checks would see freshly built ones in any case.
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "old").value("age").toString(), QStringLiteral("2d ago"));
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "kept").value("carried").toBool(), true);
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "kept").value("state").toString(), QStringLiteral("carried"));
    QCOMPARE(testdocs::rowOf(m.doneRows(), "done").value("time").toString(), QStringLiteral("21:30"));
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "done").value("status").toString(),
             QStringLiteral("Finished 21:30"));

    // Nothing in the document changes; the rows still follow the day.
    f.clock().setMs(QDateTime(evening.addDays(1), QTime(0, 0, 10)).toMSecsSinceEpoch());
    m.dayTick();
    // The age counts calendar days: two days on the evening itself, three just after midnight,
    // although little more than two hours have passed.
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "old").value("age").toString(), QStringLiteral("3d ago"));
    // The mark has run out, so the task shows up in the bar for the first time, with four days
    // since its creation.
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "kept").value("age").toString(), QStringLiteral("4d ago"));
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "kept").value("state").toString(), QStringLiteral("open"));
    QCOMPARE(testdocs::rowOf(m.glanceLeftRows(), "kept").value("status").toString(), QStringLiteral("Still open"));
    QVERIFY(testdocs::rowOf(m.pendingRows(), "kept").isEmpty());
    QVERIFY(m.doneRows().isEmpty());
    // The finished task moves from today's rows to the glance's rows for yesterday and keeps its
    // completion time.
    QCOMPARE(testdocs::rowOf(m.glanceDoneRows(), "done").value("time").toString(), QStringLiteral("21:30"));
    QVERIFY(testdocs::rowOf(m.glanceLeftRows(), "done").isEmpty());   // finished before today

    // Noon on the second day. For the evenings before a switch this lies after the 23 or 25 hour
    // day, and the age must still be exactly four days.
    f.clock().setMs(QDateTime(evening.addDays(2), QTime(12, 0)).toMSecsSinceEpoch());
    m.dayTick();
    QCOMPARE(testdocs::rowOf(m.leftoverRows(), "old").value("age").toString(), QStringLiteral("4d ago"));
    // The task was finished two days ago now, and the glance's done rows cover yesterday alone.
    QVERIFY(m.glanceDoneRows().isEmpty());
}

void TestViewRows::keptRowsFollowDocumentsFromElsewhere()
{
    const qint64 now = wednesday();
    // The bytes are kept so that the first state can be parsed again later as a document
    // independent of the one in the model.
    const QByteArray original = document({task("a", now - kHour), task("b", now - 2 * kHour)});
    ModelFixture f(original);
    OverlayController &m = f.model();
    const auto loadFromElsewhere = [&](const QJsonObject &doc) {
        f.keeper().acceptFromCard(doc);
        m.load(f.doc());
    };

    // The edit is made by the model first, so its rows for "a" are newer than the document that is
    // loaded next.
    m.toggleTask("a");
    QCOMPARE(testdocs::rowIds(m.doneRows()), words("a"));

    // The document as it was before the edit, read anew: nothing of it is shared.
    loadFromElsewhere(QJsonDocument::fromJson(original).object());
    // The older document counts in full: the completion is gone and "a" is back at its place in
    // document order.
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("a b"));
    QVERIFY(m.doneRows().isEmpty());
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "a").value("text").toString(), QStringLiteral("Task a"));

    // An equal copy read anew is no change; a changed text is.
    QSignalSpy changed(&m, &OverlayController::dataChanged);
    // Writing the document out and parsing it again gives an equal one that shares no data with
    // the model's, so equality has to be judged by content.
    loadFromElsewhere(QJsonDocument::fromJson(QJsonDocument(f.doc()).toJson()).object());
    QCOMPARE(changed.count(), 0);
    QJsonObject edited = QJsonDocument::fromJson(QJsonDocument(f.doc()).toJson()).object();
    // QJsonObject and QJsonArray hand out copies. The changed task therefore has to be put back
    // into the array, and the array into the document, for the edit to take effect.
    QJsonObject work = docrules::lists(edited).value("work").toObject();
    QJsonArray tasks = work.value("tasks").toArray();
    QJsonObject b = tasks.at(1).toObject();
    b.insert("text", "Renamed elsewhere");
    tasks.replace(1, b);
    docrules::putTasks(edited, "work", tasks);
    loadFromElsewhere(edited);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(testdocs::rowOf(m.pendingRows(), "b").value("text").toString(), QStringLiteral("Renamed elsewhere"));
    QCOMPARE(testdocs::rowOf(m.glancePlanRows(), "b").value("text").toString(), QStringLiteral("Renamed elsewhere"));

    // The card's next edit works on that document.
    m.toggleTask("b");
    // The finished row has the new text, so the edit was made on the loaded document and not on
    // the one from before.
    QCOMPARE(testdocs::rowOf(m.doneRows(), "b").value("text").toString(), QStringLiteral("Renamed elsewhere"));
    QCOMPARE(testdocs::rowIds(m.pendingRows()), words("a"));
}

void TestViewRows::keptRowsFollowTheTimeZone()
{
    const qint64 now = wednesday();   // 09:00 UTC
    // Completed at 09:00 in Berlin, which is 08:00 UTC. On March 11 New York is already on summer
    // time, four hours behind UTC, which gives the 04:00 expected below.
    ModelFixture f(document({task("d", now - 2 * kHour,
                                  {{"done", true}, {"completedAt", ms(now - kHour)}})}));
    OverlayController &m = f.model();
    QCOMPARE(testdocs::rowOf(m.doneRows(), "d").value("time").toString(), QStringLiteral("09:00"));

    // The same moment shows another clock time in New York once the rows are rebuilt.
    ModelFixture::useTimeZone("America/New_York");
    // The zone change itself is not announced to the model; adding a task is what makes it build
    // the rows again.
    QVERIFY(m.addTask("after the move"));
    // The value is read first and compared after the zone has been set back. A failing QCOMPARE
    // leaves the function at once, and the zone would otherwise stay changed.
    const QString time = testdocs::rowOf(m.doneRows(), "d").value("time").toString();
    ModelFixture::useTimeZone("Europe/Berlin");
    QCOMPARE(time, QStringLiteral("04:00"));
}


void TestViewRows::glanceRowsFollowEveryChange_data()
{
    // Reading less often leaves several changes between two builds of the glance's rows, so the
    // model has to take all of them into account at the next read.
    QTest::addColumn<int>("readEvery");   // the glance's rows read after every n-th change
    QTest::newRow("read after every change") << 1;
    QTest::newRow("read after every other change") << 2;
    QTest::newRow("read only at the end") << 0;
}

// The glance's rows are made when read: whenever that is, they are the rows a
// model reading the stored document anew shows.
void TestViewRows::glanceRowsFollowEveryChange()
{
    QFETCH(int, readEvery);

    const qint64 now = wednesday();
    const qint64 yesterday = at(2026, 3, 10, 9, 0);
    // The mix covers the glance's three parts: leftovers with and without a mark, a task finished
    // yesterday, and two from today, one of them with priority.
    const QJsonArray work{
        task("a", yesterday, {{"remindAt", ms(now + kHour)}}),
        task("b", at(2026, 3, 8, 12, 0)),
        task("c", yesterday, {{"carriedOn", ms(now - kHour)}}),
        task("d", yesterday, {{"done", true}, {"completedAt", ms(yesterday + kHour)}}),
        task("e", now - kHour, {{"prio", true}, {"prioAt", ms(now - kHour)}}),
        task("f", now - 2 * kHour),
    };
    const QJsonObject steps{
        {"b", QJsonArray{QJsonObject{{"id", "s1"}, {"text", "one"}, {"done", false}}}},
        {"e", QJsonArray{QJsonObject{{"id", "s2"}, {"text", "two"}, {"done", true}}}}};
    ModelFixture f(document(work, {{"steps", steps}}));
    OverlayController &m = f.model();
    // Reading is what makes these rows, so this helper is not called for the changes that a data
    // row skips.
    const auto glance = [](const OverlayController &model) {
        return QVariantList{model.glancePlanRows(), model.glanceLeftRows(), model.glanceDoneRows()};
    };

    // The order matters, as later steps build on earlier ones: "unshelve" needs the bulk "shelve"
    // before it, the undo needs the deletion, and the last "keep" finds new leftovers because the
    // day has changed.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"set all aside", [&] { m.setAllCarry("shelve"); }},
        {"one back", [&] { m.setCarry("a", "unshelve"); }},
        {"keep all", [&] { m.setAllCarry("keep"); }},
        {"complete a leftover", [&] { m.toggleTask("b"); }},
        {"rename a step", [&] { m.renameStep("e", "s2", "renamed"); }},
        {"undo a keep", [&] { m.setCarry("c", "undo"); }},
        {"delete", [&] { m.deleteTask("f"); }},
        {"undo the delete", [&] { m.undoDelete(); }},
        {"add", [&] { m.addTask("new one"); }},
        {"a new day", [&] {
             // A full day ahead, so the marks taken so far run out and the tasks from today become
             // leftovers.
             f.clock().advance(24 * kHour);
             m.dayTick();
         }},
        {"keep all on the new day", [&] { m.setAllCarry("keep"); }},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].second();
        const bool last = i + 1 == changes.size();
        // readEvery 0 is tested before the remainder is taken, so there is no division by zero.
        // With 2 the rows are read after the second, fourth and further even changes, and after
        // the last one in any case.
        if (!last && (readEvery == 0 || (i + 1) % size_t(readEvery) != 0))
            continue;
        // A model of its own over the stored document, with the same clock.
        MemoryHost stored(QJsonDocument::fromJson(f.fileBytes()).object());
        // Shares the fixture's clock, so both models agree on what today is, and has built no rows
        // before, so nothing in it can be out of date.
        const OverlayController fresh(stored, nullptr, f.clock(), true);
        // The glance is compared first and by hand, because the message then names the change
        // after which the rows differ.
        if (glance(m) != glance(fresh))
            QFAIL(qPrintable(QStringLiteral("after \"%1\"").arg(changes[i].first)));
        // Also compares the card's rows, the tabs and the plan groups, which each change may move
        // as well.
        QCOMPARE(everyRow(m), everyRow(fresh));
    }
    // Guards the test itself: if the rows had all become empty, the comparisons above would pass
    // without showing much.
    QVERIFY(!m.glanceLeftRows().isEmpty());
    QVERIFY(!m.glancePlanRows().isEmpty());
}

QTEST_MAIN(TestViewRows)
#include "tst_viewrows.moc"
