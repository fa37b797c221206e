// Adding, completing, prioritising and renaming tasks on the card, through the
// real controller, store and model.
#include "common/modelfixture.h"
#include "common/testdocs.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

using testdocs::defaultNow;
using testdocs::kHour;
using testdocs::makeTask;

// "lastUsed" starts at 1 while the document's "useTick" starts at 5, so touching a list shows as a
// clear jump from 1 to 6.
QJsonObject makeList(const QString &key, const QString &name, const QJsonArray &tasks)
{
    return QJsonObject{{"key", key}, {"name", name}, {"color", "#FF7156"}, {"lastUsed", 1},
                       {"tasks", tasks}};
}

// A document with the lists given, shown list first unless told.
QByteArray makeDocument(const QJsonObject &lists, const QString &shown = QStringLiteral("work"),
                        const QJsonObject &extra = {})
{
    // QJsonObject keeps its keys sorted, so the default "listOrder" is alphabetical whatever order
    // the caller wrote the lists in. A test that needs another order has to replace it.
    QJsonObject doc{{"lists", lists},
                    {"listOrder", QJsonArray::fromStringList(lists.keys())},
                    {"useTick", 5},
                    {"defaultList", "work"},
                    {"mainList", "work"},
                    {"win", QJsonObject{{"id", "w1"}, {"listKey", shown}}}};
    // insert() replaces an existing key, so extra can override the defaults above as well as add
    // entries such as "steps".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        doc.insert(it.key(), it.value());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Shortcut for tests that need a single list, which is then also the shown one. The extra entries
// go to the top level of the document, not into the list.
QByteArray workWith(const QJsonArray &tasks, const QJsonObject &extra = {})
{
    return makeDocument(QJsonObject{{"work", makeList("work", "Work", tasks)}}, "work", extra);
}

using testdocs::rowIds;

// Ids come in stored order, which lets tests check both the position of a new task and which tasks
// are there.
QStringList taskIds(const QJsonObject &list)
{
    QStringList ids;
    for (const QJsonValue &t : list.value("tasks").toArray())
        ids << t.toObject().value("id").toString();
    return ids;
}

// The task with this id as written to data.json.
QJsonObject storedTask(ModelFixture &f, const QString &id)
{
    return docrules::findTask(QJsonDocument::fromJson(f.fileBytes()).object(), id).task;
}

} // namespace

// Each test builds its own fixture from a JSON document, calls the controller and then checks up
// to three places: the document in memory, the rows or signals, and the written file. Slots ending
// in _data feed the test of the same name, which runs once per row.
class TestTaskOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void addTask_insertsFullTaskAtFrontOfShownList();
    void addTask_newId_data();
    void addTask_newId();
    void addTask_rejectsBlankText_data();
    void addTask_rejectsBlankText();
    void addTask_createsWorkListOnFirstEdit();

    void addPlanTask_day_data();
    void addPlanTask_day();
    void addPlanTask_staysOutOfTodayWithoutTouchOrHighlight();

    void toggleTask_completeClearsPriorityAndReminder();
    void toggleTask_reopenResetsStepsOnlyWhenAllDone_data();
    void toggleTask_reopenResetsStepsOnlyWhenAllDone();

    void togglePrio_setsAndClearsWithToast_data();
    void togglePrio_setsAndClearsWithToast();
    void togglePrio_doneTaskIsAllowed();

    void renameTask_data();
    void renameTask();

    void sameIdInTwoLists_firstKeyChanged_data();
    void sameIdInTwoLists_firstKeyChanged();
    void unknownId_changesNothing_data();
    void unknownId_changesNothing();
};

// The plan tests depend on this: their day limits are local midnights, and the dates of the clock
// changes are those of this zone.
void TestTaskOperations::initTestCase()
{
    ModelFixture::useTimeZone("Europe/Berlin");
}

