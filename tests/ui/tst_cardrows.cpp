// The card's task and done rows through the real card, window and model: ticking,
// priority, delete, in-place renaming of tasks and steps, reminders, the new-step
// input, step badges, the hover buttons, the flash and the done rows.

#include "common/cardfixture.h"
#include "common/testdocs.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using testdocs::defaultNow;
using testdocs::kHour;
using testdocs::makeTask;

// Local milliseconds for a time on 11 March 2026, the day the tests run in: the age test puts
// "Yesterday" on 10 March, and the midnight case moves the clock on to 12 March. A fixture
// reminder or completion made here therefore falls on the card's current day.
qint64 today(int hour, int minute)
{
    return CardFixture::localMs(2026, 3, 11, hour, minute);
}

// Steps carry their own creation time, set kHour before defaultNow(). Times go into the JSON as
// doubles, which hold present-day millisecond values exactly, since those lie far below 2^53.
QJsonObject makeStep(const QString &id, const QString &text, bool done)
{
    return QJsonObject{{"id", id}, {"text", text}, {"done", done},
                       {"createdAt", double(defaultNow() - kHour)}};
}

// A finished task has both the done mark and a completion time. The done row prints that time, so
// today(9, 15) appears there as "09:15".
QJsonObject doneTask(const QString &id, const QString &text, qint64 completedAt)
{
    return makeTask(id, text, {{"done", true}, {"completedAt", double(completedAt)}});
}


// Steps are not kept inside their task but in a top-level "steps" object keyed by task id. A task
// without an entry yields an empty array, so callers can compare sizes without first asking
// whether the key exists.
QJsonArray stepsOf(const CardFixture &f, const QString &taskId)
{
    return f.doc().value("steps").toObject().value(taskId).toArray();
}

// Keeps the stored order, so comparing the result with a list checks the position of the steps as
// well as their text.
QStringList stepTexts(const CardFixture &f, const QString &taskId)
{
    QStringList texts;
    for (const QJsonValue &s : stepsOf(f, taskId))
        texts << s.toObject().value("text").toString();
    return texts;
}

// Ids in the order the model hands out its rows. The priority and page-edit tests rely on that
// order, not only on which ids are present.
QStringList pendingIds(const OverlayController &model)
{
    QStringList ids;
    for (const QVariant &row : model.pendingRows())
        ids << row.toMap().value("id").toString();
    return ids;
}

QStringList doneIds(const OverlayController &model)
{
    QStringList ids;
    for (const QVariant &row : model.doneRows())
        ids << row.toMap().value("id").toString();
    return ids;
}

// Looks the row up again on each call. Tests fetch it anew after a change that may move or rebuild
// rows, and use a null result as the sign that the task has left the open list.
QQuickItem *taskRow(const CardFixture &f, const QString &id)
{
    return f.findWith("taskRow", "taskId", id);
}

// An item of the row named so, also a hidden one.
QQuickItem *partOf(QQuickItem *row, const QString &name)
{
    // Lets a lookup such as partOf(taskRow(f, id), name) pass a missing row through as null.
    if (!row)
        return nullptr;
    // Breadth first, starting with the row itself, so the match nearest the row wins. Visibility
    // is not looked at, which is why the tests use this to ask whether a hidden button or badge is
    // shown.
    QList<QQuickItem *> todo{row};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeFirst();
        if (item->objectName() == name)
            return item;
        todo << item->childItems();
    }
    return nullptr;
}

// The height of a row's title line: its text and 12, at least 30.
qreal titleLineHeight(QQuickItem *row)
{
    QQuickItem *title = partOf(row, "taskTitle");
    // A title 17 high gives 29 and is raised to 30; one 34 high gives 46. Without a title the
    // result is 0, which no laid-out row matches, so the height comparison fails.
    return title ? qMax(30.0, title->height() + 12) : 0;
}

QQuickItem *stepRowWithText(const CardFixture &f, QQuickItem *row, const QString &text)
{
    // The search covers the whole card, so the ancestor check is what keeps a step of the same
    // text in another row out. Within one row the first match wins. The row must not be null.
    for (QQuickItem *step : f.findAll("stepRow"))
        if (row->isAncestorOf(step) && step->property("stepText").toString() == text)
            return step;
    return nullptr;
}

// The card's done block, opened, with its done rows.
QQuickItem *showDoneRows(CardFixture &f)
{
    // Opening the block is a model setting, so it is only set when it is not already on. The rows
    // have to be laid out before they can be found, hence the settle before the lookup; callers
    // verify the returned list.
    if (!f.model().doneOpen())
        f.model().setDoneOpen(true);
    f.settle();
    return f.find("doneList");
}

QQuickItem *doneRow(const CardFixture &f, const QString &id)
{
    return f.findWith("doneRow", "taskId", id);
}

// Puts a row's title into editing with a click on the text.
QQuickItem *startTitleEdit(CardFixture &f, QQuickItem *row, QPointF at = QPointF(-1, -1))
{
    // The click both selects the row and opens the editor. Callers that care where the cursor
    // lands pass a point; the others leave the default. The result is null when no editor opened,
    // which the callers check.
    f.click(partOf(row, "taskTitle"), Qt::LeftButton, at);
    f.settle();
    return f.find("taskTitleEditor", row);
}

