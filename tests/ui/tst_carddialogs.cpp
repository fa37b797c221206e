// The card's list dialog, reminder dialog and plan panel with its month
// picker, driven through the real window and model.

#include "common/cardfixture.h"
#include "common/testdocs.h"
#include "model/overlaycontroller.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

using testdocs::makeTask;

namespace {

// A local time in March 2026. The fixture's own clock stands at 10:00 on Wednesday the 11th, so
// march(12, 0, 0) is the midnight that starts its tomorrow.
qint64 march(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return CardFixture::localMs(2026, 3, day, hour, minute, second, ms);
}

// Two lists: "work" (the default, shown in the card) and "l1" (Home), with
// tasks in each.
QByteArray twoLists(const QJsonArray &workTasks = {}, const QJsonArray &homeTasks = {})
{
    // The lastUsed values 2 and 1 agree with useTick 2 below, and "work" is the default list, the
    // main list and the one in the card window. Tests of the default list's special treatment rely
    // on that.
    const QJsonObject lists{
        {"work", QJsonObject{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                             {"lastUsed", 2}, {"tasks", workTasks}}},
        {"l1", QJsonObject{{"key", "l1"}, {"name", "Home"}, {"color", "#7C9BE8"},
                           {"lastUsed", 1}, {"tasks", homeTasks}}}};
    const QJsonObject doc{{"lists", lists},        {"listOrder", QJsonArray{"work", "l1"}},
                          {"defaultList", "work"}, {"mainList", "work"},
                          {"useTick", 2},          {"win", QJsonObject{{"listKey", "work"}}}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// The task is always "t1" in "work", the id the reminder tests pass to openRemind; fields adds to
// it, for example a planOn or remindAt.
QByteArray oneTask(const QJsonObject &fields = {})
{
    return twoLists({makeTask("t1", "Write report", fields)});
}

// Sorted, so that a comparison before and after does not hang on the keys, which set the order in
// which a QJsonObject is walked.
QStringList listNames(const QJsonObject &doc)
{
    QStringList names;
    const QJsonObject lists = doc.value("lists").toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it)
        names << it.value().toObject().value("name").toString();
    names.sort();
    return names;
}

// A list made through the dialog gets its key from the model, so a test can find it only by its
// name. An empty result means no such list.
QString listKeyNamed(const QJsonObject &doc, const QString &name)
{
    const QJsonObject lists = doc.value("lists").toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it)
        if (it.value().toObject().value("name").toString() == name)
            return it.key();
    return {};
}

// A missing item gives a text of its own, so a failed comparison reads differently from an item
// that is there but empty, and nothing is dereferenced.
QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// The answer is -1 for a missing wheel, which no hour or minute can equal.
int wheelValue(CardFixture &f, const char *name)
{
    QQuickItem *wheel = f.find(name);
    return wheel ? wheel->property("value").toInt() : -1;
}

// The row of a time wheel that shows value.
QQuickItem *wheelRow(QQuickItem *item, int value)
{
    // Searches depth first through the visual children, since the rows sit somewhere below the
    // wheel item and share one object name; itemValue tells them apart.
    if (!item)
        return nullptr;
    if (item->objectName() == "wheelItem" && item->property("itemValue").toInt() == value)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = wheelRow(child, value))
            return found;
    return nullptr;
}

// Mouse wheel notches over an item (positive: away from the user).
void turnWheel(CardFixture &f, QQuickItem *item, int angle)
{
    // The event goes to the window, which hands it to whatever lies under the position, so the
    // item's centre is mapped to the scene first. An angle of 120 is one notch of a common mouse
    // wheel.
    const QPointF pos = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QWheelEvent event(pos, f.window()->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.window(), &event);
    f.settle(250);   // the wheel's short spin
}

// The first row with the text wins and an empty map stands for none, so tests use isEmpty() to ask
// whether a row exists. Task texts within one test are therefore kept distinct.
QVariantMap findRow(const QVariantList &rows, const QString &textValue)
{
    for (const QVariant &row : rows)
        if (row.toMap().value("text").toString() == textValue)
            return row.toMap();
    return {};
}

// A click on a dialog's mask, midway between the card's top and the panel
// (clear of the window's resize edges).
void clickMask(CardFixture &f, const char *mask, const char *panel)
{
    QQuickItem *m = f.find(mask);
    QQuickItem *p = f.find(panel);
    if (!m || !p) {
        // This and the check below leave the helper, not the test that called it. The failure is
        // recorded all the same, and the caller runs on to its next check.
        QTest::qFail("mask or panel missing", __FILE__, __LINE__);
        return;
    }
    // The panel's top edge in the mask's own coordinates is also the height of the free strip
    // above it. With a top of 60 the click lands at y = 30; the limit of 24 keeps it more than 12
    // below the mask's edge.
    const qreal top = p->mapToItem(m, QPointF(0, 0)).y();
    QVERIFY2(top > 24, "no room above the panel");
    f.click(m, Qt::LeftButton, QPointF(m->width() / 2, top / 2));
}

// Calls a card root function and lets its "next turn" work run.
QVariant act(CardFixture &f, const char *function, const QVariantList &args = {})
{
    // The result is taken before settling, so it is what the function returned at once, while the
    // caller's next checks see the state after the deferred work.
    const QVariant result = f.call(function, args);
    f.settle();
    return result;
}

// Active focus means the item really receives the keys, not just that it would within its own
// focus scope. A missing item counts as not focused.
bool hasFocus(CardFixture &f, const char *name)
{
    QQuickItem *item = f.find(name);
    return item && item->hasActiveFocus();
}

} // namespace

// Each test builds its own CardFixture from a document of its own, so no test depends on what
// another one left behind. A slot whose name ends in _data supplies the rows for the slot of the
// same name, which runs once per row.
class TestCardDialogs : public QObject
{
    Q_OBJECT
private slots:
    // List dialog
    void createList();
    void listErrors_data();
    void listErrors();
    void renameSelectsTheName();
    void recolorList();
    void deleteList();
    void enterWaitsForComposition();
    void nameStopsAtTwentyCharacters();
    void listDialogCloses();
    void staleNameErrorGoesOnceEdited_data();
    void staleNameErrorGoesOnceEdited();
    void keysWalkTheListDialog();

    // Reminder dialog
    void remindStartTime_data();
    void remindStartTime();
    void remindSetWithWheels();
    void remindQuick_data();
    void remindQuick();
    void remindErrors_data();
    void remindErrors();
    void remindClear();
    void keysSetAReminder();