// The shown list is "l1" and not the default "work", so the test tells the two apart. The id is t4
// because t1 to t3 are taken across both lists.
void TestTaskOperations::addTask_insertsFullTaskAtFrontOfShownList()
{
    const QJsonObject lists{
        {"work", makeList("work", "Work", {makeTask("t1", "Other list")})},
        {"l1", makeList("l1", "Home", {makeTask("t3", "Older"), makeTask("t2", "Oldest")})}};
    ModelFixture f(makeDocument(lists, "l1"));
    // Both spies are set up before the call and after loading, so they count only what addTask
    // sends.
    QSignalSpy highlight(&f.model(), &OverlayController::highlightChanged);
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);

    QVERIFY(f.model().addTask("  Buy milk \t"));

    // The last argument is the plan day, and 0 stands for a task that isn't planned. The clock has
    // not moved, so the creation time is the default one.
    const QJsonObject expected = docrules::newTask("t4", "Buy milk", defaultNow(), 0);
    QCOMPARE(f.list("l1").value("tasks").toArray().first().toObject(), expected);
    // Pins the number of fields in a new task. The comparison above can't do that, since both
    // sides come from the same rules; adding a field to newTask means changing this number.
    QCOMPARE(expected.size(), 14);
    QCOMPARE(taskIds(f.list("l1")), QStringList({"t4", "t3", "t2"}));
    QCOMPARE(taskIds(f.list("work")), QStringList({"t1"}));
    // The list is touched.
    QCOMPARE(f.doc().value("useTick").toInt(), 6);
    // The list takes over the counter's new value: "useTick" goes from 5 to 6 and "lastUsed" from
    // 1 to 6.
    QCOMPARE(f.list("l1").value("lastUsed").toInt(), 6);

    QCOMPARE(f.model().highlightId(), QString("t4"));
    QCOMPARE(highlight.count(), 1);
    // Inserting the task and touching the list are reported together, in a single signal.
    QCOMPARE(data.count(), 1);
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t4", "t3", "t2"}));
    QCOMPARE(storedTask(f, "t4"), expected);
}

// An id counts only if "t" is followed by digits alone; the next id is the largest such number
// plus one, taken over all lists. With t9 and t12 that gives t13, not the free t10. With no id
// that counts, numbering starts at t1.
void TestTaskOperations::addTask_newId_data()
{
    QTest::addColumn<QStringList>("workIds");
    QTest::addColumn<QStringList>("otherIds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no tasks") << QStringList() << QStringList() << "t1";
    QTest::newRow("t9 and t12") << QStringList({"t9", "t12"}) << QStringList() << "t13";
    QTest::newRow("tx ignored") << QStringList({"tx", "t9", "t12"}) << QStringList() << "t13";
    QTest::newRow("only non-numeric") << QStringList({"tx", "task", "t"}) << QStringList() << "t1";
    // Neither 40 nor 50 may be read out of these ids, not even in part. Only t4 counts, so the
    // result is t5.
    QTest::newRow("mixed suffix ignored") << QStringList({"t4", "t40a", "t-50"}) << QStringList()
                                          << "t5";
    QTest::newRow("largest in another list") << QStringList({"t3"}) << QStringList({"t20"})
                                             << "t21";
}

void TestTaskOperations::addTask_newId()
{
    QFETCH(QStringList, workIds);
    QFETCH(QStringList, otherIds);
    QFETCH(QString, expected);

    QJsonArray work, other;
    for (const QString &id : workIds)
        work.append(makeTask(id, "Task " + id));
    for (const QString &id : otherIds)
        other.append(makeTask(id, "Task " + id));
    // No shown list is given, so "work" is shown and receives the new task, while the ids in "l1"
    // still take part in the numbering.
    ModelFixture f(makeDocument(QJsonObject{{"work", makeList("work", "Work", work)},
                                            {"l1", makeList("l1", "Home", other)}}));

    QVERIFY(f.model().addTask("New"));
    // New tasks go to the front, so the first id is the one just given out.
    QCOMPARE(taskIds(f.list("work")).first(), expected);
    QCOMPARE(f.task(expected).value("text").toString(), QString("New"));
}