void replaceText(CardFixture &f, const QString &text)
{
    // Selecting everything first makes the typed text replace the old one. Typing an empty string
    // would leave the selection standing, so that case needs a real Delete to empty the editor.
    f.key(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        f.key(Qt::Key_Delete);
    else
        f.type(text);
}

// The ways an edit can end. The two Enter keys have different key codes, so both are tried; the
// last one ends the edit by loss of focus.
enum Finish { ReturnKey, EnterKey, EscapeKey, ClickElsewhere };

void finishEdit(CardFixture &f, Finish how)
{
    switch (how) {
    case ReturnKey: f.key(Qt::Key_Return); break;
    case EnterKey: f.key(Qt::Key_Enter); break;
    case EscapeKey: f.key(Qt::Key_Escape); break;
    // The card's task input takes the focus away from the open editor, and renameTask later checks
    // that it also keeps it.
    case ClickElsewhere: f.click(f.find("taskInput")); break;
    }
    // Lets the editor close and the rows follow the model before the caller compares anything.
    f.settle();
}

// ---- Typing through model changes ----

enum Editor { TitleEditor, StepEditor, StepComposer };

// "t1" above "t2"; "t2" has the steps "Draft" and "Review" and a reminder due
// at 10:05, and extra fields on top.
QByteArray typingDocument(const QJsonObject &extra = {})
{
    // The reminder time works together with makeChange: advancing the clock by six minutes from
    // the fixture's start has to reach 10:05 for the reminder to fire.
    QJsonObject t2 = makeTask("t2", "Pay rent", {{"remindAt", double(today(10, 5))}});
    // Extra fields are put in last, so one with the same key, such as "remindAt", replaces the
    // value above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        t2.insert(it.key(), it.value());
    // The order matters to savedText: "Review" is step 1, counted from 0, and whatever the
    // composer adds starts at index 2.
    const QJsonObject steps{{"t2", QJsonArray{makeStep("s1", "Draft", false),
                                              makeStep("s2", "Review", false)}}};
    // "t1" is at index 0 and "t2" at index 1. The page edits below address the tasks by these
    // positions, so a task added in front would make them change the wrong one.
    return testdocs::workDocument({makeTask("t1", "Email Bob"), t2}, steps);
}

// Hovers the row and clicks one of the buttons that hovering shows, once it
// has faded in (a busy machine can be slower than the fade).
void clickHoverButton(CardFixture &f, QQuickItem *row, const char *name)
{
    // The hover comes before the lookup because these buttons are hidden until the pointer is over
    // the row.
    f.hover(row);
    QQuickItem *button = f.find(name, row);
    // Polls for up to two seconds. A missing button keeps the condition false, so the check fails
    // before the click could use a null item. A failed QVERIFY2 returns from this helper only; the
    // calling test runs on and must check the effect itself.
    QVERIFY2(QTest::qWaitFor([button] { return button && button->opacity() == 1.0; }, 2000), name);
    f.click(button);
}

// Opens an editor of the row "t2" with the pointer and types text into it
// with real keys (letters and the space bar); returns the editor.
QQuickItem *openAndType(CardFixture &f, Editor editor, const QString &text)
{
    QQuickItem *row = taskRow(f, "t2");
    switch (editor) {
    case TitleEditor:
        startTitleEdit(f, row);
        // The title and step editors open with the old text in them, so it is selected for the
        // typing to replace. The composer opens empty and needs no such step.
        f.key(Qt::Key_A, Qt::ControlModifier);
        break;
    case StepEditor:
        f.click(f.find("stepText", stepRowWithText(f, row, "Review")));
        f.settle();
        f.key(Qt::Key_A, Qt::ControlModifier);
        break;
    case StepComposer:
        clickHoverButton(f, row, "addStepButton");
        break;
    }
    // The editor opened above decides the object name to wait for; the names match those in the
    // QML items.
    const char *name = editor == TitleEditor ? "taskTitleEditor"
                       : editor == StepEditor ? "stepEditor" : "newStepInput";
    QQuickItem *input = nullptr;
    // Each poll looks the editor up again and stores it in input, so the item returned is the one
    // that really has the focus. Keys typed earlier would go to whatever held it before. On a
    // timeout the result is null, and callers verify it.
    if (!QTest::qWaitFor([&] { return (input = f.find(name, row)) && input->hasActiveFocus(); }, 2000))
        return nullptr;
    f.typeKeys(text);
    return input;
}

// What Enter in the editor saved: the task's title, the step's text, or the
// steps after the ones it had.
QString savedText(const CardFixture &f, Editor editor)
{
    // The composer case joins all steps after the first two. With "call the bank" saved once the
    // result is "call the bank"; saved twice it would be "call the bank|call the bank" and fail
    // the comparison. A missing second step reads as an empty string.
    const QStringList steps = stepTexts(f, "t2");
    switch (editor) {
    case TitleEditor: return f.task("t2").value("text").toString();
    case StepEditor: return steps.value(1);
    case StepComposer: return steps.mid(2).join("|");
    }
    return {};
}

// The document as a page would send it back after changing it.
void pageSends(CardFixture &f, const std::function<void(QJsonObject &)> &edit)
{
    // Starts from the model's present document and edits a copy, so only what the callback touches
    // differs. The whole document goes back as compact JSON through the bridge, and the rows are
    // settled before the caller looks at them.
    QJsonObject doc = f.doc();
    edit(doc);
    f.bridge().acceptFromPage(Surface::Main, QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)));
    f.settle();
}

QJsonArray workTasks(const QJsonObject &doc)
{
    // A missing key at any level reads as an empty object or array, so this returns no tasks
    // instead of failing.
    return doc["lists"].toObject()["work"].toObject()["tasks"].toArray();
}

void setWorkTasks(QJsonObject &doc, const QJsonArray &tasks)
{
    // toObject() returns copies, so each level must be written back into the one above it: tasks
    // into the list, the list into the lists, the lists into the document. Leaving one out would
    // lose the change silently.
    QJsonObject lists = doc["lists"].toObject();
    QJsonObject work = lists["work"].toObject();
    work["tasks"] = tasks;
    lists["work"] = work;
    doc["lists"] = lists;
}

// Model changes that hit an open editor of "t2" in different ways: the row above vanishes, its own
// row moves to the top, a new row appears above, or the row stays put and only its reminder state
// changes.
enum Change { OtherTaskTicked, OwnFlagClicked, PageEdit, ReminderFires };

void makeChange(CardFixture &f, Change change)
{
    switch (change) {
    case OtherTaskTicked:
        f.click(partOf(taskRow(f, "t1"), "taskCheck"));
        break;
    case OwnFlagClicked:
        // On a row without priority the flag button exists only while hovered, so the pointer has
        // to be there before the button is looked up.
        f.hover(taskRow(f, "t2"));
        f.click(f.find("prioButton", taskRow(f, "t2")));
        break;
    case PageEdit:
        // A new task above, another one renamed.
        pageSends(f, [](QJsonObject &doc) {
            // The rename comes before the prepend because the prepend shifts the indexes. The
            // pending order afterwards is "t3", "t1", "t2".
            QJsonArray tasks = workTasks(doc);
            QJsonObject t1 = tasks.at(0).toObject();
            t1["text"] = "Email Bob today";
            tasks[0] = t1;
            tasks.prepend(makeTask("t3", "From the page"));
            setWorkTasks(doc, tasks);
        });
        break;
    case ReminderFires:
        // Six minutes in milliseconds. The model is told by hand to look at the clock again, so
        // the test need not wait for a timer.
        f.clock().advance(6 * 60000);
        f.model().dayTick();
        f.settle();
        break;
    }
}

// The ways "t2" can leave the card's open rows: finished, moved to another list, left over from
// the day before, or gone altogether. Only in the last is there no task left to save the typed
// text into.
enum Leave { OwnCheckBox, PageMovesList, DayChanges, PageDeletes };

} // namespace

// The enums travel through QVariant as test data columns, so they have to be known as metatypes.
// The macro specializes a Qt template and so must stand at global scope, outside the unnamed
// namespace above.
Q_DECLARE_METATYPE(Finish)
Q_DECLARE_METATYPE(Editor)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Leave)

class TestCardRows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the private slots as tests and uses a slot ending in _data to feed the test of
    // the same name; the two names must stay paired. Each test builds its own CardFixture, so no
    // test depends on what an earlier one left behind.
    void tickTask();
    void tickActsOnItsOwnRow_data();
    void tickActsOnItsOwnRow();
    void earlierDaysTasksShowTheirAge();
    void priorityFlag();
    void deleteClearsSelection();
    void renameTask_data();
    void renameTask();
    void renameAtClickAndFromKeyboard();
    void renameWaitsForComposition();
    void cardKeysStayInEditors();
    void longTitleWraps();
    void reminderButton_data();
    void reminderButton();
    void hoverButtons_data();
    void hoverButtons();
    void buttonTips();
    void newStep_data();
    void newStep();
    void newStepKeptWhenAnotherRowIsPicked();
    void toggleStepUpdatesBadge();
    void renameStep_data();
    void renameStep();
    void deleteStep();
    void flashWhenHighlighted();
    void doneRowReopens();
    void doneRowDelete();
    void doneRowExpandsSteps();
    void doneRowWithoutStepsStaysShut();
    void typingSurvivesChanges_data();
    void typingSurvivesChanges();
    void typingFollowsTaskThatLeaves_data();
    void typingFollowsTaskThatLeaves();
    void stepComposerStaysOpen();
    void dataKeysAfterEditorCloses_data();
    void dataKeysAfterEditorCloses();
};