    // Plan panel and month picker
    void planAdd();
    void planGroupsAndDelete();
    void planChipText_data();
    void planChipText();
    void planRefusedShowsError();
    void monthPicker();
    void monthPickerYearRollOver_data();
    void monthPickerYearRollOver();
    void keysReachPlanRowsAndDays();

    // Across them
    void escapeClosesTopmostOnly();
    void openingPlanClosesOthers();
    void controlsAreAccessible();
};

// ---- List dialog ----

void TestCardDialogs::createList()
{
    CardFixture f(twoLists());
    act(f, "openNewListDialog");
    QVERIFY(f.find("listDialog"));
    QVERIFY(hasFocus(f, "listNameInput"));
    QCOMPARE(f.findAll("paletteSwatch").size(), 6);

    // The list is looked up below as "Reading", so the spaces typed around the name must be gone
    // from the stored one.
    f.type("  Reading ");
    QQuickItem *third = f.findAll("paletteSwatch").at(2);
    // The colour is read from the swatch instead of being written here, so the test holds whatever
    // colour the palette has in third place.
    const QString thirdColor = third->property("color").value<QColor>().name(QColor::HexRgb);
    f.click(third);
    QCOMPARE(third->property("chosen").toBool(), true);
    f.click(f.find("dialogConfirm"));

    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    const QString key = listKeyNamed(f.doc(), "Reading");
    QVERIFY2(!key.isEmpty(), qPrintable(listNames(f.doc()).join(",")));
    // QColor gives its name in lower case while the documents here use capitals, so both sides are
    // lowered.
    QCOMPARE(f.list(key).value("color").toString().toLower(), thirdColor.toLower());
    // The list just made also becomes the one the card shows.
    QCOMPARE(f.model().activeListKey(), key);
    // Once the dialog is gone the card root must hold the keys again, or the card would no longer
    // answer them.
    QVERIFY(f.window()->activeFocusItem() == f.root());
}

void TestCardDialogs::listErrors_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");

    // Spaces alone count as an empty name; the same rule is tried for a rename further down.
    QTest::newRow("new, empty") << "en" << "new" << "" << "   " << "List name cannot be empty";
    QTest::newRow("new, duplicate") << "en" << "new" << "" << "Home"
                                    << "A list with this name already exists";
    QTest::newRow("new, duplicate, Chinese") << "zh" << "new" << "" << "Home" << "已有同名清单";
    QTest::newRow("rename to another list's name")
        << "en" << "rename" << "l1" << "Work" << "A list with this name already exists";
    QTest::newRow("rename to nothing") << "en" << "rename" << "l1" << " "
                                       << "List name cannot be empty";
    // The dialog opens even for the default list; the refusal comes on confirming. Nothing is
    // typed, as this mode has no name input.
    QTest::newRow("delete the default list") << "en" << "delete" << "work" << ""
                                             << "The default list cannot be deleted";
    QTest::newRow("delete the default list, Chinese") << "zh" << "delete" << "work" << ""
                                                      << "默认清单不可删除";
}

// The model's error shows inside the dialog, which stays open with the input.
void TestCardDialogs::listErrors()
{
    QFETCH(QString, language);
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, error);

    CardFixture f(twoLists({makeTask("t1", "Task")}), -1, language);
    // The whole lists object is kept, so the comparison below shows that a refusal changed neither
    // list nor any task in them.
    const QJsonObject before = f.doc().value("lists").toObject();
    if (mode == "new")
        act(f, "openNewListDialog");
    else
        act(f, "openListDialog", {key, mode});
    QVERIFY(f.find("listDialog"));
    if (!typed.isEmpty())
        f.type(typed);   // replaces the selected name
    f.click(f.find("dialogConfirm"));

    QCOMPARE(f.rootValue("dialogOpen").toBool(), true);
    QCOMPARE(text(f.find("dialogError")), error);
    QCOMPARE(f.doc().value("lists").toObject(), before);
    // The input keeps exactly what was typed, spaces included, so the user can correct it.
    if (!typed.isEmpty())
        QCOMPARE(text(f.find("listNameInput")), typed);

    // Closing clears the error for the next opening.
    f.click(f.find("dialogCancel"));
    QCOMPARE(f.rootValue("dialogError").toString(), QString());
    act(f, "openNewListDialog");
    // With no error the item itself is absent, not merely empty.
    QVERIFY(!f.find("dialogError"));
}

void TestCardDialogs::renameSelectsTheName()
{
    CardFixture f(twoLists());
    act(f, "openListDialog", {"l1", "rename"});
    QQuickItem *input = f.find("listNameInput");
    QVERIFY(input);
    QCOMPARE(text(input), QString("Home"));
    // The whole name is selected on opening, which is why the typing below replaces "Home" and
    // does not give "HomeFamily".
    QCOMPARE(input->property("selectedText").toString(), QString("Home"));
    QVERIFY(input->hasActiveFocus());
    // Renaming offers no colours, just as the recolour dialog tested next has no name input.
    QVERIFY(f.findAll("paletteSwatch").isEmpty());
    QCOMPARE(text(f.find("dialogConfirm")), QString("Save"));

    f.type("Family");
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    QCOMPARE(f.list("l1").value("name").toString(), QString("Family"));
}

void TestCardDialogs::recolorList()
{
    CardFixture f(twoLists());
    act(f, "openListDialog", {"l1", "recolor"});
    QVERIFY(!f.find("listNameInput"));
    const QList<QQuickItem *> swatches = f.findAll("paletteSwatch");
    QCOMPARE(swatches.size(), 6);
    // Home's colour is the chosen swatch when the dialog opens.
    int chosen = -1;
    // Looks for the marked swatch by its state; -1 remains if none is marked, and the check below
    // stops the test before the index is used.
    for (int i = 0; i < swatches.size(); ++i)
        if (swatches[i]->property("chosen").toBool())
            chosen = i;
    QVERIFY(chosen >= 0);
    QCOMPARE(swatches[chosen]->property("color").value<QColor>(), QColor("#7C9BE8"));

    QQuickItem *last = swatches.last();
    f.click(last);
    f.click(f.find("dialogConfirm"));
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    // Compared as colours, so the case of the stored hex digits does not matter.
    QCOMPARE(QColor(f.list("l1").value("color").toString()), last->property("color").value<QColor>());
}

