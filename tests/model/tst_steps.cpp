// Steps of a task on the card, and how they complete and reopen their task.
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

// The field set is exactly these four, so tests can compare a whole step object against this
// helper. The creation time lies one hour before the default clock, which keeps seeded steps apart
// from steps added during a test.
QJsonObject makeStep(const QString &id, const QString &text, bool done)
{
    return QJsonObject{{"id", id}, {"text", text}, {"done", done},
                       {"createdAt", double(defaultNow() - kHour)}};
}

// Steps named s1, s2, ... with the done flags given.
QJsonArray makeSteps(const QList<bool> &done)
{
    QJsonArray steps;
    for (int i = 0; i < done.size(); ++i)
        steps.append(makeStep(QString("s%1").arg(i + 1), QString("Step %1").arg(i + 1), done.at(i)));
    return steps;
}


// Steps live in a top-level "steps" object keyed by task id, not inside the task. A missing key
// and an empty array both come back empty, so a test that cares about the difference has to check
// contains() itself.
QJsonArray stepsOf(const QJsonObject &doc, const QString &taskId)
{
    return doc.value("steps").toObject().value(taskId).toArray();
}

// Flags keep the order of the steps, so flag 0 belongs to the first step. A missing "done" reads
// as false.
QList<bool> doneFlags(const QJsonArray &steps)
{
    QList<bool> flags;
    for (const QJsonValue &s : steps)
        flags << s.toObject().value("done").toBool();
    return flags;
}

// Parses the file contents anew on each call, so the result shows what had been written at that
// moment. Bytes that don't parse give an empty object, which then fails the comparison in the
// test.
QJsonObject storedDocument(ModelFixture &f)
{
    return QJsonDocument::fromJson(f.fileBytes()).object();
}

// The card row of a task among the pending and done rows.
QVariantMap rowOf(const OverlayController &model, const QString &id)
{
    // Both row lists are searched because completing or reopening a task moves it between them. An
    // id found in neither gives an empty map, whose values convert to 0 or an empty string.
    for (const QVariantList &rows : {model.pendingRows(), model.doneRows()})
        for (const QVariant &row : rows)
            if (row.toMap().value("id").toString() == id)
                return row.toMap();
    return {};
}

// A failing check returns from this helper only: the test is recorded as failed, but by default
// the caller runs on. The time passed in must be the clock's value when the completing call was
// made.
void verifyCompleted(const QJsonObject &task, qint64 at)
{
    QCOMPARE(task.value("done").toBool(), true);
    QCOMPARE(task.value("completedAt").toDouble(), double(at));
    // isNull() holds for an explicit JSON null but not for a missing key, so the field has to stay
    // in the object with a null value. Removing the key on completion would fail here and in the
    // checks below.
    QVERIFY(task.value("archivedAt").isNull());
    QCOMPARE(task.value("prio").toBool(), false);
    QVERIFY(task.value("prioAt").isNull());
    QVERIFY(task.value("remindAt").isNull());
    QVERIFY(task.value("remindedAt").isNull());
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data supplies the rows
// for the test of the same name. Tests share no state: each builds its own fixture, again for each
// data row.
class TestSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void addStep_appendsWithNextIdOverAllTasks();
    void addStep_rejects_data();
    void addStep_rejects();
    void addStep_toDoneTaskLeavesItDone();

    void toggleStep_lastOpenStepCompletesAndReopens();
    void toggleStep_withoutTaskChangesStepOnly();

    void deleteStep_data();
    void deleteStep();

    void renameStep_data();
    void renameStep();

    void unknownStep_changesNothing_data();
    void unknownStep_changesNothing();
};

// Runs once before the first test, so the zone is set before a fixture exists.
void TestSteps::initTestCase()
{
    ModelFixture::useTimeZone("Europe/Berlin");
}