void TestCardRows::earlierDaysTasksShowTheirAge()
{
    // The leftover bar is off by default: earlier days' open tasks stand in
    // today's list, and only they say how old they are.
    const qint64 yesterday = CardFixture::localMs(2026, 3, 10, 9, 0);
    // Seven calendar days before 11 March, which the tag shows as "7d ago".
    const qint64 lastWeek = CardFixture::localMs(2026, 3, 4, 9, 0);
    CardFixture f(testdocs::workDocument({makeTask("t1", "Today's task"),
                                          makeTask("t2", "Yesterday's", {{"createdAt", double(yesterday)}}),
                                          makeTask("t3", "Last week's", {{"createdAt", double(lastWeek)}})}));
    // A missing tag and a hidden one both give an empty string, so the check for today's task does
    // not depend on how the row leaves the tag out.
    const auto age = [&](const QString &id) {
        QQuickItem *tag = partOf(taskRow(f, id), "ageTag");
        return tag && tag->isVisible() ? tag->property("label").toString() : QString();
    };
    QCOMPARE(age("t1"), QString());
    QCOMPARE(age("t2"), QString("Yesterday"));
    QCOMPARE(age("t3"), QString("7d ago"));
}

void TestCardRows::tickTask()
{
    // The second task shows that the tick completes one row and leaves the other pending.
    CardFixture f(testdocs::workDocument({makeTask("t1", "Write report"), makeTask("t2", "Call Anna")}));
    QQuickItem *row = taskRow(f, "t1");
    QVERIFY(row);
    f.click(partOf(row, "taskCheck"));
    QCOMPARE(f.task("t1").value("done").toBool(), true);
    // The time is checked as well as the mark, because the done row displays it.
    QVERIFY(f.task("t1").value("completedAt").toDouble() > 0);
    QCOMPARE(pendingIds(f.model()), QStringList{"t2"});
    QCOMPARE(doneIds(f.model()), QStringList{"t1"});
    QVERIFY(!taskRow(f, "t1"));
}

void TestCardRows::tickActsOnItsOwnRow_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("list");     // the card's list
    QTest::addColumn<QString>("typed");    // a task typed into the card first, if any
    QTest::addColumn<QString>("ticked");   // the text of the row whose box is clicked
    // The ids in this file are not unique, so the rows of the table name tasks by their text.
    const QByteArray twins = testdocs::fixtureDocument("duplicate-ids.json");
    // QJsonObject walks its keys in sorted order, so "home" comes before "work". A search by id
    // alone that goes through the lists this way stops at the home task, which makes the home and
    // work cases differ.
    QTest::newRow("namesake in the list found first") << twins << "home" << "" << "Call the bank (home)";
    QTest::newRow("namesake in the other list") << twins << "work" << "" << "Call the bank (work)";
    QTest::newRow("first of a pair in one list") << twins << "work" << "" << "Draft the plan";
    QTest::newRow("second of a pair in one list") << twins << "work" << "" << "Draft the budget";
    // As numbers the two ids are neighbours, 999999999999999 and 1000000000000000, but as strings
    // the longer one sorts first. The typed task must get an id that belongs to neither, or
    // ticking it would complete another task too.
    QJsonObject longIds = QJsonDocument::fromJson(
        testdocs::workDocument({makeTask("t999999999999999", "Fifteen digits")})).object();
    QJsonObject lists = longIds.value("lists").toObject();
    // The sixteen-digit id sits in the list that is not shown, so a new id has to be unique across
    // the whole document and not just in the card's list.
    lists.insert("home", QJsonObject{{"name", "Home"},
                                     {"tasks", QJsonArray{makeTask("t1000000000000000", "Sixteen digits")}}});
    longIds.insert("lists", lists);
    QTest::newRow("a typed task beside ids of fifteen and sixteen digits")
        << QJsonDocument(longIds).toJson(QJsonDocument::Compact) << "work" << "Fresh" << "Fresh";
}

// Whatever ids the file held, ticking a row completes that row's task and
// no other, in its list or another.
void TestCardRows::tickActsOnItsOwnRow()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(QString, ticked);
    CardFixture f(doc);
    // Only rows of the current list are on the card, so the list is chosen before typing or
    // searching for a row.
    f.model().switchList(list);
    if (!typed.isEmpty()) {
        f.click(f.find("taskInput"));
        f.type(typed);
        f.key(Qt::Key_Return);
    }
    f.settle();
    QQuickItem *row = nullptr;
    // Found by text, since an id lookup could return the wrong one of two rows with the same id.
    for (QQuickItem *candidate : f.findAll("taskRow"))
        if (candidate->property("taskText").toString() == ticked)
            row = candidate;
    QVERIFY(row);
    f.click(partOf(row, "taskCheck"));

    // Collects the finished tasks of all lists. A second task completed by mistake makes the list
    // longer than the one expected entry, wherever that task is. This also requires that the
    // document starts without finished tasks.
    QStringList done;
    const QJsonObject lists = f.doc().value("lists").toObject();
    for (const QJsonValue &l : lists)
        for (const QJsonValue &t : l.toObject().value("tasks").toArray())
            if (t.toObject().value("done").toBool())
                done << t.toObject().value("text").toString();
    QCOMPARE(done, QStringList{ticked});
}

void TestCardRows::priorityFlag()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "First"), makeTask("t2", "Second")}));
    QQuickItem *row = taskRow(f, "t2");
    f.hover(row);
    f.click(f.find("prioButton", row));
    QCOMPARE(f.task("t2").value("prio").toBool(), true);
    // A flagged task rises above the unflagged ones, so "t2" passes "t1" although it comes second
    // in the document.
    QCOMPARE(pendingIds(f.model()), (QStringList{"t2", "t1"}));

    // The flag has moved the row, so it is looked up again before its state is read.
    row = taskRow(f, "t2");
    QVERIFY(row->property("prio").toBool());
    QCOMPARE(partOf(row, "prioButton")->property("tip").toString(), QString("Remove priority"));
    QVERIFY(partOf(row, "prioMarker")->isVisible());
    f.hover(row);
    f.click(f.find("prioButton", row));
    QCOMPARE(f.task("t2").value("prio").toBool(), false);
    // Taking the flag away returns the task to its old place and not merely to the end of some
    // group.
    QCOMPARE(pendingIds(f.model()), (QStringList{"t1", "t2"}));
}

void TestCardRows::deleteClearsSelection()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "Keep"), makeTask("t2", "Drop")}));
    QQuickItem *row = taskRow(f, "t2");
    // Starting an edit and leaving it with Escape selects the row without changing its text, which
    // sets up the selection that the delete has to clear.
    QVERIFY(startTitleEdit(f, row));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t2"));

    f.hover(row);
    f.click(f.find("deleteButton", row));
    QCOMPARE(pendingIds(f.model()), QStringList{"t1"});
    // For an id the document does not hold, the fixture's lookup is empty.
    QVERIFY(f.task("t2").isEmpty());
    // A selection left on the deleted id would let later row keys refer to a task that is no
    // longer there.
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString());

    // Brought back by undo, it is no longer selected.
    f.model().undoDelete();
    f.settle();
    QCOMPARE(pendingIds(f.model()).size(), 2);
    QVERIFY(taskRow(f, "t2"));
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString());
}

void TestCardRows::renameTask_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Finish>("finish");
    QTest::addColumn<QString>("expected");
    // Says whether the row sends its rename signal at all, which the text alone cannot show when
    // old and new are equal.
    QTest::addColumn<bool>("emitted");

    QTest::newRow("new text, Return") << "Buy oat milk" << ReturnKey << "Buy oat milk" << true;
    QTest::newRow("new text, Enter") << "Buy oat milk" << EnterKey << "Buy oat milk" << true;
    QTest::newRow("new text, focus loss") << "Buy oat milk" << ClickElsewhere << "Buy oat milk" << true;
    QTest::newRow("trimmed") << "  Buy oat milk  " << ReturnKey << "Buy oat milk" << true;
    QTest::newRow("same text") << "Buy milk" << ReturnKey << "Buy milk" << false;
    // The text is trimmed before it is compared: " Buy milk " becomes "Buy milk", equals the old
    // title, and so no rename is sent.
    QTest::newRow("same text with spaces") << " Buy milk " << ReturnKey << "Buy milk" << false;
    // Trimming leaves nothing, and a task never gets an empty title this way: the old one stays.
    QTest::newRow("only spaces") << "   " << ReturnKey << "Buy milk" << false;
    QTest::newRow("emptied") << "" << ClickElsewhere << "Buy milk" << false;
    QTest::newRow("Escape") << "Buy oat milk" << EscapeKey << "Buy milk" << false;
}

