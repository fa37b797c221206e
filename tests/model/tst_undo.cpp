// Deleting tasks, the one undo slot and its expiry, and the deletion toasts.
#include "common/modelfixture.h"
#include "common/testdocs.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "shell/documentkeeper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using testdocs::defaultNow;
using testdocs::kHour;
using testdocs::makeTask;

// Tasks t<count> ... t1, newest first as the card keeps them.
QJsonArray makeTasks(int count)
{
    QJsonArray tasks;
    // Counting down puts the highest number in front: makeTasks(3) gives t3, t2, t1, so index 1
    // holds t2 and the last index holds t1.
    for (int n = count; n >= 1; --n)
        tasks.append(makeTask(QString("t%1").arg(n), QString("Task %1").arg(n)));
    return tasks;
}

QJsonObject makeList(const QString &key, const QString &name, const QJsonArray &tasks)
{
    return QJsonObject{{"key", key}, {"name", name}, {"color", "#FF7156"}, {"lastUsed", 1},
                       {"tasks", tasks}};
}

// Builds the bytes a fixture starts from. "work" is the active list and useTick starts at 5, the
// value from which the tick checks below count.
QByteArray makeDocument(const QJsonObject &lists, const QJsonObject &extra = {})
{
    // listOrder is taken from lists.keys(), which QJsonObject returns sorted, so "l1" comes before
    // "work" whatever order a test writes them in.
    QJsonObject doc{{"lists", lists},
                    {"listOrder", QJsonArray::fromStringList(lists.keys())},
                    {"useTick", 5},
                    {"defaultList", "work"},
                    {"mainList", "work"},
                    {"win", QJsonObject{{"id", "w1"}, {"listKey", "work"}}}};
    // insert() replaces a key that is already there, so extra can override one of the defaults as
    // well as add a key such as "steps".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        doc.insert(it.key(), it.value());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QByteArray workWith(const QJsonArray &tasks, const QJsonObject &extra = {})
{
    return makeDocument(QJsonObject{{"work", makeList("work", "Work", tasks)}}, extra);
}

// The ids decide the whole result: the text is derived from the id and createdAt is one hour
// before defaultNow(). The tests rely on this when they call makeSteps() again with the same ids
// to state the steps they expect.
QJsonArray makeSteps(const QStringList &ids)
{
    QJsonArray steps;
    for (const QString &id : ids)
        steps.append(QJsonObject{{"id", id}, {"text", "Step " + id}, {"done", false},
                                 {"createdAt", double(defaultNow() - kHour)}});
    return steps;
}

QStringList taskIds(const QJsonObject &list)
{
    QStringList ids;
    for (const QJsonValue &t : list.value("tasks").toArray())
        ids << t.toObject().value("id").toString();
    return ids;
}

using testdocs::rowIds;

// Reads the file's bytes, not the document in memory, so a change that was not written shows up as
// a difference. Bytes that do not parse give an empty object.
QJsonObject storedDocument(ModelFixture &f)
{
    return QJsonDocument::fromJson(f.fileBytes()).object();
}

// An edit made elsewhere (the main page): the controller takes the document and
// the model loads it, as after the page saved.
void editElsewhere(ModelFixture &f, const std::function<void(QJsonObject &)> &change)
{
    // The change is applied to a copy. The keeper has to take it before the model loads, because
    // load() is fed from f.doc() again; in the other order the model would get the document
    // without the edit.
    QJsonObject doc = f.doc();
    change(doc);
    f.keeper().acceptFromCard(doc);
    f.model().load(f.doc());
}

void removeTasksElsewhere(ModelFixture &f, const QStringList &ids)
{
    // Works on the "work" list alone. The tasks that stay keep their order, and ids that are not
    // in the list have no effect.
    editElsewhere(f, [&](QJsonObject &doc) {
        QJsonArray kept;
        for (const QJsonValue &t : docrules::lists(doc).value("work").toObject().value("tasks").toArray())
            if (!ids.contains(t.toObject().value("id").toString()))
                kept.append(t);
        docrules::putTasks(doc, "work", kept);
    });
}

// The timer is found by its object name among the model's children. The result is null if there is
// no such child, so the callers check it before use.
QTimer *undoTimer(ModelFixture &f)
{
    return f.model().findChild<QTimer *>("undoTimer");
}

} // namespace