// The next id is one above the largest number among the steps of all tasks. Here s3 and s8 exist,
// so the new step is s9 even though it goes to t1, where s4 would be free. "sx" has no number and
// doesn't count.
void TestSteps::addStep_appendsWithNextIdOverAllTasks()
{
    ModelFixture f(testdocs::workDocument({makeTask("t2", "Pack"), makeTask("t1", "Travel")},
                                QJsonObject{{"t1", QJsonArray{makeStep("s3", "Tickets", true)}},
                                            {"t2", QJsonArray{makeStep("s8", "Bag", false),
                                                              makeStep("sx", "Odd", false)}}}));
    const QJsonObject taskBefore = f.task("t1");

    // Moving the clock makes the expected creation time defaultNow() + 1000, which a seeded step
    // can't have.
    f.clock().advance(1000);
    QVERIFY(f.model().addStep("t1", "  Passport "));

    const QJsonArray steps = stepsOf(f.doc(), "t1");
    QCOMPARE(steps.size(), 2);
    // Comparing the whole object also catches extra or missing fields. The parentheses around the
    // braced value are needed because the macro would otherwise split its arguments at the commas.
    QCOMPARE(steps.at(1).toObject(), (QJsonObject{{"id", "s9"}, {"text", "Passport"},
                                                  {"done", false},
                                                  {"createdAt", double(defaultNow() + 1000)}}));
    QCOMPARE(steps.at(0).toObject(), makeStep("s3", "Tickets", true));
    QCOMPARE(f.task("t1"), taskBefore);
    QCOMPARE(f.doc().value("useTick").toInt(), 5);   // the list is not touched
    QCOMPARE(stepsOf(storedDocument(f), "t1"), steps);

    // The row is read after the edit and must already count the new step: two in total, with only
    // "Tickets" done.
    const QVariantMap row = rowOf(f.model(), "t1");
    QCOMPARE(row.value("stepTotal").toInt(), 2);
    QCOMPARE(row.value("stepDone").toInt(), 1);
    QCOMPARE(row.value("steps").toList().value(1).toMap().value("text").toString(),
             QString("Passport"));
}

// Two rows fail on the text, which counts as blank once trimmed, and two on the task id, with a
// valid text so that only the id can be the cause.
void TestSteps::addStep_rejects_data()
{
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("text");
    QTest::newRow("blank text") << "t1" << " \t ";
    QTest::newRow("empty text") << "t1" << "";
    QTest::newRow("unknown task") << "t9" << "Step";
    QTest::newRow("empty task id") << "" << "Step";
}

void TestSteps::addStep_rejects()
{
    QFETCH(QString, taskId);
    QFETCH(QString, text);
    ModelFixture f(testdocs::workDocument({makeTask("t1", "Travel")}, {}));
    const QJsonObject before = f.doc();
    // The spy is created after the fixture, so signals sent while the document loads are not
    // counted.
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);

    QVERIFY(!f.model().addStep(taskId, text));
    QCOMPARE(f.doc(), before);
    QCOMPARE(data.count(), 0);
}

// An open step may belong to a done task. Adding one neither reopens the task nor moves its
// completion time.
void TestSteps::addStep_toDoneTaskLeavesItDone()
{
    ModelFixture f(testdocs::workDocument({makeTask("t1", "Done",
                                          {{"done", true}, {"completedAt", double(defaultNow())}})},
                                {}));
    QVERIFY(f.model().addStep("t1", "One more"));
    QCOMPARE(doneFlags(stepsOf(f.doc(), "t1")), QList<bool>{false});
    QCOMPARE(f.task("t1").value("done").toBool(), true);
    QCOMPARE(f.task("t1").value("completedAt").toDouble(), double(defaultNow()));
}