void TestCardRows::renameTask()
{
    QFETCH(QString, typed);
    QFETCH(Finish, finish);
    QFETCH(QString, expected);
    QFETCH(bool, emitted);

    CardFixture f(testdocs::workDocument({makeTask("t1", "Buy milk")}));
    QQuickItem *row = taskRow(f, "t1");
    // The signal is not a member of QQuickItem, so there is no C++ pointer to name and the string
    // form is needed. The spy is connected before the edit starts, so it sees every rename from
    // this row.
    QSignalSpy renames(row, SIGNAL(renameTask(QString, QString)));
    QQuickItem *editor = startTitleEdit(f, row);
    QVERIFY(editor);
    QVERIFY(editor->hasActiveFocus());
    // The editor stands in for the title, so both must not be shown together.
    QVERIFY(!partOf(row, "taskTitle")->isVisible());
    QCOMPARE(editor->property("text").toString(), QString("Buy milk"));
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t1"));

    replaceText(f, typed);
    finishEdit(f, finish);

    QCOMPARE(f.task("t1").value("text").toString(), expected);
    QCOMPARE(renames.isEmpty(), !emitted);
    QVERIFY(!f.find("taskTitleEditor"));
    // Read from a freshly found row, so this checks what the card displays after the change and
    // not just what the document holds.
    QCOMPARE(f.find("taskTitle", taskRow(f, "t1"))->property("text").toString(), expected);
    // Escape belonged to the editor: the card did not shrink.
    QVERIFY(f.rootValue("isExpanded").toBool());
    // Closing the editor must not pull the focus back from the field the user clicked.
    if (finish == ClickElsewhere)
        QVERIFY(f.find("taskInput")->hasActiveFocus());
}

void TestCardRows::renameAtClickAndFromKeyboard()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "milk"), makeTask("t2", "Walk")}));
    QQuickItem *row = taskRow(f, "t1");
    // A click at the text's left edge puts the cursor before the first letter.
    QVERIFY(startTitleEdit(f, row, QPointF(1, partOf(row, "taskTitle")->height() / 2)));
    // The trailing space matters: "oat " in front of "milk" gives "oat milk". With the cursor at
    // the end the result would differ.
    f.type("oat ");
    f.key(Qt::Key_Return);
    QCOMPARE(f.task("t1").value("text").toString(), QString("oat milk"));

    // F2 on the selected row edits with the cursor at the end.
    row = taskRow(f, "t2");
    // Opened and cancelled only to have the row selected, since F2 acts on the selection.
    QVERIFY(startTitleEdit(f, row));
    f.key(Qt::Key_Escape);
    f.key(Qt::Key_F2);
    QVERIFY(f.find("taskTitleEditor", row));
    // Begins with a space because it is appended to "Walk". Had F2 selected the old text, the
    // typing would have replaced it and only "the dog" would be saved.
    f.type(" the dog");
    f.key(Qt::Key_Return);
    QCOMPARE(f.task("t2").value("text").toString(), QString("Walk the dog"));
}

void TestCardRows::renameWaitsForComposition()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "Buy milk")}));
    QQuickItem *row = taskRow(f, "t1");
    QQuickItem *editor = startTitleEdit(f, row);
    QVERIFY(editor);
    // Starts an input method composition: the letters are shown in the editor but are not yet part
    // of its text.
    f.compose("niu");
    QVERIFY(editor->property("inputMethodComposing").toBool());
    // During a composition Return belongs to the input method, so the editor must stay open and
    // the stored title must stay as it was.
    f.key(Qt::Key_Return);
    QVERIFY(f.find("taskTitleEditor", row));
    QCOMPARE(f.task("t1").value("text").toString(), QString("Buy milk"));
    // An empty composition ends the current one, so the Escape that follows reaches the editor and
    // closes it.
    f.compose(QString());
    f.key(Qt::Key_Escape);
    QVERIFY(!f.find("taskTitleEditor", row));
}

// The card's row keys (Insert opens a step, Down moves the selection) do not
// act while a title or a step is being edited.
void TestCardRows::cardKeysStayInEditors()
{
    const QJsonObject steps{{"t1", QJsonArray{makeStep("s1", "Draft", false)}}};
    CardFixture f(testdocs::workDocument({makeTask("t1", "Report"), makeTask("t2", "Other")}, steps));
    QQuickItem *row = taskRow(f, "t1");
    QVERIFY(startTitleEdit(f, row));
    f.key(Qt::Key_Insert);
    f.key(Qt::Key_Down);
    QVERIFY(f.find("taskTitleEditor", row));
    // Insert would have set this to the row's id by opening the step input there.
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString());
    // Down would have moved the selection to "t2", which is why the document has a second task.
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t1"));
    f.key(Qt::Key_Escape);

    // The same two keys again, now with a step editor holding the focus; it handles keys
    // separately from the title editor.
    f.click(f.find("stepText", row));
    QVERIFY(f.find("stepEditor", row));
    f.key(Qt::Key_Insert);
    f.key(Qt::Key_Down);
    QVERIFY(f.find("stepEditor", row));
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString());
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t1"));
    f.key(Qt::Key_Escape);
    QVERIFY(!f.find("stepEditor"));
    // Neither a new step nor a changed text came out of the two keys.
    QCOMPARE(stepTexts(f, "t1"), QStringList{"Draft"});
}

void TestCardRows::longTitleWraps()
{
    // Four copies make 232 characters, enough to overrun the two lines a title may take, so
    // wrapping and cutting off are both seen.
    const QString longText = QString("Prepare the quarterly planning notes for the team meeting ").repeated(4);
    CardFixture f(testdocs::workDocument({makeTask("t1", longText), makeTask("t2", "Short")}));
    QQuickItem *longRow = taskRow(f, "t1");
    QQuickItem *shortRow = taskRow(f, "t2");
    QQuickItem *title = partOf(longRow, "taskTitle");
    QCOMPARE(title->property("lineCount").toInt(), 2);
    QVERIFY(title->property("truncated").toBool());
    // The minimum of 30 plays no part for two lines of text, so the exact sum is expected. The row
    // has no steps, and nothing else adds to its height.
    QCOMPARE(longRow->height(), title->height() + 12);
    QCOMPARE(shortRow->height(), titleLineHeight(shortRow));
    QVERIFY(longRow->height() > shortRow->height());
    QCOMPARE(partOf(shortRow, "taskTitle")->property("lineCount").toInt(), 1);
}

void TestCardRows::reminderButton_data()
{
    // One column serves two checks: timeText is what the pill shows and also what the row passes
    // on when the button is clicked, which is empty when there is no reminder.
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("pill");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<QString>("tip");

    QTest::newRow("none") << QJsonObject{} << false << "" << "Set reminder";
    QTest::newRow("set") << QJsonObject{{"remindAt", double(today(14, 30))}} << true << "14:30"
                         << "Change reminder";
    // A reminder counts as fired once "remindedAt" stands beside "remindAt". The time stays
    // visible and only the tip changes.
    QTest::newRow("fired") << QJsonObject{{"remindAt", double(today(9, 5))},
                                          {"remindedAt", double(today(9, 5))}}
                           << true << "09:05" << "Reminded - click to change";
}