void TestCardDialogs::deleteList()
{
    // Deleting a list keeps its tasks: they move into the default list, ahead of those already
    // there. "work" starts with t1 alone and ends with three tasks, t2 first.
    CardFixture f(twoLists({makeTask("t1", "Mine")}, {makeTask("t2", "Dishes"), makeTask("t3", "Mop")}));
    act(f, "openListDialog", {"l1", "delete"});
    QVERIFY(!f.find("listNameInput"));
    // The note names the list, so the user sees which one is about to go.
    QVERIFY(text(f.find("dialogNote")).contains("Home"));
    QCOMPARE(text(f.find("dialogConfirm")), QString("Delete"));
    f.click(f.find("dialogConfirm"));

    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    QVERIFY(!f.doc().value("lists").toObject().contains("l1"));
    const QJsonArray work = f.list("work").value("tasks").toArray();
    QCOMPARE(work.size(), 3);
    QCOMPARE(work.at(0).toObject().value("id").toString(), QString("t2"));
}

void TestCardDialogs::enterWaitsForComposition()
{
    CardFixture f(twoLists());
    act(f, "openNewListDialog");
    f.type("Read");
    // "ing" is now text the input method has not committed. Enter at this point belongs to the
    // composition and must not confirm the dialog.
    f.compose("ing");
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("dialogOpen").toBool(), true);
    QVERIFY(listKeyNamed(f.doc(), "Read").isEmpty());

    // An empty composition ends it without committing anything, so the name is "Read" and not
    // "Reading", and the same Enter now saves.
    f.compose("");
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    QVERIFY(!listKeyNamed(f.doc(), "Read").isEmpty());
}

void TestCardDialogs::nameStopsAtTwentyCharacters()
{
    CardFixture f(twoLists());
    act(f, "openNewListDialog");
    const QString twenty("abcdefghijklmnopqrst");
    // Twenty-one letters are typed and the last, "u", is dropped. The root's dialogName must be
    // cut as well, since the input and the root each hold the name.
    f.type(twenty + "u");
    QCOMPARE(text(f.find("listNameInput")), twenty);
    QCOMPARE(f.rootValue("dialogName").toString(), twenty);
    f.key(Qt::Key_Return);
    QVERIFY(!listKeyNamed(f.doc(), twenty).isEmpty());
}

void TestCardDialogs::listDialogCloses()
{
    CardFixture f(twoLists());
    // Compared at the very end, so it covers the mask, the close button and Escape together: none
    // of them may save a list or change a name.
    const QStringList before = listNames(f.doc());

    act(f, "openNewListDialog");
    f.type("Gone");
    clickMask(f, "listDialogMask", "listDialogPanel");
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);

    // A click inside the panel does not reach the mask.
    act(f, "openNewListDialog");
    // A point near the panel's corner, away from its controls. The panel has to take the click
    // itself, or it would fall through to the mask behind and close the dialog.
    f.click(f.find("listDialogPanel"), Qt::LeftButton, QPointF(4, 4));
    QCOMPARE(f.rootValue("dialogOpen").toBool(), true);
    f.click(f.find("dialogClose"));
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);

    // Escape from the focused name input closes it and the card keeps the keys.
    act(f, "openListDialog", {"l1", "rename"});
    QVERIFY(hasFocus(f, "listNameInput"));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    // Escape closes the dialog and hands the keys back to the card root.
    QVERIFY(f.window()->activeFocusItem() == f.root());
    QCOMPARE(listNames(f.doc()), before);
}

// ---- Reminder dialog ----

void TestCardDialogs::remindStartTime_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<bool>("hasExisting");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");

    // Without a reminder the dialog suggests half an hour from now, rounded up to five minutes:
    // 10:02:30 gives 10:32:30 and so 10:35, and 10:41 gives 11:11 and so 11:15.
    QTest::newRow("suggested, on a multiple of five") << march(11, 10, 0) << "" << false << 10 << 30;
    QTest::newRow("suggested, rounded up") << march(11, 10, 2, 30) << "" << false << 10 << 35;
    QTest::newRow("suggested, into the next hour") << march(11, 10, 41) << "" << false << 11 << 15;
    // A reminder is for today, so a suggestion that reaches midnight becomes 23:55. From 23:40 the
    // half hour itself passes midnight; from 23:28 it gives 23:58, and the rounding does.
    QTest::newRow("suggested past midnight") << march(11, 23, 40) << "" << false << 23 << 55;
    QTest::newRow("rounding would reach midnight") << march(11, 23, 28) << "" << false << 23 << 55;
    QTest::newRow("existing reminder") << march(11, 10, 0) << "14:35" << true << 14 << 35;
    // Each part that is not a valid number in its range falls back to 0 by itself: "25:7x" loses
    // both, while "9:60" keeps its hour.
    QTest::newRow("existing, parts out of range") << march(11, 10, 0) << "25:7x" << true << 0 << 0;
    QTest::newRow("existing, minute out of range") << march(11, 10, 0) << "9:60" << true << 9 << 0;
    // The flag decides, not the text: with no existing reminder "14:35" is ignored and the
    // suggestion is used.
    QTest::newRow("a text without a reminder") << march(11, 10, 0) << "14:35" << false << 10 << 30;
}

void TestCardDialogs::remindStartTime()
{
    QFETCH(qint64, now);
    QFETCH(QString, timeText);
    QFETCH(bool, hasExisting);
    QFETCH(int, hour);
    QFETCH(int, minute);

    CardFixture f(oneTask());
    // The clock has to be set before the dialog opens, because the start time is worked out on
    // opening.
    f.clock().setMs(now);
    act(f, "openRemind", {"t1", timeText, hasExisting});
    QVERIFY(f.find("remindDialog"));
    QCOMPARE(wheelValue(f, "hourWheel"), hour);
    QCOMPARE(wheelValue(f, "minuteWheel"), minute);
    // The button to clear a reminder exists only when there is one to clear.
    QCOMPARE(f.find("remindClear") != nullptr, hasExisting);
}