void TestSteps::toggleStep_lastOpenStepCompletesAndReopens()
{
    const qint64 now = defaultNow();
    // Priority and reminder are set beforehand so that verifyCompleted has something to see
    // cleared. With flags {true, false}, s2 is the last open step.
    ModelFixture f(testdocs::workDocument({makeTask("t1", "Travel",
                                          {{"prio", true},
                                           {"prioAt", double(now - kHour)},
                                           {"remindAt", double(now + kHour)}})},
                                QJsonObject{{"t1", makeSteps({true, false})}}));

    f.clock().advance(2000);
    f.model().toggleStep("t1", "s2");

    verifyCompleted(f.task("t1"), now + 2000);
    QCOMPARE(doneFlags(stepsOf(f.doc(), "t1")), (QList<bool>{true, true}));
    // Completing through a step leaves the counter at 5, whereas toggleTask raises it.
    QCOMPARE(f.doc().value("useTick").toInt(), 5);
    const QJsonObject stored = storedDocument(f);
    QCOMPARE(docrules::findTask(stored, "t1").task.value("done").toBool(), true);
    QCOMPARE(doneFlags(stepsOf(stored, "t1")), (QList<bool>{true, true}));
    QCOMPARE(rowOf(f.model(), "t1").value("stepDone").toInt(), 2);

    // Reopening the same step reopens the task, but s1 stays done. This differs from toggleTask,
    // which resets the steps when all of them were done.
    f.model().toggleStep("t1", "s2");

    const QJsonObject reopened = f.task("t1");
    QCOMPARE(reopened.value("done").toBool(), false);
    QVERIFY(reopened.value("completedAt").isNull());
    QVERIFY(reopened.value("archivedAt").isNull());
    QCOMPARE(doneFlags(stepsOf(f.doc(), "t1")), (QList<bool>{true, false}));
    QCOMPARE(f.doc().value("useTick").toInt(), 5);
}

// The steps of t7 have no task behind them. Toggling the only one makes all of them done, yet
// there is nothing to complete, and the unrelated t1 must not change.
void TestSteps::toggleStep_withoutTaskChangesStepOnly()
{
    ModelFixture f(testdocs::workDocument({makeTask("t1", "Other")},
                                QJsonObject{{"t7", makeSteps({false})}}));
    const QJsonObject taskBefore = f.task("t1");

    f.model().toggleStep("t7", "s1");

    QCOMPARE(doneFlags(stepsOf(f.doc(), "t7")), QList<bool>{true});
    QCOMPARE(f.task("t1"), taskBefore);
}

// Step ids follow the position of the flags, so "s2" is the second one. An open task is completed
// when its last open step goes and done steps remain: {true, false, true} without s2 leaves {true,
// true}. An empty remainder does not complete it.
void TestSteps::deleteStep_data()
{
    QTest::addColumn<QList<bool>>("steps");
    QTest::addColumn<bool>("taskDone");
    QTest::addColumn<QString>("stepId");
    QTest::addColumn<QList<bool>>("remaining");   // empty: the entry is gone
    QTest::addColumn<bool>("taskDoneAfter");

    QTest::newRow("only open step, others done completes the task")
        << QList<bool>{true, false, true} << false << "s2" << QList<bool>{true, true} << true;
    QTest::newRow("only step of an open task removes the entry")
        << QList<bool>{false} << false << "s1" << QList<bool>{} << false;
    QTest::newRow("only step, done, leaves the task open")
        << QList<bool>{true} << false << "s1" << QList<bool>{} << false;
    QTest::newRow("one of two open steps")
        << QList<bool>{false, false} << false << "s1" << QList<bool>{false} << false;
    QTest::newRow("a done step of a done task")
        << QList<bool>{true, true} << true << "s1" << QList<bool>{true} << true;
    // The remainder is all done here too, but the task already was, so its old completion time
    // must survive.
    QTest::newRow("open step of a done task leaves it done")
        << QList<bool>{true, false} << true << "s2" << QList<bool>{true} << true;
}