void TestCardRows::reminderButton()
{
    QFETCH(QJsonObject, fields);
    QFETCH(bool, pill);
    QFETCH(QString, timeText);
    QFETCH(QString, tip);

    CardFixture f(testdocs::workDocument({makeTask("t1", "Call Anna", fields)}));
    QQuickItem *row = taskRow(f, "t1");
    // Taken with partOf because without a reminder the button is hidden until the row is hovered.
    QQuickItem *button = partOf(row, "remindButton");
    QCOMPARE(button->isVisible(), pill);
    QCOMPARE(partOf(row, "remindPill")->isVisible(), pill);
    if (pill)
        QCOMPARE(partOf(row, "remindText")->property("text").toString(), timeText);
    QCOMPARE(button->property("tip").toString(), tip);

    QSignalSpy edits(row, SIGNAL(editRemind(QString, QString, bool)));
    // Needed for the row without a reminder, whose button could not be found or clicked otherwise.
    f.hover(row);
    f.click(f.find("remindButton", row));
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.first().at(0).toString(), QString("t1"));
    QCOMPARE(edits.first().at(1).toString(), timeText);
    // The third argument tells whether the task already has a reminder. A fired one still counts,
    // so it is true there too.
    QCOMPARE(edits.first().at(2).toBool(), pill);
}

void TestCardRows::hoverButtons_data()
{
    // The two flags say what stays visible while the pointer is elsewhere: a button that also
    // shows a state, a set reminder or a priority, does not disappear with the hover.
    QTest::addColumn<QJsonObject>("fields");
    QTest::addColumn<bool>("remindShown");
    QTest::addColumn<bool>("prioShown");

    QTest::newRow("plain") << QJsonObject{} << false << false;
    QTest::newRow("priority") << QJsonObject{{"prio", true}, {"prioAt", double(defaultNow() - 1000)}}
                              << false << true;
    QTest::newRow("reminder") << QJsonObject{{"remindAt", double(today(16, 0))}} << true << false;
}

void TestCardRows::hoverButtons()
{
    QFETCH(QJsonObject, fields);
    QFETCH(bool, remindShown);
    QFETCH(bool, prioShown);

    CardFixture f(testdocs::workDocument({makeTask("t1", "Task", fields), makeTask("t2", "Other")}));
    QQuickItem *row = taskRow(f, "t1");
    const auto shown = [&](const char *name) { return partOf(row, name)->isVisible(); };

    // Puts the pointer on a known other row first, so the resting state is not affected by where
    // the pointer happened to be.
    f.hover(taskRow(f, "t2"));
    QTRY_COMPARE(shown("remindButton"), remindShown);
    QCOMPARE(shown("addStepButton"), false);
    QCOMPARE(shown("prioButton"), prioShown);
    QCOMPARE(shown("deleteButton"), false);

    f.hover(row);
    QVERIFY(row->property("hovered").toBool());
    for (const char *name : {"remindButton", "addStepButton", "prioButton", "deleteButton"})
        QVERIFY2(shown(name), name);

    // Leaving the row takes the hover buttons away again.
    f.hover(taskRow(f, "t2"));
    // Hiding may take a moment, so the first check is retried; after it the other buttons are
    // expected to be in their resting state as well.
    QTRY_COMPARE(shown("deleteButton"), false);
    QCOMPARE(shown("addStepButton"), false);
    QCOMPARE(shown("prioButton"), prioShown);
    QCOMPARE(shown("remindButton"), remindShown);
}

void TestCardRows::buttonTips()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "Task"), makeTask("t2", "Other")}));
    QQuickItem *const content = f.window()->contentItem();
    // Hovers the button and polls up to 200 times at 10 ms, about two seconds, to outlast the
    // tip's delay. Returns null if no tip appears, which the callers verify.
    const auto tipFor = [&](QQuickItem *button) -> QQuickItem * {
        f.hover(button);
        QQuickItem *tip = nullptr;
        for (int i = 0; i < 200 && !(tip = f.find("cardTip")); ++i)
            QTest::qWait(10);
        return tip;
    };
    // The tip and the buttons have different parents, so their positions can only be compared
    // after mapping both into the window's content item.
    const auto boxOf = [&](QQuickItem *item) {
        return item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF window(0, 0, content->width(), content->height());

    // A row's button: its tip after the hover delay, above the button, drawn
    // over everything (not cut by the list's clip), gone when the pointer leaves.
    QQuickItem *row = taskRow(f, "t1");
    // The delete button appears only with the row hovered, so this comes before looking it up.
    f.hover(row);
    QQuickItem *remove = f.find("deleteButton", row);
    QVERIFY(remove);
    QQuickItem *tip = tipFor(remove);
    QVERIFY(tip);
    // Being a direct child of the content item is what keeps the tip out of the list's clipping.
    QCOMPARE(tip->parentItem(), content);
    // Reads the first child of the tip, so the item with the text has to stay first there.
    QCOMPARE(QQmlProperty::read(tip->childItems().value(0), "text").toString(), QString("Delete task"));
    QVERIFY(window.contains(boxOf(tip)));
    QVERIFY(boxOf(tip).bottom() <= boxOf(remove).top());
    f.hover(taskRow(f, "t2"));
    // Waits for the old tip to go; otherwise the next lookup could find it in place of the one for
    // the header button.
    QTRY_VERIFY(!f.find("cardTip"));

    // A header button at the window's top: no room above, so the tip goes below.
    QQuickItem *more = f.find("moreButton");
    QVERIFY(more);
    tip = tipFor(more);
    QVERIFY(tip);
    QVERIFY(window.contains(boxOf(tip)));
    QVERIFY(boxOf(tip).top() >= boxOf(more).bottom());
}

void TestCardRows::newStep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Finish>("finish");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("stillOpen");

    // The input stays open only when Enter really added something, so several steps can be entered
    // in a row.
    QTest::newRow("Return adds") << "Buy eggs" << ReturnKey << QStringList{"Buy eggs"} << true;
    QTest::newRow("Enter adds, trimmed") << "  Buy eggs " << EnterKey << QStringList{"Buy eggs"} << true;
    // Losing the focus saves the text like Enter does, but closes the input.
    QTest::newRow("click elsewhere keeps it") << "Buy eggs" << ClickElsewhere << QStringList{"Buy eggs"} << false;
    QTest::newRow("Escape discards") << "Buy eggs" << EscapeKey << QStringList{} << false;
    // A blank Enter is the way to close the input from the keyboard; the spaces do not become a
    // step.
    QTest::newRow("blank adds nothing") << "   " << ReturnKey << QStringList{} << false;
    QTest::newRow("nothing typed, click elsewhere") << "" << ClickElsewhere << QStringList{} << false;
}

void TestCardRows::newStep()
{
    QFETCH(QString, typed);
    QFETCH(Finish, finish);
    QFETCH(QStringList, expected);
    QFETCH(bool, stillOpen);

    CardFixture f(testdocs::workDocument({makeTask("t1", "Shopping")}));
    QQuickItem *row = taskRow(f, "t1");
    QVERIFY(!f.find("newStepInput", row));
    clickHoverButton(f, row, "addStepButton");
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString("t1"));
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t1"));
    QQuickItem *input = f.find("newStepInput", row);
    QVERIFY(input);
    QTRY_VERIFY(input->hasActiveFocus());
    // The open input takes one step line of 25, and a row that shows step lines adds 4 more. With
    // a title line of 30 the row is 59 high.
    QCOMPARE(row->height(), titleLineHeight(row) + 25 + 4);

    f.type(typed);
    finishEdit(f, finish);

    QCOMPARE(stepTexts(f, "t1"), expected);
    // Enter leaves it open, empty, for the next step.
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString(stillOpen ? "t1" : ""));
    // Compares the items themselves: while open it must be the same input, not a new one, and once
    // closed the lookup gives null and so differs.
    QCOMPARE(f.find("newStepInput") == input, stillOpen);
    if (stillOpen) {
        QVERIFY(input->hasActiveFocus());
        QCOMPARE(input->property("text").toString(), QString());
    }
    QVERIFY(f.rootValue("isExpanded").toBool());
    // A badge needs at least one step. One that was just added is open, hence "0/1".
    if (!expected.isEmpty()) {
        QQuickItem *badge = f.find("stepBadge", taskRow(f, "t1"));
        QVERIFY(badge);
        QCOMPARE(badge->property("text").toString(), QString("0/1"));
    }
}