// The text is judged after trimming, and tabs and line breaks count as blank just like spaces.
void TestTaskOperations::addTask_rejectsBlankText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("tabs and newlines") << "\t\n \r\n";
}

void TestTaskOperations::addTask_rejectsBlankText()
{
    QFETCH(QString, text);
    ModelFixture f(workWith({makeTask("t1", "Keep")}));
    const QJsonObject before = f.doc();
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);
    QSignalSpy highlight(&f.model(), &OverlayController::highlightChanged);

    QVERIFY(!f.model().addTask(text));
    // The day is two days ahead and would be accepted, so the blank text is the only reason for
    // the refusal.
    QVERIFY(!f.model().addPlanTask(text, double(defaultNow() + 48 * kHour)));

    QCOMPARE(f.doc(), before);
    QCOMPARE(data.count(), 0);
    QCOMPARE(highlight.count(), 0);
}

// Starts from a document without lists, default list or order. The first add has to create "work"
// with its name and colour, enter it in "listOrder" and put the task into it.
void TestTaskOperations::addTask_createsWorkListOnFirstEdit()
{
    ModelFixture f(R"({"lists":{}})");

    QVERIFY(f.model().addTask("First"));

    const QJsonObject work = f.list("work");
    QCOMPARE(work.value("name").toString(), QString("Work"));
    QCOMPARE(work.value("color").toString(), QString("#FF7156"));
    QCOMPARE(taskIds(work), QStringList({"t1"}));
    QCOMPARE(f.doc().value("listOrder").toArray(), QJsonArray({"work"}));
    // The created list must also reach the file, not just the document in memory.
    const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
    QCOMPARE(taskIds(docrules::lists(stored).value("work").toObject()), QStringList({"t1"}));
}

// A plan day is accepted from the next local midnight on, and "planOn" becomes the midnight that
// starts the chosen day: 12 March 23:59 is stored as 12 March 00:00. For refused rows the last
// column is a filler that the test doesn't read.
void TestTaskOperations::addPlanTask_day_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("dayMs");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("planOn");

    const qint64 now = defaultNow();
    // localMs is reached through a function pointer to keep the rows short. It takes year, month,
    // day, hour, minute, second and millisecond in local time.
    const auto at = &ModelFixture::localMs;
    QTest::newRow("now") << now << now << false << qint64(0);
    // The last millisecond of the day and the row "tomorrow 00:00" lie on either side of the
    // limit.
    QTest::newRow("later today 23:59") << now << at(2026, 3, 11, 23, 59, 59, 999) << false
                                       << qint64(0);
    QTest::newRow("yesterday") << now << now - 24 * kHour << false << qint64(0);
    QTest::newRow("tomorrow 00:00") << now << at(2026, 3, 12, 0, 0, 0, 0) << true
                                    << at(2026, 3, 12, 0, 0, 0, 0);
    QTest::newRow("tomorrow 23:59") << now << at(2026, 3, 12, 23, 59, 0, 0) << true
                                    << at(2026, 3, 12, 0, 0, 0, 0);
    QTest::newRow("next month") << now << at(2026, 4, 2, 15, 30, 0, 0) << true
                                << at(2026, 4, 2, 0, 0, 0, 0);
    // Berlin: clocks go forward on 29 March (a 23 h day) and back on 25 October (25 h).
    QTest::newRow("day before spring switch, tomorrow 23:59")
        << at(2026, 3, 28, 10, 0, 0, 0) << at(2026, 3, 29, 23, 59, 0, 0) << true
        << at(2026, 3, 29, 0, 0, 0, 0);
    // Guards against counting days as 24 hours. This day has 23, so its midnight plus 24 h is
    // already 01:00 on 30 March, and 00:30 on the 30th would wrongly be taken for today.
    QTest::newRow("spring switch day, next day 00:30")
        << at(2026, 3, 29, 10, 0, 0, 0) << at(2026, 3, 30, 0, 30, 0, 0) << true
        << at(2026, 3, 30, 0, 0, 0, 0);
    // The opposite case: midnight plus 24 h is only 23:00 on this 25-hour day, so 23:30 would
    // wrongly pass for tomorrow.
    QTest::newRow("autumn switch day, 23:30 is still today")
        << at(2026, 10, 25, 10, 0, 0, 0) << at(2026, 10, 25, 23, 30, 0, 0) << false << qint64(0);
    // The target day is the long one here. Its 23:59 lies more than 24 h after its own midnight,
    // yet "planOn" must still be the start of 25 October.
    QTest::newRow("day before autumn switch, tomorrow 23:59")
        << at(2026, 10, 24, 10, 0, 0, 0) << at(2026, 10, 25, 23, 59, 0, 0) << true
        << at(2026, 10, 25, 0, 0, 0, 0);
}