// Each test gives a fixture a small document, deletes through the model, and then checks what
// undoDelete() does to the document, the undo slot and the toasts. Signal spies are created after
// the fixture, so they count from zero.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void deleteAndUndo_restoresTaskAndSteps_data();
    void deleteAndUndo_restoresTaskAndSteps();
    void undo_expiresAfterWindow();
    void deleteAThenB_undoRestoresOnlyB();
    void undo_afterListDeleted_data();
    void undo_afterListDeleted();
    void undo_indexClamped_data();
    void undo_indexClamped();
    void undo_keepsStepsCreatedMeanwhile();
    void undo_freedIdTakenMeanwhile_keepsBothTasksApart();
    void undo_freedStepIdTakenMeanwhile_newStepKeepsIt();
    void deleteToast_shortensText_data();
    void deleteToast_shortensText();
    void undo_withEmptySlotDoesNothing();
};

void TestUndo::initTestCase()
{
    ModelFixture::useTimeZone("Europe/Berlin");
}

void TestUndo::deleteAndUndo_restoresTaskAndSteps_data()
{
    // The two ways to delete share one test body, since undo has to restore the same task and
    // steps after either. They differ in whether useTick moves.
    QTest::addColumn<bool>("planTask");
    QTest::newRow("deleteTask touches the list") << false;
    QTest::newRow("deletePlanTask does not") << true;
}

void TestUndo::deleteAndUndo_restoresTaskAndSteps()
{
    QFETCH(bool, planTask);
    const QJsonArray tasks = makeTasks(3);   // t3, t2, t1
    // Index 1 of t3, t2, t1 is t2, a task with a neighbour on both sides, so a restore at the
    // front or the end would be noticed. The whole object is kept for comparison after the undo.
    const QJsonObject original = tasks.at(1).toObject();
    ModelFixture f(workWith(tasks, {{"steps", QJsonObject{{"t2", makeSteps({"s1", "s2"})},
                                                          {"t1", makeSteps({"s3"})}}}}));
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    QSignalSpy undoChanged(&f.model(), &OverlayController::undoChanged);

    if (planTask)
        f.model().deletePlanTask("t2");
    else
        f.model().deleteTask("t2");

    // useTick starts at 5. deleteTask raises it to 6 and deletePlanTask leaves it at 5, so after
    // the undo it is 7 or 6.
    const int tick = planTask ? 5 : 6;
    QCOMPARE(taskIds(f.list("work")), QStringList({"t3", "t1"}));
    QVERIFY(!f.doc().value("steps").toObject().contains("t2"));
    // The steps of a task that was not deleted must survive, so removing the whole "steps" object
    // would fail here.
    QCOMPARE(f.doc().value("steps").toObject().value("t1").toArray(), makeSteps({"s3"}));
    QCOMPARE(f.doc().value("useTick").toInt(), tick);
    const QJsonObject stored = storedDocument(f);
    QVERIFY(!docrules::findTask(stored, "t2").found());
    QVERIFY(!stored.value("steps").toObject().contains("t2"));
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t3", "t1"}));

    QVERIFY(f.model().undoAvailable());
    QCOMPARE(f.model().undoText(), QString("Deleted “Task 2”"));
    QCOMPARE(undoChanged.count(), 1);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), QString("Deleted “Task 2”"));
    // The second toast argument is true for the deletion, while its undo is still possible, and
    // false for the "Deletion undone" toast checked at the end.
    QCOMPARE(toasts.at(0).at(1).toBool(), true);
    QTimer *timer = undoTimer(f);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5200);

    f.model().undoDelete();

    QCOMPARE(taskIds(f.list("work")), QStringList({"t3", "t2", "t1"}));
    QCOMPARE(f.task("t2"), original);
    QCOMPARE(f.doc().value("steps").toObject().value("t2").toArray(), makeSteps({"s1", "s2"}));
    QCOMPARE(f.doc().value("useTick").toInt(), tick + 1);   // undo always touches
    QCOMPARE(docrules::findTask(storedDocument(f), "t2").task, original);
    QCOMPARE(rowIds(f.model().pendingRows()), QStringList({"t3", "t2", "t1"}));

    QVERIFY(!f.model().undoAvailable());
    QVERIFY(f.model().undoText().isEmpty());
    // One signal came when the deletion filled the slot and one when the undo emptied it.
    QCOMPARE(undoChanged.count(), 2);
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts.at(1).at(0).toString(), QString("Deletion undone"));
    QCOMPARE(toasts.at(1).at(1).toBool(), false);
}