void TestCardRows::newStepKeptWhenAnotherRowIsPicked()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "Shopping"), makeTask("t2", "Garden")}));
    QQuickItem *row = taskRow(f, "t1");
    clickHoverButton(f, row, "addStepButton");
    // The input is looked up inside the condition, so each retry sees the current state and the
    // focus is asked only of an existing item.
    QTRY_VERIFY(f.find("newStepInput", row) && f.find("newStepInput", row)->hasActiveFocus());
    f.type("Bread");
    // One click does two things: it takes the focus from the input, which saves the step, and it
    // selects "t2".
    f.click(partOf(taskRow(f, "t2"), "taskTitle"));
    f.settle();
    // The text belongs to the row it was typed in, even though the selection has already moved on
    // when the test looks.
    QCOMPARE(stepTexts(f, "t1"), QStringList{"Bread"});
    QCOMPARE(stepsOf(f, "t2").size(), 0);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t2"));
}

void TestCardRows::toggleStepUpdatesBadge()
{
    const QJsonObject steps{{"t1", QJsonArray{makeStep("s1", "Draft", true), makeStep("s2", "Review", false),
                                              makeStep("s3", "Send", false)}}};
    CardFixture f(testdocs::workDocument({makeTask("t1", "Report")}, steps));
    QQuickItem *row = taskRow(f, "t1");
    QCOMPARE(f.find("stepBadge", row)->property("text").toString(), QString("1/3"));
    // Three step lines of 25 and 4 for the block: with a title line of 30 that makes 109.
    QCOMPARE(row->height(), titleLineHeight(row) + 3 * 25 + 4);
    QQuickItem *review = stepRowWithText(f, row, "Review");
    QVERIFY(review);
    QVERIFY(!review->property("done").toBool());

    f.click(f.find("stepCheck", review));
    QCOMPARE(stepsOf(f, "t1").at(1).toObject().value("done").toBool(), true);
    row = taskRow(f, "t1");
    QCOMPARE(f.find("stepBadge", row)->property("text").toString(), QString("2/3"));
    QVERIFY(stepRowWithText(f, row, "Review")->property("done").toBool());
    // Two of three steps done is not enough to finish the task; only the last one does that, as
    // checked below.
    QCOMPARE(f.task("t1").value("done").toBool(), false);

    // Ticking the last open step finishes the task.
    f.click(f.find("stepCheck", stepRowWithText(f, row, "Send")));
    QCOMPARE(f.task("t1").value("done").toBool(), true);
    QCOMPARE(doneIds(f.model()), QStringList{"t1"});
}

void TestCardRows::renameStep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Finish>("finish");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Return saves") << "Proofread" << ReturnKey << "Proofread";
    QTest::newRow("Enter saves, trimmed") << " Proofread " << EnterKey << "Proofread";
    QTest::newRow("focus loss saves") << "Proofread" << ClickElsewhere << "Proofread";
    QTest::newRow("Escape cancels") << "Proofread" << EscapeKey << "Review";
    // As with titles, a blank text is not saved and the step keeps its old one.
    QTest::newRow("blank keeps") << "  " << ReturnKey << "Review";
}

void TestCardRows::renameStep()
{
    QFETCH(QString, typed);
    QFETCH(Finish, finish);
    QFETCH(QString, expected);

    const QJsonObject steps{{"t1", QJsonArray{makeStep("s1", "Draft", false), makeStep("s2", "Review", false)}}};
    CardFixture f(testdocs::workDocument({makeTask("t1", "Report")}, steps));
    QQuickItem *row = taskRow(f, "t1");
    // The second step is the one edited, so a rename that went to the first step by mistake shows
    // in the comparison of both texts below.
    QQuickItem *step = stepRowWithText(f, row, "Review");
    f.click(f.find("stepText", step));
    f.settle();
    QQuickItem *editor = f.find("stepEditor", step);
    QVERIFY(editor);
    QVERIFY(editor->hasActiveFocus());
    QCOMPARE(editor->property("text").toString(), QString("Review"));

    replaceText(f, typed);
    finishEdit(f, finish);

    QCOMPARE(stepTexts(f, "t1"), (QStringList{"Draft", expected}));
    QVERIFY(!f.find("stepEditor"));
    QVERIFY(f.rootValue("isExpanded").toBool());
}

void TestCardRows::deleteStep()
{
    const QJsonObject steps{{"t1", QJsonArray{makeStep("s1", "Draft", false), makeStep("s2", "Review", false)}}};
    CardFixture f(testdocs::workDocument({makeTask("t1", "Report")}, steps));
    QQuickItem *row = taskRow(f, "t1");
    QQuickItem *step = stepRowWithText(f, row, "Draft");
    // Each step has its own delete button, shown for the step under the pointer; this is why the
    // step and not only the row is hovered next.
    QVERIFY(!partOf(step, "stepDelete")->isVisible());
    f.hover(step);
    f.click(f.find("stepDelete", step));
    QCOMPARE(stepTexts(f, "t1"), QStringList{"Review"});
    // The total falls with the deleted step, from two to one.
    QCOMPARE(f.find("stepBadge", taskRow(f, "t1"))->property("text").toString(), QString("0/1"));
}

void TestCardRows::flashWhenHighlighted()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "Old")}));
    // A task that was loaded with the document must not flash.
    QVERIFY(!partOf(taskRow(f, "t1"), "taskFlash")->property("running").toBool());

    // A new task is highlighted by the model, and its row flashes.
    f.click(f.find("taskInput"));
    f.type("Fresh");
    f.key(Qt::Key_Return);
    // The new task's id is made by the model and not known here, so the highlight is used to find
    // its row.
    const QString id = f.model().highlightId();
    QVERIFY(!id.isEmpty());
    QQuickItem *flash = partOf(taskRow(f, id), "taskFlash");
    QVERIFY(flash->property("running").toBool());
    // An animation that runs on an invisible item would satisfy the check above, so the opacity is
    // tested too.
    QVERIFY(flash->opacity() > 0);
    QVERIFY(!partOf(taskRow(f, "t1"), "taskFlash")->property("running").toBool());

    // The card's flashTask replays it on an existing row.
    f.model().flashTask("t1");
    f.settle();
    QVERIFY(partOf(taskRow(f, "t1"), "taskFlash")->property("running").toBool());
}

void TestCardRows::doneRowReopens()
{
    CardFixture f(testdocs::workDocument({doneTask("t1", "Sent the invoice", today(9, 15)), makeTask("t2", "Open")}));
    // Done rows can only be found once their block is open.
    QVERIFY(showDoneRows(f));
    QQuickItem *row = doneRow(f, "t1");
    QVERIFY(row);
    QCOMPARE(f.find("doneTime", row)->property("text").toString(), QString("09:15"));
    QCOMPARE(f.find("doneText", row)->property("text").toString(), QString("Sent the invoice"));
    // Without steps the badge is hidden but still exists, so it is looked up with partOf.
    QVERIFY(!partOf(row, "stepBadge")->isVisible());

    f.click(f.find("doneCheck", row));
    QCOMPARE(f.task("t1").value("done").toBool(), false);
    QVERIFY(doneIds(f.model()).isEmpty());
    // Only presence is checked, not where among the open tasks the reopened one is placed.
    QVERIFY(pendingIds(f.model()).contains("t1"));
    QVERIFY(taskRow(f, "t1"));
}