void TestCardDialogs::remindSetWithWheels()
{
    CardFixture f(oneTask());
    // Nine o'clock keeps the 10:02 set further down in the future; a time already past would be
    // refused.
    f.clock().setMs(march(11, 9, 0));
    act(f, "openRemind", {"t1", "10:59", true});
    QQuickItem *hours = f.find("hourWheel");
    QQuickItem *minutes = f.find("minuteWheel");

    // Tapping the row under the centre chooses it; the wheel turns back by a
    // notch; minutes wrap from 59 to 0 without touching the hour.
    f.click(wheelRow(hours, 11));
    QCOMPARE(wheelValue(f, "hourWheel"), 11);
    turnWheel(f, hours, 120);
    QCOMPARE(wheelValue(f, "hourWheel"), 10);
    // A negative angle moves the wheel on to higher values and a positive one back to lower ones.
    // From 59 one notch gives 0, and the two notches of -240 then give 2.
    turnWheel(f, minutes, -120);
    QCOMPARE(wheelValue(f, "minuteWheel"), 0);
    QCOMPARE(wheelValue(f, "hourWheel"), 10);
    turnWheel(f, minutes, -240);
    QCOMPARE(wheelValue(f, "minuteWheel"), 2);

    f.click(f.find("remindSet"));
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    // JSON holds numbers as doubles, which are exact for millisecond times of this size, so going
    // back to qint64 loses nothing. The stored time has no seconds: 10:02:00.
    QCOMPARE(qint64(f.task("t1").value("remindAt").toDouble()), march(11, 10, 2));
    QVERIFY(f.window()->activeFocusItem() == f.root());

    // Hours wrap too: up from 0 is 23.
    act(f, "openRemind", {"t1", "0:15", true});
    turnWheel(f, f.find("hourWheel"), 120);
    QCOMPARE(wheelValue(f, "hourWheel"), 23);
    f.click(wheelRow(f.find("hourWheel"), 0));
    QCOMPARE(wheelValue(f, "hourWheel"), 0);
}

void TestCardDialogs::remindQuick_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("hour");     // -1: refused, the wheels keep their time
    QTest::addColumn<int>("minute");

    // The button adds its minutes to now and drops the seconds, so 10:00:30 plus 10 gives 10:10.
    // There is no rounding to five as in the suggestion: 23:49 plus 10 gives 23:59.
    QTest::newRow("in 10 min") << march(11, 10, 0, 30) << "remindQuick10" << 10 << 10;
    QTest::newRow("in 30 min") << march(11, 10, 45) << "remindQuick30" << 11 << 15;
    QTest::newRow("in 1 hour") << march(11, 10, 0) << "remindQuick60" << 11 << 0;
    QTest::newRow("in 10 min, late") << march(11, 23, 49) << "remindQuick10" << 23 << 59;
    // Both of these leave today. Half an hour after 23:30 is exactly midnight, which already
    // counts as tomorrow and is refused.
    QTest::newRow("in 1 hour at 23:30") << march(11, 23, 30) << "remindQuick60" << -1 << -1;
    QTest::newRow("in 30 min at 23:30") << march(11, 23, 30) << "remindQuick30" << -1 << -1;
}

void TestCardDialogs::remindQuick()
{
    QFETCH(qint64, now);
    QFETCH(QString, button);
    QFETCH(int, hour);
    QFETCH(int, minute);

    CardFixture f(oneTask());
    f.clock().setMs(now);
    act(f, "openRemind", {"t1", "", false});
    // At 23:30 the dialog opens on 23:55, the latest suggestion. A refused button must leave the
    // wheels there, so their values are noted before the click.
    const int startHour = wheelValue(f, "hourWheel");
    const int startMinute = wheelValue(f, "minuteWheel");
    f.click(f.find(button));

    if (hour < 0) {
        QCOMPARE(text(f.find("remindError")),
                 QString("Not enough time left today - pick an earlier time"));
        QCOMPARE(wheelValue(f, "hourWheel"), startHour);
        QCOMPARE(wheelValue(f, "minuteWheel"), startMinute);
        return;
    }
    QVERIFY(!f.find("remindError"));
    QCOMPARE(wheelValue(f, "hourWheel"), hour);
    QCOMPARE(wheelValue(f, "minuteWheel"), minute);
    // The button only turns the wheels; the task gets its reminder when the dialog is confirmed.
    f.click(f.find("remindSet"));
    QCOMPARE(qint64(f.task("t1").value("remindAt").toDouble()), march(11, hour, minute));
}

void TestCardDialogs::remindErrors_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("error");   // empty: accepted

    const QString passed("That time has passed - choose a later time today");
    // The wheels have no seconds, so 10:00 chosen at 10:00:30 means 10:00:00 and lies half a
    // minute back.
    QTest::newRow("the current minute") << "en" << march(11, 10, 0, 30) << "t1" << 10 << 0 << passed;
    QTest::newRow("exactly now") << "en" << march(11, 10, 0) << "t1" << 10 << 0 << passed;
    // The chosen time must be more than one second ahead. At 9:59:59 the distance to 10:00 is
    // exactly 1000 ms and is refused; in the next row it is 1001 ms and is accepted.
    QTest::newRow("one second ahead") << "en" << march(11, 9, 59, 59) << "t1" << 10 << 0 << passed;
    QTest::newRow("just over a second ahead")
        << "en" << march(11, 9, 59, 58, 999) << "t1" << 10 << 0 << QString();
    QTest::newRow("earlier today") << "en" << march(11, 10, 0) << "t1" << 8 << 15 << passed;
    QTest::newRow("earlier today, Chinese")
        << "zh" << march(11, 10, 0) << "t1" << 8 << 15 << QString("时间已过，请选今天稍后的时间");
    QTest::newRow("hour out of range") << "en" << march(11, 10, 0) << "t1" << 24 << 0
                                       << "Invalid time";
    QTest::newRow("minute out of range, Chinese")
        << "zh" << march(11, 10, 0) << "t1" << 11 << 60 << QString("时间不正确");
    // 11:00 is valid and still ahead, so the dialog's own checks pass and the refusal comes from
    // the model, which sets no reminder on a done task.
    QTest::newRow("refused: a done task") << "en" << march(11, 10, 0) << "t2" << 11 << 0
                                          << "Could not set the reminder - try again";
    QTest::newRow("refused, Chinese") << "zh" << march(11, 10, 0) << "t2" << 11 << 0
                                      << QString("设置失败，请重试");
}