void TestUndo::undo_expiresAfterWindow()
{
    ModelFixture f(workWith(makeTasks(2)));
    f.model().deleteTask("t1");
    QVERIFY(f.model().undoAvailable());
    // The spy starts after the deletion, so the single signal expected below is the one from the
    // expiry.
    QSignalSpy undoChanged(&f.model(), &OverlayController::undoChanged);

    QTimer *timer = undoTimer(f);
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 5200);
    // The fixture's clock is moved past the window as well, so that the clock and the timer agree
    // that 5200 ms are over.
    f.clock().advance(5300);
    // Setting the interval of an active QTimer restarts it with the new value, so it fires about 1
    // ms from here.
    timer->setInterval(1);   // the 5.2 s window, run short

    // QTRY_VERIFY runs the event loop while it waits; without that the timer could not fire.
    QTRY_VERIFY(!f.model().undoAvailable());
    QVERIFY(f.model().undoText().isEmpty());
    QCOMPARE(undoChanged.count(), 1);

    const QJsonObject before = f.doc();
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    // After the expiry an undo is silent: the document is unchanged and no toast explains it.
    f.model().undoDelete();
    QCOMPARE(f.doc(), before);
    QCOMPARE(taskIds(f.list("work")), QStringList({"t2"}));
    QCOMPARE(toasts.count(), 0);
}

void TestUndo::deleteAThenB_undoRestoresOnlyB()
{
    ModelFixture f(workWith(makeTasks(3)));
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    f.model().deleteTask("t3");
    // The second deletion takes over the slot, so from here on t3 cannot be brought back.
    f.model().deleteTask("t1");
    QCOMPARE(f.model().undoText(), QString("Deleted “Task 1”"));

    f.model().undoDelete();
    QCOMPARE(taskIds(f.list("work")), QStringList({"t2", "t1"}));

    f.model().undoDelete();   // the slot held only the last deletion
    QCOMPARE(taskIds(f.list("work")), QStringList({"t2", "t1"}));
    // Two deletions and one successful undo make three toasts; the second undo adds none.
    QCOMPARE(toasts.count(), 3);
    QVERIFY(!docrules::findTask(storedDocument(f), "t3").found());
}

void TestUndo::undo_afterListDeleted_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << "en" << "The list was deleted — cannot undo";
    QTest::newRow("Chinese") << "zh" << "清单已删除，无法撤销";
}

void TestUndo::undo_afterListDeleted()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    ModelFixture f(makeDocument(QJsonObject{{"work", makeList("work", "Work", makeTasks(1))},
                                            {"l1", makeList("l1", "Home", {makeTask("t5", "Last")})}}),
                   defaultNow(), language);
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    QSignalSpy undoChanged(&f.model(), &OverlayController::undoChanged);

    f.model().deleteTask("t5");
    // The list goes from both "lists" and "listOrder", as a complete deletion does, while the undo
    // slot still refers to a task from it.
    editElsewhere(f, [](QJsonObject &doc) {
        QJsonObject lists = docrules::lists(doc);
        lists.remove("l1");
        doc.insert("lists", lists);
        doc.insert("listOrder", QJsonArray({"work"}));
    });
    const QJsonObject before = f.doc();

    f.model().undoDelete();

    // The whole document is compared, so a failed undo may not raise useTick or create the list
    // again.
    QCOMPARE(f.doc(), before);
    QVERIFY(!docrules::findTask(f.doc(), "t5").found());
    QVERIFY(!f.model().undoAvailable());
    QVERIFY(f.model().undoText().isEmpty());
    // The failed undo still empties the slot: one signal for filling it, one for clearing it. A
    // second try would find nothing.
    QCOMPARE(undoChanged.count(), 2);
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts.at(1).at(0).toString(), message);
    QCOMPARE(toasts.at(1).at(1).toBool(), false);
}