// The clock is set from the row, since whether a day is accepted depends on the current local
// date. The returned value must match what happened to the list: nothing added on refusal, exactly
// one task otherwise.
void TestTaskOperations::addPlanTask_day()
{
    QFETCH(qint64, now);
    QFETCH(qint64, dayMs);
    QFETCH(bool, accepted);
    QFETCH(qint64, planOn);

    ModelFixture f(workWith({}), now);
    QCOMPARE(f.model().addPlanTask(" Plan ", double(dayMs)), accepted);

    const QJsonArray tasks = f.list("work").value("tasks").toArray();
    if (!accepted) {
        QVERIFY(tasks.isEmpty());
        return;
    }
    QCOMPARE(tasks.size(), 1);
    // Creation time and plan day are separate: the task is created at the clock's time, and only
    // "planOn" carries the chosen day.
    QCOMPARE(tasks.first().toObject(), docrules::newTask("t1", "Plan", now, planOn));
    QCOMPARE(storedTask(f, "t1").value("planOn").toDouble(), double(planOn));
}

// Planning a task for later is not a use of the list: the counter stays at 5, "lastUsed" at 1, and
// nothing is highlighted. addTask does all of this, as its own test shows.
void TestTaskOperations::addPlanTask_staysOutOfTodayWithoutTouchOrHighlight()
{
    ModelFixture f(workWith({}));
    QSignalSpy highlight(&f.model(), &OverlayController::highlightChanged);

    QVERIFY(f.model().addPlanTask("Tomorrow's call", double(defaultNow() + 24 * kHour)));
    QCOMPARE(f.doc().value("useTick").toInt(), 5);
    QCOMPARE(f.list("work").value("lastUsed").toInt(), 1);
    QCOMPARE(highlight.count(), 0);
    QVERIFY(f.model().highlightId().isEmpty());

    // The new task gets t2, so planned and current tasks share one numbering. Each must then
    // appear in its own rows and not in the other's.
    QVERIFY(f.model().addTask("Today's call"));
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t2"}));
    QCOMPARE(rowIds(f.model().planTomorrowRows()), QStringList({"t1"}));
}