void TestCardDialogs::remindErrors()
{
    QFETCH(QString, language);
    QFETCH(qint64, now);
    QFETCH(QString, task);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, error);

    const QJsonArray tasks{makeTask("t1", "Open"),
                           makeTask("t2", "Done", {{"done", true}, {"completedAt", double(march(11, 9, 30))}})};
    // Both tasks are in every row; the data names the one whose dialog is opened.
    CardFixture f(twoLists(tasks), -1, language);
    f.clock().setMs(now);
    act(f, "openRemind", {task, "", false});
    // The user's choice on the wheels; out-of-range values stand for a wheel
    // that lost its value.
    f.find("hourWheel")->setProperty("value", hour);
    f.find("minuteWheel")->setProperty("value", minute);
    // Lets the changed values reach whatever is bound to them before the click reads them.
    f.settle();
    f.click(f.find("remindSet"));

    if (error.isEmpty()) {
        QCOMPARE(f.rootValue("remindOpen").toBool(), false);
        QCOMPARE(qint64(f.task(task).value("remindAt").toDouble()), march(11, hour, minute));
        return;
    }
    QCOMPARE(f.rootValue("remindOpen").toBool(), true);
    QCOMPARE(text(f.find("remindError")), error);
    // isNull is false for an absent key, so the task must still carry remindAt with an explicit
    // null. The check after clearing a reminder relies on the same.
    QVERIFY(f.task(task).value("remindAt").isNull());
}

void TestCardDialogs::remindClear()
{
    CardFixture f(oneTask({{"remindAt", double(march(11, 15, 0))}}));
    // The row the card draws has a remindText only while a reminder is set. Seeing it here first
    // gives its absence further down a meaning.
    QVERIFY(findRow(f.model().pendingRows(), "Write report").contains("remindText"));

    act(f, "openRemind", {"t1", "15:00", true});
    QCOMPARE(wheelValue(f, "hourWheel"), 15);
    f.click(f.find("remindClear"));
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    QVERIFY(f.task("t1").value("remindAt").isNull());
    QVERIFY(!findRow(f.model().pendingRows(), "Write report").contains("remindText"));

    // Cancel and the mask leave the task alone.
    act(f, "openRemind", {"t1", "", false});
    f.click(f.find("remindCancel"));
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    act(f, "openRemind", {"t1", "", false});
    clickMask(f, "remindMask", "remindPanel");
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    QVERIFY(f.task("t1").value("remindAt").isNull());
}

// ---- Plan panel ----

void TestCardDialogs::planAdd()
{
    CardFixture f(twoLists());
    act(f, "openPlan");
    QVERIFY(f.find("planPanel"));
    QVERIFY(hasFocus(f, "planInput"));
    // The panel starts on the day after the fixture's today, Thursday 12 March.
    QCOMPARE(text(f.find("planDateChip")), QString("Tomorrow Thu"));

    // Enter puts it on tomorrow.
    f.type("Call mom");
    f.key(Qt::Key_Return);
    // The model chose the id of the new task, so the row found by its text supplies it for the
    // look into the document.
    const QVariantMap tomorrow = findRow(f.model().planTomorrowRows(), "Call mom");
    QVERIFY(!tomorrow.isEmpty());
    // A plan day is stored as the local midnight that starts it.
    QCOMPARE(qint64(f.task(tomorrow.value("id").toString()).value("planOn").toDouble()),
             march(12, 0, 0));
    // After adding, the input is empty and still focused, so several plans can be typed one after
    // another.
    QCOMPARE(text(f.find("planInput")), QString());
    QVERIFY(hasFocus(f, "planInput"));
    // The three groups use the same object name for their titles, so the search has to start
    // inside the group that is meant.
    QCOMPARE(text(f.find("planGroupTitle", f.find("planTomorrow"))), QString("Tomorrow · 1"));

    // A later day from the month picker, then the button.
    f.click(f.find("planDateChip"));
    f.click(f.findWith("dayCell", "day", 20));
    // Choosing a day closes the picker at once, without a confirm button.
    QCOMPARE(f.rootValue("planPickOpen").toBool(), false);
    QCOMPARE(text(f.find("planDateChip")), QString("3/20 Fri"));
    f.type("Dentist");
    f.click(f.find("planAdd"));
    const QVariantMap later = findRow(f.model().planLaterRows(), "Dentist");
    QVERIFY(!later.isEmpty());
    QCOMPARE(qint64(f.task(later.value("id").toString()).value("planOn").toDouble()),
             march(20, 0, 0));
    QCOMPARE(text(f.find("planGroupTitle", f.find("planLater"))), QString("Later · 1"));
    QVERIFY(!f.find("planError"));

    // Spaces alone add nothing; an IME composition holds Enter back.
    const int tasks = f.list("work").value("tasks").toArray().size();
    // These spaces stay in the input, so the "x" typed next follows them. Neither Enter may add a
    // task: the first finds only blanks, the second an unfinished composition.
    f.type("   ");
    f.key(Qt::Key_Return);
    f.type("x");
    f.compose("yz");
    f.key(Qt::Key_Return);
    QCOMPARE(f.list("work").value("tasks").toArray().size(), tasks);
}

void TestCardDialogs::planGroupsAndDelete()
{
    // Seen from Wednesday the 11th, the 12th is tomorrow, Saturday the 14th falls in this week,
    // and the 25th and 1 April are later. The last is written as 31 March plus 86400000 ms, one
    // day.
    const QJsonArray work{makeTask("t1", "Tomorrow's", {{"planOn", double(march(12, 0, 0))}}),
                          makeTask("t2", "Weekend", {{"planOn", double(march(14, 0, 0))}})};
    const QJsonArray home{makeTask("t3", "April", {{"planOn", double(march(31, 0, 0) + 86400000)}}),
                          makeTask("t4", "Someday", {{"planOn", double(march(25, 0, 0))}})};
    CardFixture f(twoLists(work, home));
    act(f, "openPlan");

    QCOMPARE(text(f.find("planGroupTitle", f.find("planTomorrow"))), QString("Tomorrow · 1"));
    QCOMPARE(text(f.find("planGroupTitle", f.find("planWeek"))), QString("This week · 1"));
    // The panel gathers plans from both lists: the two later ones are in "l1", the other two in
    // "work".
    QCOMPARE(text(f.find("planGroupTitle", f.find("planLater"))), QString("Later · 2"));
    QVERIFY(!f.find("planEmpty"));
    QCOMPARE(f.findAll("planRow").size(), 4);

    QQuickItem *row = f.findWith("planRow", "taskId", "t2");
    QVERIFY(row);
    // The line under a plan gives its day and the name of its list, since rows from different
    // lists stand together.
    QCOMPARE(row->property("detail").toString(), QString("Mar 14 · Work"));
    // Each row has a delete button of the same name, so the search is limited to this row.
    f.click(f.find("planRowDelete", row));
    QVERIFY(f.task("t2").isEmpty());
    QCOMPARE(text(f.find("planGroupTitle", f.find("planWeek"))), QString("This week · 0"));
    // Unlike the title, which stays and counts 0, the note about an empty group appears only when
    // its last row has gone.
    QVERIFY(f.find("planEmpty", f.find("planWeek")));
    QCOMPARE(f.findAll("planRow").size(), 3);
    QCOMPARE(f.rootValue("planOpen").toBool(), true);
}