void TestUndo::undo_indexClamped_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("removedElsewhere");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("old index still fits") << 5 << 2 << 0 << 2;
    // Index 5 of t7 ... t1 is t2. Deleting it leaves six tasks, removing two elsewhere leaves
    // four, and the old index 5 is cut to 4, the end of the list.
    QTest::newRow("index 5, two removed: end of the shorter list") << 7 << 5 << 2 << 4;
    QTest::newRow("list emptied meanwhile") << 4 << 3 << 3 << 0;
    QTest::newRow("first position") << 3 << 0 << 1 << 0;
}

void TestUndo::undo_indexClamped()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(int, removedElsewhere);
    QFETCH(int, expectedIndex);

    const QJsonArray tasks = makeTasks(count);
    const QString id = tasks.at(index).toObject().value("id").toString();
    ModelFixture f(workWith(tasks));
    f.model().deleteTask(id);

    QStringList others = taskIds(f.list("work"));
    // The tasks are taken from the front of the list. For index 5 that is ahead of the deleted
    // task, and the old index is still not shifted, just limited to the list's length.
    removeTasksElsewhere(f, others.mid(0, removedElsewhere));
    QCOMPARE(taskIds(f.list("work")).size(), count - 1 - removedElsewhere);

    f.model().undoDelete();

    const QStringList after = taskIds(f.list("work"));
    QCOMPARE(after.size(), count - removedElsewhere);
    QCOMPARE(after.indexOf(id), expectedIndex);
}

void TestUndo::undo_keepsStepsCreatedMeanwhile()
{
    ModelFixture f(workWith(makeTasks(2), {{"steps", QJsonObject{{"t1", makeSteps({"s1"})}}}}));
    f.model().deleteTask("t1");
    // Elsewhere a steps entry appeared under the freed id.
    editElsewhere(f, [](QJsonObject &doc) {
        // The new entry has other content than the deleted one, s7 instead of s1, so the checks
        // can tell which of the two the undo kept.
        QJsonObject steps = doc.value("steps").toObject();
        steps.insert("t1", makeSteps({"s7"}));
        doc.insert("steps", steps);
    });

    f.model().undoDelete();

    QCOMPARE(taskIds(f.list("work")), QStringList({"t2", "t1"}));
    // The entry that is already in the document wins, and the deleted task's own s1 is not merged
    // into it.
    QCOMPARE(f.doc().value("steps").toObject().value("t1").toArray(), makeSteps({"s7"}));
    QCOMPARE(storedDocument(f).value("steps").toObject().value("t1").toArray(),
             makeSteps({"s7"}));
}

void TestUndo::undo_freedIdTakenMeanwhile_keepsBothTasksApart()
{
    ModelFixture f(workWith(makeTasks(2), {{"steps", QJsonObject{{"t2", makeSteps({"s1"})}}}}));
    f.model().deleteTask("t2");
    // Ids count from the highest one left, so the next task takes "t2" again.
    QVERIFY(f.model().addTask("Newcomer"));
    QCOMPARE(taskIds(f.list("work")), QStringList({"t2", "t1"}));
    // This moves the highest id to t3, so the restored task has to become t4 and cannot reuse the
    // id next to its old one.
    QVERIFY(f.model().addTask("Second newcomer"));   // t3; the slot is still full
    QVERIFY(f.model().addStep("t2", "Newcomer's step"));

    f.model().undoDelete();

    // The newcomer keeps its id and its step; the restored task gets a fresh
    // id at its old index, with its own steps under that id.
    QCOMPARE(taskIds(f.list("work")), QStringList({"t4", "t3", "t2", "t1"}));
    QCOMPARE(f.task("t2").value("text").toString(), QString("Newcomer"));
    QJsonObject restored = f.task("t4");
    QCOMPARE(restored.value("text").toString(), QString("Task 2"));
    // With the old id put back, the whole object must equal the task as it was built, which shows
    // that the id is the one field the undo changed.
    restored.insert("id", "t2");
    QCOMPARE(restored, makeTask("t2", "Task 2"));

    const QJsonObject steps = f.doc().value("steps").toObject();
    const auto stepTexts = [&](const QString &taskId) {
        QStringList texts;
        for (const QJsonValue &s : steps.value(taskId).toArray())
            texts << s.toObject().value("text").toString();
        return texts;
    };
    QCOMPARE(stepTexts("t4"), QStringList({"Step s1"}));
    QCOMPARE(stepTexts("t2"), QStringList({"Newcomer's step"}));
    const QString restoredStep = steps.value("t4").toArray().first().toObject().value("id").toString();
    const QString newStep = steps.value("t2").toArray().first().toObject().value("id").toString();
    QVERIFY(restoredStep != newStep);   // step ids stay unique
    const QJsonObject stored = storedDocument(f);
    QCOMPARE(docrules::findTask(stored, "t4").task.value("text").toString(), QString("Task 2"));
}