void TestCardRows::doneRowDelete()
{
    CardFixture f(testdocs::workDocument({doneTask("t1", "Sent the invoice", today(9, 15))}));
    QVERIFY(showDoneRows(f));
    QQuickItem *row = doneRow(f, "t1");
    f.hover(row);
    QVERIFY(f.find("doneDelete", row));
    f.click(f.find("doneDelete", row));
    QVERIFY(f.task("t1").isEmpty());
    QVERIFY(doneIds(f.model()).isEmpty());
}

void TestCardRows::doneRowExpandsSteps()
{
    const QJsonObject steps{{"t1", QJsonArray{makeStep("s1", "Draft", true), makeStep("s2", "Send", true)}}};
    CardFixture f(testdocs::workDocument({doneTask("t1", "Report", today(9, 40)),
                                          makeTask("t2", "Call Anna")}, steps));
    QVERIFY(showDoneRows(f));
    QQuickItem *row = doneRow(f, "t1");
    QCOMPARE(f.find("stepBadge", row)->property("text").toString(), QString("2/2"));
    QVERIFY(f.findAll("doneStepRow").isEmpty());
    // Kept so that the open height can be checked as a difference and the closed one must come
    // back exactly.
    const qreal shut = row->height();

    f.click(f.find("doneText", row));
    QVERIFY(row->property("expanded").toBool());
    QList<QQuickItem *> stepRows = f.findAll("doneStepRow");
    QCOMPARE(stepRows.size(), 2);
    // Each step adds 22, so two add 44. These lines are lower than the 25 of an open task's steps.
    QCOMPARE(row->height(), shut + 2 * 22);
    QCOMPARE(f.find("doneStepText", stepRows.at(1))->property("text").toString(), QString("Send"));
    // Read only: a click on a step changes nothing.
    f.click(stepRows.at(0));
    QCOMPARE(stepsOf(f, "t1").at(0).toObject().value("done").toBool(), true);

    // Another task finished stays open beside it.
    const QPointer<QQuickItem> kept(row);
    // Done through the model, since this is about the done list gaining a row. The pointer above
    // turns null if the existing row is destroyed, so a rebuilt row is noticed even when it looks
    // the same.
    f.model().toggleTask("t2");
    f.settle();
    QVERIFY(doneIds(f.model()).contains("t2"));
    QVERIFY(kept && doneRow(f, "t1") == kept);
    QVERIFY(row->property("expanded").toBool());
    QCOMPARE(f.findAll("doneStepRow").size(), 2);

    f.click(f.find("doneText", row));
    QVERIFY(!row->property("expanded").toBool());
    QCOMPARE(row->height(), shut);
}

void TestCardRows::doneRowWithoutStepsStaysShut()
{
    CardFixture f(testdocs::workDocument({doneTask("t1", "Sent the invoice", today(9, 15))}));
    QVERIFY(showDoneRows(f));
    QQuickItem *row = doneRow(f, "t1");
    QQuickItem *area = partOf(row, "doneTextArea");
    // With no steps there is nothing to open, and the cursor must not suggest otherwise.
    QCOMPARE(area->property("cursorShape").value<Qt::CursorShape>(), Qt::ArrowCursor);
    const qreal height = row->height();
    f.click(f.find("doneText", row));
    QVERIFY(!row->property("expanded").toBool());
    QCOMPARE(row->height(), height);
    QVERIFY(f.findAll("doneStepRow").isEmpty());
    // A click on the text must not reopen the task either; that is left to the check box.
    QCOMPARE(f.task("t1").value("done").toBool(), true);
}

void TestCardRows::typingSurvivesChanges_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<Change>("change");

    const QList<QPair<const char *, Editor>> editors{
        {"title", TitleEditor}, {"step", StepEditor}, {"new step", StepComposer}};
    const QList<QPair<const char *, Change>> changes{
        {"another task's check box", OtherTaskTicked},
        {"its priority flag", OwnFlagClicked},
        {"a page edit", PageEdit},
        {"its reminder fires", ReminderFires}};
    // Crosses every editor with every change, three by four, giving twelve rows. An editor or a
    // change added to the lists above joins all combinations by itself.
    for (const auto &e : editors)
        for (const auto &c : changes)
            QTest::addRow("%s, %s", e.first, c.first) << e.second << c.second;
}

// An open editor keeps its text, caret and focus whatever changes the model
// meanwhile, and Enter then saves what was typed.
void TestCardRows::typingSurvivesChanges()
{
    QFETCH(Editor, editor);
    QFETCH(Change, change);

    CardFixture f(typingDocument());
    const QString typed = "call the bank";
    // Turns null when the item is destroyed, so a rebuilt editor is told apart from one that
    // survived.
    QPointer<QQuickItem> input = openAndType(f, editor, typed);
    QVERIFY(input);
    f.key(Qt::Key_Left);
    f.key(Qt::Key_Left);
    // The text has 13 characters, so two steps left put the caret at 11. At neither end, it
    // reveals an editor that resets its caret to the start or the end.
    const int caret = typed.size() - 2;
    QCOMPARE(input->property("cursorPosition").toInt(), caret);

    makeChange(f, change);
    // Proves that the change really happened. Without this the test would pass for an editor that
    // was never disturbed.
    switch (change) {
    case OtherTaskTicked: QVERIFY(f.task("t1").value("done").toBool()); break;
    case OwnFlagClicked: QCOMPARE(pendingIds(f.model()), (QStringList{"t2", "t1"})); break;
    case PageEdit: QCOMPARE(pendingIds(f.model()), (QStringList{"t3", "t1", "t2"})); break;
    case ReminderFires: QVERIFY(f.task("t2").value("remindedAt").toDouble() > 0); break;
    }

    QVERIFY2(input, "the editor was made anew");
    QVERIFY(input->hasActiveFocus());
    QCOMPARE(input->property("text").toString(), typed);
    QCOMPARE(input->property("cursorPosition").toInt(), caret);
    f.key(Qt::Key_Return);
    QCOMPARE(savedText(f, editor), typed);
    // The spaces in the typed text and the final Return must not have ticked the task.
    QVERIFY(!f.task("t2").value("done").toBool());
}

void TestCardRows::typingFollowsTaskThatLeaves_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<Leave>("leave");
    // The list the task is in afterwards, empty when it no longer exists. A finished task and a
    // leftover both stay in "work"; they only leave the open rows.
    QTest::addColumn<QString>("listKey");

    const QList<QPair<const char *, Editor>> editors{
        {"title", TitleEditor}, {"step", StepEditor}, {"new step", StepComposer}};
    for (const auto &e : editors) {
        QTest::addRow("%s, ticked by its check box", e.first) << e.second << OwnCheckBox << "work";
        QTest::addRow("%s, moved by the page", e.first) << e.second << PageMovesList << "home";
        QTest::addRow("%s, a leftover after midnight", e.first) << e.second << DayChanges << "work";
        QTest::addRow("%s, deleted by the page", e.first) << e.second << PageDeletes << "";
    }
}