void TestCardDialogs::planChipText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("chosen");   // planDateMs before opening
    QTest::addColumn<QString>("chip");

    // Zero stands for no day chosen yet, and the chip then shows tomorrow.
    QTest::newRow("nothing chosen") << "en" << qint64(0) << "Tomorrow Thu";
    QTest::newRow("nothing chosen, Chinese") << "zh" << qint64(0) << "明天 周四";
    QTest::newRow("a later day") << "en" << march(22, 0, 0) << "3/22 Sun";
    QTest::newRow("a later day, Chinese") << "zh" << march(22, 0, 0) << "3月22日 周日";
    // The 11th is the fixture's today. Plans start tomorrow at the earliest, so today already
    // counts as past here.
    QTest::newRow("a day now past turns into tomorrow") << "en" << march(11, 0, 0) << "Tomorrow Thu";
}

void TestCardDialogs::planChipText()
{
    QFETCH(QString, language);
    QFETCH(qint64, chosen);
    QFETCH(QString, chip);

    CardFixture f(twoLists(), -1, language);
    // Set before opening, because it is on opening that a missing or past day is replaced by
    // tomorrow.
    f.root()->setProperty("planDateMs", double(chosen));
    act(f, "openPlan");
    QCOMPARE(text(f.find("planDateChip")), chip);
}

// A day the model refuses keeps the panel open with the error and the text.
void TestCardDialogs::planRefusedShowsError()
{
    CardFixture f(twoLists());
    act(f, "openPlan");
    // Set after opening, so the panel's own choice of day does not overwrite it. The value exceeds
    // 8.64e15 ms, the largest time a JavaScript Date can hold.
    f.root()->setProperty("planDateMs", 9.5e15);   // beyond any calendar day
    f.type("Far away");
    f.key(Qt::Key_Return);
    QCOMPARE(text(f.find("planError")), QString("Could not add - pick tomorrow or later"));
    QCOMPARE(text(f.find("planInput")), QString("Far away"));
    QCOMPARE(f.list("work").value("tasks").toArray().size(), 0);

    // A good day clears the error.
    f.root()->setProperty("planDateMs", double(march(13, 0, 0)));
    // The text is still in the input, so a second Enter is enough to try again. Friday the 13th
    // belongs to this week's group.
    f.key(Qt::Key_Return);
    QVERIFY(!f.find("planError"));
    QVERIFY(!findRow(f.model().planWeekRows(), "Far away").isEmpty());
}

void TestCardDialogs::monthPicker()
{
    CardFixture f(twoLists());   // Wednesday 2026-03-11
    act(f, "openPlan");
    f.click(f.find("planDateChip"));
    QVERIFY(f.find("monthPicker"));
    QCOMPARE(text(f.find("monthTitle")), QString("2026-3"));

    const QList<QQuickItem *> cells = f.findAll("dayCell");
    // Six rows of seven days, enough for any month wherever its first day falls.
    QCOMPARE(cells.size(), 42);
    // 1 March 2026 is a Sunday: six blank cells lead, Monday first.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(cells[i]->property("day").toInt(), 0);
    // With six blanks in front, day d sits at index d + 5: the 1st at 6 and the 31st at 36. The
    // remaining cells, from 37 on, are blank again and report day 0.
    QCOMPARE(cells[6]->property("day").toInt(), 1);
    QCOMPARE(cells[36]->property("day").toInt(), 31);
    QCOMPARE(cells[37]->property("day").toInt(), 0);
    for (QQuickItem *cell : cells) {
        const int day = cell->property("day").toInt();
        // The blanks, with day 0, fail this test as well and so must be disabled. The 12th is both
        // the first day that can be chosen and the one already chosen.
        QCOMPARE(cell->property("enabled").toBool(), day >= 12);
        QCOMPARE(cell->property("isToday").toBool(), day == 11);
        QCOMPARE(cell->property("chosen").toBool(), day == 12);
    }

    // Today cannot be chosen; the mask closes the picker, not the panel.
    f.click(f.findWith("dayCell", "day", 11));
    // The click on today neither closes the picker nor changes the plan day.
    QCOMPARE(f.rootValue("planPickOpen").toBool(), true);
    QCOMPARE(qint64(f.rootValue("planDateMs").toDouble()), march(12, 0, 0));
    clickMask(f, "monthPickerMask", "monthPicker");
    QCOMPARE(f.rootValue("planPickOpen").toBool(), false);
    QCOMPARE(f.rootValue("planOpen").toBool(), true);

    // The next month is all choosable; a day there becomes the plan day, and
    // the picker opens on its month with that day filled.
    f.click(f.find("planDateChip"));
    f.click(f.find("monthNext"));
    QCOMPARE(text(f.find("monthTitle")), QString("2026-4"));
    f.click(f.findWith("dayCell", "day", 1));
    QCOMPARE(qint64(f.rootValue("planDateMs").toDouble()), CardFixture::localMs(2026, 4, 1, 0, 0));
    f.click(f.find("planDateChip"));
    QCOMPARE(text(f.find("monthTitle")), QString("2026-4"));
    // The mark must follow the full date, for the picker now shows April and not the month of
    // today.
    QVERIFY(f.findWith("dayCell", "day", 1)->property("chosen").toBool());
}

void TestCardDialogs::monthPickerYearRollOver_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("december");
    QTest::addColumn<QString>("january");
    QTest::addColumn<QString>("november");

    // Months are written without a leading zero: "2027-1", not "2027-01".
    QTest::newRow("English") << "en" << "2026-12" << "2027-1" << "2026-11";
    QTest::newRow("Chinese") << "zh" << "2026年12月" << "2027年1月" << "2026年11月";
}