void TestUndo::undo_freedStepIdTakenMeanwhile_newStepKeepsIt()
{
    ModelFixture f(workWith(makeTasks(2), {{"steps", QJsonObject{{"t1", makeSteps({"s1", "s2"})}}}}));
    f.model().deleteTask("t1");
    // Step ids count from the highest one left: the next step takes "s1" again.
    QVERIFY(f.model().addStep("t2", "Added meanwhile"));

    f.model().undoDelete();

    // The step added meanwhile keeps its id; the restored one that lost it
    // gets a fresh one, and both keep their texts.
    const QJsonObject steps = f.doc().value("steps").toObject();
    const QJsonArray added = steps.value("t2").toArray();
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().toObject().value("id").toString(), QString("s1"));
    QCOMPARE(added.first().toObject().value("text").toString(), QString("Added meanwhile"));
    // s1 is taken, so the first restored step gets the number after the highest, s3, while s2 is
    // still free and is kept. The steps stay in their old order even though the ids no longer
    // ascend.
    QStringList restoredIds, restoredTexts;
    for (const QJsonValue &step : steps.value("t1").toArray()) {
        restoredIds << step.toObject().value("id").toString();
        restoredTexts << step.toObject().value("text").toString();
    }
    QCOMPARE(restoredIds, QStringList({"s3", "s2"}));
    QCOMPARE(restoredTexts, QStringList({"Step s1", "Step s2"}));
    QCOMPARE(storedDocument(f).value("steps").toObject(), steps);
}

void TestUndo::deleteToast_shortensText_data()
{
    // The limit is 12 characters of the task's text. Twelve are shown whole; from 13 on the first
    // 12 are followed by an ellipsis. The "%1" row checks that a placeholder inside the text is
    // shown as typed.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("12 characters whole") << "en" << "abcdefghijkl" << "Deleted “abcdefghijkl”";
    QTest::newRow("13 characters shortened") << "en" << "abcdefghijklm"
                                             << "Deleted “abcdefghijkl…”";
    QTest::newRow("short") << "en" << "Tea" << "Deleted “Tea”";
    QTest::newRow("Chinese 12") << "zh" << "一二三四五六七八九十一二" << "已删除「一二三四五六七八九十一二」";
    QTest::newRow("Chinese 13") << "zh" << "一二三四五六七八九十一二三"
                                << "已删除「一二三四五六七八九十一二…」";
    QTest::newRow("placeholder in text") << "en" << "50% %1 off" << "Deleted “50% %1 off”";
}

void TestUndo::deleteToast_shortensText()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ModelFixture f(workWith({makeTask("t1", text)}), defaultNow(), language);
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    f.model().deleteTask("t1");

    // The undo text and the toast must carry the same message, since both announce the same
    // deletion.
    QCOMPARE(f.model().undoText(), message);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), message);
    QCOMPARE(toasts.at(0).at(1).toBool(), true);
}

void TestUndo::undo_withEmptySlotDoesNothing()
{
    ModelFixture f(workWith(makeTasks(1)));
    const QJsonObject before = f.doc();
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    QSignalSpy undoChanged(&f.model(), &OverlayController::undoChanged);
    // dataChanged is watched too, so an undo with nothing to restore may not even cause the rows
    // to be announced as changed.
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);

    f.model().undoDelete();

    QCOMPARE(f.doc(), before);
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(undoChanged.count(), 0);
    QCOMPARE(data.count(), 0);
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