// The task under the editor leaves the card's list: what was typed is saved
// into the task where it went, once; of a deleted task nothing comes back.
void TestCardRows::typingFollowsTaskThatLeaves()
{
    QFETCH(Editor, editor);
    QFETCH(Leave, leave);
    QFETCH(QString, listKey);

    CardFixture f(typingDocument());
    // With the leftover bar off, a task from the day before stays among today's rows, and the case
    // after midnight would not take it off the list.
    f.model().setCarryEnabled(true);
    f.settle();
    const QString typed = "call the bank";
    QVERIFY(openAndType(f, editor, typed));

    switch (leave) {
    case OwnCheckBox:
        f.click(partOf(taskRow(f, "t2"), "taskCheck"));
        break;
    case PageMovesList:
        pageSends(f, [](QJsonObject &doc) {
            QJsonArray tasks = workTasks(doc);
            // Takes the whole task out at index 1 and puts it unchanged into the other list. Its
            // steps need no move, because they are stored by task id and not by list.
            const QJsonValue t2 = tasks.takeAt(1);
            setWorkTasks(doc, tasks);
            QJsonObject lists = doc["lists"].toObject();
            lists["home"] = QJsonObject{{"key", "home"}, {"name", "Home"}, {"color", "#7C9BE8"},
                                        {"lastUsed", 0}, {"tasks", QJsonArray{t2}}};
            doc["lists"] = lists;
            doc["listOrder"] = QJsonArray{"work", "home"};
        });
        break;
    case DayChanges:
        // Half a minute into the next day, so "t2" now comes from the day before.
        f.clock().setMs(CardFixture::localMs(2026, 3, 12, 0, 0, 30));
        f.model().dayTick();
        f.settle();
        QVERIFY(!testdocs::rowOf(f.model().leftoverRows(), "t2").isEmpty());
        break;
    case PageDeletes:
        pageSends(f, [](QJsonObject &doc) {
            QJsonArray tasks = workTasks(doc);
            tasks.removeAt(1);
            setWorkTasks(doc, tasks);
            QJsonObject steps = doc["steps"].toObject();
            // Steps are stored apart from the task, so deleting it means removing both entries.
            steps.remove("t2");
            doc["steps"] = steps;
        });
        break;
    }
    QVERIFY(!pendingIds(f.model()).contains("t2"));
    QVERIFY(!taskRow(f, "t2"));
    // The editor was part of the row that left, and no other row may show one in its place.
    for (const char *name : {"taskTitleEditor", "stepEditor", "newStepInput"})
        QVERIFY2(!f.find(name), name);
    // Gives a second, late save time to arrive, so that the counts below would show it.
    f.settle();

    QCOMPARE(docrules::findTask(f.doc(), "t2").listKey, listKey);
    if (leave == PageDeletes) {
        QVERIFY(f.task("t2").isEmpty());
        // Saving the typed text after the deletion would create this entry again.
        QVERIFY(!f.doc().value("steps").toObject().contains("t2"));
        QCOMPARE(f.task("t1").value("text").toString(), QString("Email Bob"));
        return;
    }
    QCOMPARE(savedText(f, editor), typed);
    if (editor != TitleEditor)
        QCOMPARE(f.task("t2").value("text").toString(), QString("Pay rent"));
    // The composer adds one step to the two that were there; the other editors add none. A larger
    // number means the text was saved more than once.
    QCOMPARE(stepsOf(f, "t2").size(), editor == StepComposer ? 3 : 2);
}

// Enter adds the step and leaves the input open for the next one: the keys
// typed next are that step's text, never the row's shortcuts.
void TestCardRows::stepComposerStaysOpen()
{
    // The task starts with a priority so that a P taken as a shortcut would remove it and be
    // noticed at the end.
    CardFixture f(typingDocument({{"prio", true}, {"prioAt", double(defaultNow() - 1000)}}));
    QPointer<QQuickItem> input = openAndType(f, StepComposer, "buy stamps");
    QVERIFY(input);
    f.key(Qt::Key_Return);
    // The text holds a space and a "p", both of which are shortcuts on a selected row. The leading
    // space also shows that the input keeps text as typed and that trimming happens on saving.
    f.typeKeys(" post it");
    QCOMPARE(stepTexts(f, "t2"), (QStringList{"Draft", "Review", "buy stamps"}));
    QVERIFY(input && input->hasActiveFocus());
    QCOMPARE(input->property("text").toString(), QString(" post it"));
    // With the caret at the end Delete has nothing to remove, but as a row key it would delete the
    // task.
    f.key(Qt::Key_Delete);
    f.key(Qt::Key_Enter);
    QCOMPARE(stepTexts(f, "t2"), (QStringList{"Draft", "Review", "buy stamps", "post it"}));
    QVERIFY(input && input->hasActiveFocus());
    QCOMPARE(input->property("text").toString(), QString());
    QCOMPARE(f.task("t2").value("done").toBool(), false);
    QCOMPARE(f.task("t2").value("prio").toBool(), true);

    // An empty Enter closes it; the keys after it change nothing.
    f.key(Qt::Key_Return);
    QVERIFY(!f.find("newStepInput"));
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString());
    // Comparing whole documents catches a change to any task or step, not only to the one edited.
    const QJsonObject before = f.doc();
    f.typeKeys("p p");
    f.key(Qt::Key_Delete);
    QCOMPARE(f.doc(), before);
    QVERIFY(f.rootValue("isExpanded").toBool());
}

void TestCardRows::dataKeysAfterEditorCloses_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<int>("closeKey");

    QTest::newRow("title, Return") << TitleEditor << int(Qt::Key_Return);
    QTest::newRow("title, Escape") << TitleEditor << int(Qt::Key_Escape);
    QTest::newRow("step, Return") << StepEditor << int(Qt::Key_Return);
    QTest::newRow("step, Escape") << StepEditor << int(Qt::Key_Escape);
    // An empty input is required here, since Enter after real text would keep the composer open.
    QTest::newRow("new step, empty Return") << StepComposer << int(Qt::Key_Return);
    QTest::newRow("new step, Escape") << StepComposer << int(Qt::Key_Escape);
}

// An editor closed by a key leaves a row selected (the one it edited, or one
// picked before), but Space, P and Delete act only once the user picks a row
// again.
void TestCardRows::dataKeysAfterEditorCloses()
{
    QFETCH(Editor, editor);
    QFETCH(int, closeKey);

    CardFixture f(typingDocument());
    f.click(f.find("taskInput"));
    // Selects the first row from the keyboard, so a row is already picked before the editor of
    // "t2" is opened.
    f.key(Qt::Key_Down);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t1"));
    // The composer gets no text so that Return closes it. In the other editors "pay" contains the
    // letter P, which must end up in the text.
    QVERIFY(openAndType(f, editor, editor == StepComposer ? "" : "pay"));
    f.key(closeKey);
    for (const char *name : {"taskTitleEditor", "stepEditor", "newStepInput"})
        QVERIFY2(!f.find(name), name);
    // A row is still selected, so if the next keys do nothing it is not for lack of a target.
    QVERIFY(!f.rootValue("selectedTaskId").toString().isEmpty());

    // Taken after the editor has closed, because Return has by then saved "pay" and changed the
    // document.
    const QJsonObject before = f.doc();
    f.key(Qt::Key_Space);
    f.key(Qt::Key_P);
    f.key(Qt::Key_Delete);
    QCOMPARE(f.doc(), before);
    QVERIFY(taskRow(f, "t2"));

    // Picked again with a key (Down goes to, or stays on, the last row), they act.
    f.key(Qt::Key_Down);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString("t2"));
    // The same key that was ignored above now sets the flag, so it had been held back and not lost
    // for good.
    f.key(Qt::Key_P);
    QVERIFY(f.task("t2").value("prio").toBool());
}

// Supplies main(). The test class is declared in a source file and not in a header, so its
// generated moc code has to be included after it.
QTEST_MAIN(TestCardRows)
#include "tst_cardrows.moc"