void TestCardDialogs::monthPickerYearRollOver()
{
    QFETCH(QString, language);
    QFETCH(QString, december);
    QFETCH(QString, january);
    QFETCH(QString, november);

    // With today on 30 December, tomorrow is the last day of both month and year, which leaves the
    // 31st as the one choosable cell in December.
    CardFixture f({}, CardFixture::localMs(2026, 12, 30, 10, 0), language);
    act(f, "openPlan");
    f.click(f.find("planDateChip"));
    QCOMPARE(text(f.find("monthTitle")), december);
    for (QQuickItem *cell : f.findAll("dayCell")) {
        const int day = cell->property("day").toInt();
        QCOMPARE(cell->property("enabled").toBool(), day == 31);
    }
    QVERIFY(f.findWith("dayCell", "day", 30)->property("isToday").toBool());

    f.click(f.find("monthNext"));
    QCOMPARE(text(f.find("monthTitle")), january);
    for (QQuickItem *cell : f.findAll("dayCell")) {
        const int day = cell->property("day").toInt();
        QCOMPARE(cell->property("enabled").toBool(), day > 0);
        // January has a 30th too. It must not be marked as today, so a match on the day number
        // alone is not enough.
        QCOMPARE(cell->property("isToday").toBool(), false);
    }
    f.click(f.find("monthPrev"));
    // Two steps back from January lead through December into November and have to undo the change
    // of year.
    f.click(f.find("monthPrev"));
    QCOMPARE(text(f.find("monthTitle")), november);
    // November has passed completely. The picker may still show such a month, but none of its days
    // can be chosen.
    for (QQuickItem *cell : f.findAll("dayCell"))
        QCOMPARE(cell->property("enabled").toBool(), false);

    f.click(f.find("monthNext"));
    f.click(f.find("monthNext"));
    f.click(f.findWith("dayCell", "day", 4));
    // Checks that the chosen day takes the year of the month shown, 2027, and not the year of
    // today.
    QCOMPARE(qint64(f.rootValue("planDateMs").toDouble()), CardFixture::localMs(2027, 1, 4, 0, 0));
}

// ---- Across them ----

void TestCardDialogs::staleNameErrorGoesOnceEdited_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("key");   // the edit: a letter typed (0) or a key
    QTest::newRow("new, a letter typed") << "new" << 0;
    // Erasing is tried beside typing, as both edit the name.
    QTest::newRow("new, a letter erased") << "new" << int(Qt::Key_Backspace);
    QTest::newRow("rename, a letter typed") << "rename" << 0;
}

// The error about a name stays while that name does and goes with the first edit.
void TestCardDialogs::staleNameErrorGoesOnceEdited()
{
    QFETCH(QString, mode);
    QFETCH(int, key);
    CardFixture f(twoLists());
    if (mode == "new")
        act(f, "openNewListDialog");
    else
        act(f, "openListDialog", {"l1", mode});
    // Each mode types a name the other list already has: "Home" for a new list, "Work" when
    // renaming "l1", which is Home itself.
    f.type(mode == "new" ? "Home" : "Work");
    f.key(Qt::Key_Return);
    QCOMPARE(text(f.find("dialogError")), QString("A list with this name already exists"));
    f.key(Qt::Key_Left);   // moving the cursor edits nothing
    QVERIFY(f.find("dialogError"));

    if (key == 0)
        f.type("s");
    else
        f.key(key);
    // The cursor stands one place from the end, so "Home" becomes "Homse" or "Hoe". The error must
    // vanish on the edit itself, without another attempt to save.
    QVERIFY(!f.find("dialogError"));
    QCOMPARE(f.rootValue("dialogError").toString(), QString());
    QCOMPARE(f.rootValue("dialogOpen").toBool(), true);
}

// The colour dialog with the keys only: the arrows reach a swatch, Enter
// chooses it, Tab reaches Save, Enter saves; focus never leaves the dialog.
void TestCardDialogs::keysWalkTheListDialog()
{
    CardFixture f(twoLists());
    act(f, "openListDialog", {"l1", "recolor"});
    QQuickItem *panel = f.find("listDialogPanel");
    QVERIFY(panel);
    // This mode has no name input to take the keys, so the panel itself holds them.
    QCOMPARE(f.focusItem(), panel);

    // Moves with the arrow key until the wanted swatch has focus; a null result means it was never
    // reached. This green differs from Home's own colour, so saving it is a visible change.
    QQuickItem *green = f.keyUntil(Qt::Key_Right, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("paletteSwatch")
            && item->property("color").value<QColor>() == QColor("#67BFA0");
    });
    QVERIFY(green);
    QVERIFY(CardFixture::showsFocus(green));
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("dialogColor").toString().toUpper(), QString("#67BFA0"));
    // Enter on a swatch chooses the colour and must not also save and close.
    QCOMPARE(f.rootValue("dialogOpen").toBool(), true);

    // The limit of 12 makes the test fail, instead of running forever, if Tab never reaches Save.
    // Focus is checked at each step, so a Tab that slips out to the card behind is noticed.
    for (int i = 0; i < 12; ++i) {
        f.key(Qt::Key_Tab);
        QVERIFY(f.focusItem() && panel->isAncestorOf(f.focusItem()));
        if (f.focusItem()->objectName() == QLatin1String("dialogConfirm"))
            break;
    }
    QQuickItem *save = f.focusItem();
    QCOMPARE(save->objectName(), QString("dialogConfirm"));
    QVERIFY(CardFixture::showsFocus(save));
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    QCOMPARE(f.doc().value("lists").toObject().value("l1").toObject().value("color").toString().toUpper(),
             QString("#67BFA0"));
    QCOMPARE(f.focusItem(), f.root());
}

// The reminder dialog with the keys only: Tab reaches the hour wheel, Down
// turns it, Enter sets the reminder.
void TestCardDialogs::keysSetAReminder()
{
    CardFixture f(oneTask());   // 10:00: the dialog suggests 10:30
    act(f, "openRemind", {"t1", "", false});
    // The panel takes the keys first, so no wheel turns before the user has moved to it.
    QCOMPARE(f.focusItem(), f.find("remindPanel"));
    QQuickItem *hours = f.keyUntil(Qt::Key_Tab, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("hourWheel");
    });
    QVERIFY(hours);
    QVERIFY(CardFixture::showsFocus(hours));
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    // Down moves on by one hour each time, from the suggested 10 to 12. The minutes stay at 30,
    // which gives the 12:30 checked below.
    QCOMPARE(wheelValue(f, "hourWheel"), 12);
    // Up and Down belong to a focused wheel and turn it; they do not move the focus away.
    QCOMPARE(f.focusItem(), hours);

    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    QCOMPARE(qint64(f.task("t1").value("remindAt").toDouble()), march(11, 12, 30));
}