void TestTaskOperations::toggleTask_completeClearsPriorityAndReminder()
{
    const qint64 now = defaultNow();
    // All four priority and reminder fields hold values beforehand, so that clearing them can be
    // seen.
    ModelFixture f(workWith({makeTask("t1", "Call Ann",
                                      {{"prio", true},
                                       {"prioAt", double(now - 2 * kHour)},
                                       {"remindAt", double(now + kHour)},
                                       {"remindedAt", double(now - 60000)}})}));

    // One minute later, which separates the completion time from the task's earlier times.
    f.clock().setMs(now + 60000);
    f.model().toggleTask("t1");

    QJsonObject done = f.task("t1");
    QCOMPARE(done.value("done").toBool(), true);
    QCOMPARE(done.value("completedAt").toDouble(), double(now + 60000));
    QVERIFY(done.value("archivedAt").isNull());
    QCOMPARE(done.value("prio").toBool(), false);
    QVERIFY(done.value("prioAt").isNull());
    QVERIFY(done.value("remindAt").isNull());
    QVERIFY(done.value("remindedAt").isNull());
    // Each toggle touches the list, so the counter goes to 6 here and to 7 on reopening.
    // Completing through the last step leaves it alone.
    QCOMPARE(f.doc().value("useTick").toInt(), 6);
    QCOMPARE(storedTask(f, "t1"), done);
    QCOMPARE(rowIds(f.model().doneRows()), QStringList({"t1"}));
    // The task has moved rather than been copied: it is in the done rows and no longer in the
    // pending ones.
    QVERIFY(f.model().pendingRows().isEmpty());

    f.model().toggleTask("t1");

    const QJsonObject reopened = f.task("t1");
    QCOMPARE(reopened.value("done").toBool(), false);
    QVERIFY(reopened.value("completedAt").isNull());
    QVERIFY(reopened.value("archivedAt").isNull());
    // Nothing of the priority or reminder comes back.
    QCOMPARE(reopened.value("prio").toBool(), false);
    QVERIFY(reopened.value("prioAt").isNull());
    QVERIFY(reopened.value("remindAt").isNull());
    QVERIFY(reopened.value("remindedAt").isNull());
    QCOMPARE(f.doc().value("useTick").toInt(), 7);
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t1"}));
}

// Reopening starts the steps afresh only if all of them were done. With {true, false, true} the
// partial progress stays as it is.
void TestTaskOperations::toggleTask_reopenResetsStepsOnlyWhenAllDone_data()
{
    QTest::addColumn<QList<bool>>("stepsDone");
    QTest::addColumn<QList<bool>>("afterReopen");

    QTest::newRow("three of three done") << QList<bool>{true, true, true}
                                         << QList<bool>{false, false, false};
    QTest::newRow("two of three done") << QList<bool>{true, false, true}
                                       << QList<bool>{true, false, true};
    QTest::newRow("one open step") << QList<bool>{false} << QList<bool>{false};
    QTest::newRow("no steps") << QList<bool>{} << QList<bool>{};
}

void TestTaskOperations::toggleTask_reopenResetsStepsOnlyWhenAllDone()
{
    QFETCH(QList<bool>, stepsDone);
    QFETCH(QList<bool>, afterReopen);

    QJsonArray steps;
    for (int i = 0; i < stepsDone.size(); ++i)
        steps.append(QJsonObject{{"id", QString("s%1").arg(i + 1)},
                                 {"text", QString("Step %1").arg(i + 1)},
                                 {"done", stepsDone.at(i)},
                                 {"createdAt", double(defaultNow() - kHour)}});
    QJsonObject extra;
    // The row without steps runs on a document that has no "steps" key at all, so reopening has to
    // cope with the missing entry.
    if (!steps.isEmpty())
        extra.insert("steps", QJsonObject{{"t1", steps}});
    // The task is seeded as done even when some steps are open; the step flags don't decide its
    // state on loading, and toggling it always means reopening here.
    ModelFixture f(workWith({makeTask("t1", "Done task",
                                      {{"done", true}, {"completedAt", double(defaultNow())}})},
                            extra));

    f.model().toggleTask("t1");

    QCOMPARE(f.task("t1").value("done").toBool(), false);
    const QJsonArray after = f.doc().value("steps").toObject().value("t1").toArray();
    QList<bool> flags;
    for (const QJsonValue &s : after)
        flags << s.toObject().value("done").toBool();
    QCOMPARE(flags, afterReopen);
    const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
    // For the row without steps both sides are empty arrays, so the comparison holds there as
    // well.
    QCOMPARE(stored.value("steps").toObject().value("t1").toArray(), after);
}

// The texts are matched exactly, so a changed translation has to be changed here too. They contain
// characters outside ASCII, which is why this file must stay UTF-8.
void TestTaskOperations::togglePrio_setsAndClearsWithToast_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("setText");
    QTest::addColumn<QString>("clearedText");

    QTest::newRow("English") << "en" << "Marked as priority — now on top" << "Priority removed";
    QTest::newRow("Chinese") << "zh" << "已标为优先，会排在未完成最前" << "已取消优先";
}