void TestSteps::deleteStep()
{
    QFETCH(QList<bool>, steps);
    QFETCH(bool, taskDone);
    QFETCH(QString, stepId);
    QFETCH(QList<bool>, remaining);
    QFETCH(bool, taskDoneAfter);

    // One second before the clock, so completing the task a second time would show up as a changed
    // time.
    const qint64 completedAt = defaultNow() - 1000;
    QJsonObject extra{{"done", taskDone}};
    if (taskDone)
        extra.insert("completedAt", double(completedAt));
    ModelFixture f(testdocs::workDocument({makeTask("t1", "Travel", extra)},
                                QJsonObject{{"t1", makeSteps(steps)}}));

    f.model().deleteStep("t1", stepId);

    const QJsonObject doc = f.doc();
    // Checked apart from the flags because stepsOf gives an empty array for a removed entry as
    // well as for an empty one.
    QCOMPARE(doc.value("steps").toObject().contains("t1"), !remaining.isEmpty());
    QCOMPARE(doneFlags(stepsOf(doc, "t1")), remaining);
    // Flags alone can't tell which step went: {false, false} gives {false} whichever is deleted.
    for (const QJsonValue &s : stepsOf(doc, "t1"))
        QVERIFY(s.toObject().value("id").toString() != stepId);

    const QJsonObject task = f.task("t1");
    QCOMPARE(task.value("done").toBool(), taskDoneAfter);
    // The clock was not advanced, so a completion caused by the deletion carries the default time.
    if (taskDoneAfter && !taskDone)
        verifyCompleted(task, defaultNow());
    if (taskDone)
        QCOMPARE(task.value("completedAt").toDouble(), double(completedAt));
    QCOMPARE(doc.value("useTick").toInt(), 5);

    const QJsonObject stored = storedDocument(f);
    QCOMPARE(stored.value("steps").toObject().contains("t1"), !remaining.isEmpty());
    QCOMPARE(docrules::findTask(stored, "t1").task.value("done").toBool(), taskDoneAfter);
    QCOMPARE(rowOf(f.model(), "t1").value("stepTotal").toInt(), int(remaining.size()));
}

// "Step 1" is the text makeSteps gives to s1, so these rows hit the case where the trimmed text
// equals the current one.
void TestSteps::renameStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // empty: nothing changes

    QTest::newRow("new text, trimmed") << "  Visa " << "Visa";
    QTest::newRow("same text") << "Step 1" << "";
    QTest::newRow("same after trim") << " Step 1\t" << "";
    QTest::newRow("spaces only") << "   " << "";
}

void TestSteps::renameStep()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ModelFixture f(testdocs::workDocument({makeTask("t1", "Travel")},
                                QJsonObject{{"t1", makeSteps({false, true})}}));
    const QJsonObject before = f.doc();
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);

    f.model().renameStep("t1", "s1", text);

    // A rename without effect must leave the document equal and send no dataChanged.
    if (expected.isEmpty()) {
        QCOMPARE(f.doc(), before);
        QCOMPARE(data.count(), 0);
        return;
    }
    const QJsonArray steps = stepsOf(f.doc(), "t1");
    QCOMPARE(steps.at(0).toObject().value("text").toString(), expected);
    QCOMPARE(steps.at(0).toObject().value("done").toBool(), false);
    // The neighbouring step has to keep all its fields, creation time included.
    QCOMPARE(steps.at(1).toObject(), makeStep("s2", "Step 2", true));
    QCOMPARE(f.task("t1"), docrules::findTask(before, "t1").task);
    QCOMPARE(stepsOf(storedDocument(f), "t1"), steps);
}

// A step id counts only within the task named with it: s1 exists under t1, so asking for it under
// t2 finds nothing.
void TestSteps::unknownStep_changesNothing_data()
{
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("stepId");
    QTest::newRow("unknown step") << "t1" << "s9";
    QTest::newRow("step of another task") << "t2" << "s1";
    QTest::newRow("unknown task") << "t5" << "s1";
    QTest::newRow("empty step id") << "t1" << "";
}

void TestSteps::unknownStep_changesNothing()
{
    QFETCH(QString, taskId);
    QFETCH(QString, stepId);
    ModelFixture f(testdocs::workDocument({makeTask("t2", "Second"), makeTask("t1", "First")},
                                QJsonObject{{"t1", makeSteps({false})}}));
    const QJsonObject before = f.doc();
    QSignalSpy data(&f.model(), &OverlayController::dataChanged);

    // The three calls run on one document without a reset, and the checks after them cover all
    // three together.
    f.model().toggleStep(taskId, stepId);
    f.model().renameStep(taskId, stepId, "Other");
    f.model().deleteStep(taskId, stepId);

    QCOMPARE(f.doc(), before);
    QCOMPARE(data.count(), 0);
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestSteps)
#include "tst_steps.moc"