// The plan panel with the keys only: Down walks from the input to the plan
// rows, Enter removes the row reached; the date chip opens the month picker,
// where the arrows reach a day and Enter chooses it.
void TestCardDialogs::keysReachPlanRowsAndDays()
{
    const QJsonArray work{makeTask("t1", "Tomorrow's", {{"planOn", double(march(12, 0, 0))}}),
                          makeTask("t2", "Weekend", {{"planOn", double(march(14, 0, 0))}})};
    CardFixture f(twoLists(work));
    act(f, "openPlan");
    QVERIFY(hasFocus(f, "planInput"));
    QQuickItem *first = f.keyUntil(Qt::Key_Down, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("planRow");
    });
    QVERIFY(first);
    QCOMPARE(first->property("taskId").toString(), QString("t1"));
    QVERIFY(CardFixture::showsFocus(first));
    // The two tasks stand in different groups, tomorrow and this week, so Down has to step over
    // the border between them.
    f.key(Qt::Key_Down);
    QCOMPARE(f.focusItem()->property("taskId").toString(), QString("t2"));
    f.key(Qt::Key_Return);
    QVERIFY(f.task("t2").isEmpty());
    QVERIFY(!f.task("t1").isEmpty());
    // The focused row no longer exists after the removal. The keys must go to an item that does,
    // or the keyboard user would be stranded.
    QVERIFY(hasFocus(f, "planInput"));   // the keys of the row removed

    QQuickItem *chip = f.keyUntil(Qt::Key_Up, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("planDateChip");
    });
    QVERIFY(chip);
    QVERIFY(CardFixture::showsFocus(chip));
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("planPickOpen").toBool(), true);
    QQuickItem *tomorrow = f.keyUntil(Qt::Key_Right, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("dayCell");
    });
    QVERIFY(tomorrow);   // the days before it cannot be chosen
    QCOMPARE(qint64(tomorrow->property("dayMs").toDouble()), march(12, 0, 0));
    f.key(Qt::Key_Down);   // a week on
    // The calendar has seven cells in a row, so one step down goes from the 12th to the 19th.
    QCOMPARE(qint64(f.focusItem()->property("dayMs").toDouble()), march(19, 0, 0));
    QVERIFY(CardFixture::showsFocus(f.focusItem()));
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("planPickOpen").toBool(), false);
    QCOMPARE(qint64(f.rootValue("planDateMs").toDouble()), march(19, 0, 0));
    // Choosing a day gives the keys back to the input, ready for the text of the plan.
    QVERIFY(hasFocus(f, "planInput"));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("planOpen").toBool(), false);
}

void TestCardDialogs::escapeClosesTopmostOnly()
{
    CardFixture f(oneTask());

    act(f, "openRemind", {"t1", "", false});
    // Opened after the reminder dialog, yet the dialog lies on top: the first Escape takes the
    // dialog and leaves the menu. What counts is the stacking, not the order of opening.
    act(f, "openMenu", {1, 10, 33, ""});
    QCOMPARE(f.rootValue("menuKind").toInt(), 1);
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    QCOMPARE(f.rootValue("menuKind").toInt(), 1);
    f.key(Qt::Key_Escape);
    // A menuKind of 0 means that no menu is open.
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);

    // The picker holds the keys over the plan panel: Escape closes it first and
    // gives them back to the plan input, then closes the panel.
    act(f, "openPlan");
    f.click(f.find("planDateChip"));
    QVERIFY(f.find("monthPicker")->hasActiveFocus());
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("planPickOpen").toBool(), false);
    QCOMPARE(f.rootValue("planOpen").toBool(), true);
    QVERIFY(hasFocus(f, "planInput"));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("planOpen").toBool(), false);
    QVERIFY(f.window()->activeFocusItem() == f.root());
    // The Escape that closed the panel must not reach the card as well and change its mode.
    QCOMPARE(f.rootValue("mode").toString(), QString("expanded"));
}

void TestCardDialogs::openingPlanClosesOthers()
{
    CardFixture f(oneTask());
    // The three surfaces are opened without closing any, so openPlan meets a list dialog, a
    // reminder dialog and a menu at once and has to clear them itself.
    act(f, "openNewListDialog");
    act(f, "openRemind", {"t1", "", false});
    act(f, "openMenu", {1, 10, 33, ""});
    act(f, "openPlan");
    f.settle();
    QCOMPARE(f.rootValue("dialogOpen").toBool(), false);
    QCOMPARE(f.rootValue("remindOpen").toBool(), false);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QCOMPARE(f.rootValue("planOpen").toBool(), true);
    QVERIFY(hasFocus(f, "planInput"));
    // Nothing was chosen before, so opening has set the plan day to tomorrow.
    QCOMPARE(f.root()->property("planDateMs").toDouble(), double(march(12, 0, 0)));
}

// Every control of the three surfaces carries a role and a name.
void TestCardDialogs::controlsAreAccessible()
{
    // The task has a plan day so that the panel shows a row with its delete button to examine.
    CardFixture f(oneTask({{"planOn", double(march(13, 0, 0))}}));
    act(f, "openNewListDialog");
    // The helper returns the names that fall short, so a failure lists the controls at fault
    // instead of just saying false.
    QCOMPARE(f.inaccessible({"listNameInput", "paletteSwatch", "dialogConfirm", "dialogCancel", "dialogClose",
           "listDialogMask"}), QStringList());
    act(f, "closeDialog");
    // Opened without an existing reminder, so there is no clear button and it is not among the
    // names.
    act(f, "openRemind", {"t1", "", false});
    QCOMPARE(f.inaccessible({"hourWheel", "minuteWheel", "wheelItem", "remindQuick10", "remindQuick30",
           "remindQuick60", "remindSet", "remindCancel", "remindClose", "remindMask"}), QStringList());
    act(f, "closeRemind");
    act(f, "openPlan");
    QCOMPARE(f.inaccessible({"planInput", "planDateChip", "planAdd", "planClose", "planRow",
                              "planRowDelete"}),
             QStringList());
    f.click(f.find("planDateChip"));
    QCOMPARE(f.inaccessible({"monthPrev", "monthNext", "monthTitle", "monthPickerMask"}),
             QStringList());
    // Tested apart from the list above with a real day, because the blank cells of the calendar
    // are also named dayCell.
    QQuickItem *day = f.findWith("dayCell", "day", 20);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(day);
    // The interface pointer is checked first, since the query gives null for an item without
    // accessibility.
    QVERIFY(iface && iface->role() == QAccessible::Button
            && !iface->text(QAccessible::Name).isEmpty());
}

// Makes the application object and runs the slots of the class. The moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCardDialogs)
#include "tst_carddialogs.moc"