void TestTaskOperations::togglePrio_setsAndClearsWithToast()
{
    QFETCH(QString, language);
    QFETCH(QString, setText);
    QFETCH(QString, clearedText);

    // Without a priority the rows follow the stored order, t2 before t1. Marking the second task
    // makes the change of order visible.
    ModelFixture f(workWith({makeTask("t2", "Newer"), makeTask("t1", "Older")}), defaultNow(),
                   language);
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    f.clock().advance(5000);
    f.model().togglePrio("t1");

    QCOMPARE(f.task("t1").value("prio").toBool(), true);
    QCOMPARE(f.task("t1").value("prioAt").toDouble(), double(defaultNow() + 5000));
    QCOMPARE(f.doc().value("useTick").toInt(), 6);
    QCOMPARE(storedTask(f, "t1").value("prio").toBool(), true);
    QCOMPARE(toasts.count(), 1);
    // The signal carries the text first and a flag second; the flag is false for both toasts.
    QCOMPARE(toasts.at(0).at(0).toString(), setText);
    QCOMPARE(toasts.at(0).at(1).toBool(), false);
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t1", "t2"}));

    f.model().togglePrio("t1");

    QCOMPARE(f.task("t1").value("prio").toBool(), false);
    QVERIFY(f.task("t1").value("prioAt").isNull());
    QCOMPARE(f.doc().value("useTick").toInt(), 7);
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts.at(1).at(0).toString(), clearedText);
    QCOMPARE(toasts.at(1).at(1).toBool(), false);
    // Clearing the priority returns t1 to its former place, so the earlier move left no lasting
    // change in the order.
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t2", "t1"}));
}

// Completing a task clears its priority, but setting it again afterwards is permitted and doesn't
// reopen the task.
void TestTaskOperations::togglePrio_doneTaskIsAllowed()
{
    ModelFixture f(workWith({makeTask("t1", "Done",
                                      {{"done", true}, {"completedAt", double(defaultNow())}})}));
    f.model().togglePrio("t1");
    QCOMPARE(f.task("t1").value("prio").toBool(), true);
    QCOMPARE(f.task("t1").value("done").toBool(), true);
}

// The comparison with the current text takes place after trimming, so "\tCall Ann  " counts as no
// change. Blank text is ignored and does not clear the name.
void TestTaskOperations::renameTask_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new text, trimmed") << "  Call Bob " << "Call Bob";
    QTest::newRow("same text") << "Call Ann" << "";
    QTest::newRow("same text after trim") << "\tCall Ann  " << "";
    QTest::newRow("spaces only") << "   " << "";
    QTest::newRow("empty") << "" << "";
}

void TestTaskOperations::renameTask()
{
    QFETCH(QString, newText);
    QFETCH(QString, expected);   // empty: nothing changes

    ModelFixture f(workWith({makeTask("t1", "Call Ann")}));
    const QJsonObject before = f.doc();
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    f.model().renameTask("t1", newText);

    // Checked before the branch, so it covers renames with and without effect: neither shows a
    // toast.
    QCOMPARE(toasts.count(), 0);
    if (expected.isEmpty()) {
        QCOMPARE(f.doc(), before);
        QCOMPARE(data.count(), 0);
        return;
    }
    QCOMPARE(f.task("t1").value("text").toString(), expected);
    QCOMPARE(f.doc().value("useTick").toInt(), 5);   // not touched
    QCOMPARE(storedTask(f, "t1").value("text").toString(), expected);
    // value(0) gives an empty QVariant if there are no rows, so a missing row fails the comparison
    // instead of stopping the program.
    QCOMPARE(f.model().pendingRows().value(0).toMap().value("text").toString(), expected);
}

// Rows carry the operation's name because the calls differ in their arguments; the test maps each
// name to its call.
void TestTaskOperations::sameIdInTwoLists_firstKeyChanged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("toggleTask") << "toggleTask";
    QTest::newRow("togglePrio") << "togglePrio";
    QTest::newRow("renameTask") << "renameTask";
    QTest::newRow("deleteTask") << "deleteTask";
}

// When an id occurs in two lists, the task in the list whose key sorts first is the one changed.
// Neither "listOrder" nor the shown list decides this, so the document is built with both of them
// pointing to "b".
void TestTaskOperations::sameIdInTwoLists_firstKeyChanged()
{
    QFETCH(QString, operation);

    // "b" comes first in listOrder and is shown; "a" sorts first by key.
    QJsonObject doc = QJsonDocument::fromJson(makeDocument(
        QJsonObject{{"a", makeList("a", "A", {makeTask("t1", "In a")})},
                    {"b", makeList("b", "B", {makeTask("t1", "In b")})},
                    {"work", makeList("work", "Work", {})}},
        "b")).object();
    // makeDocument would have written the sorted order a, b, work, and then the test couldn't tell
    // key order from list order.
    doc.insert("listOrder", QJsonArray({"b", "a", "work"}));
    ModelFixture f(QJsonDocument(doc).toJson());

    if (operation == "toggleTask")
        f.model().toggleTask("t1");
    else if (operation == "togglePrio")
        f.model().togglePrio("t1");
    else if (operation == "renameTask")
        f.model().renameTask("t1", "Renamed");
    else
        f.model().deleteTask("t1");

    const QJsonArray a = f.list("a").value("tasks").toArray();
    const QJsonArray b = f.list("b").value("tasks").toArray();
    // The task in "b" is untouched (its id may be renumbered to keep ids unique).
    QCOMPARE(b.size(), 1);
    // The id is set back to t1 on a copy before comparing, so a renumbered id passes while a
    // difference in another field fails.
    QJsonObject untouched = b.first().toObject();
    untouched.insert("id", "t1");
    QCOMPARE(untouched, makeTask("t1", "In b"));

    if (operation == "deleteTask") {
        QVERIFY(a.isEmpty());
        return;
    }
    QCOMPARE(a.size(), 1);
    const QJsonObject changed = a.first().toObject();
    // The changed task keeps its id, so if one of the two is renumbered, it is the one in "b".
    QCOMPARE(changed.value("id").toString(), QString("t1"));
    if (operation == "toggleTask")
        QCOMPARE(changed.value("done").toBool(), true);
    else if (operation == "togglePrio")
        QCOMPARE(changed.value("prio").toBool(), true);
    else
        QCOMPARE(changed.value("text").toString(), QString("Renamed"));
}

// Ids are compared with case: "T1" must not find t1.
void TestTaskOperations::unknownId_changesNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("unknown") << "t99";
    QTest::newRow("other case") << "T1";
    QTest::newRow("empty") << "";
}

// All five calls run on the same document, so the counts of zero below cover them together. The
// delete calls must not offer an undo when nothing was deleted.
void TestTaskOperations::unknownId_changesNothing()
{
    QFETCH(QString, id);
    ModelFixture f(workWith({makeTask("t1", "Only")}));
    const QJsonObject before = f.doc();
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    QSignalSpy undo(&f.model(), &OverlayController::undoChanged);

    f.model().toggleTask(id);
    f.model().togglePrio(id);
    f.model().renameTask(id, "Other");
    f.model().deleteTask(id);
    f.model().deletePlanTask(id);

    QCOMPARE(f.doc(), before);
    QCOMPARE(data.count(), 0);
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(undo.count(), 0);
    // The spy sees only changes, so this also checks that no undo was on offer from the start.
    QVERIFY(!f.model().undoAvailable());
}

// The moc file below belongs to the class in this source file; without it the slots declared here
// would have no meta-object and the program would not link.
QTEST_MAIN(TestTaskOperations)
#include "tst_taskoperations.moc"
