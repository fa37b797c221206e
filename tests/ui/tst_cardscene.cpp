// The card scene through the real model and window: the quick-capture input,
// tabs, leftovers, the done block, forms, toasts, reminder alerts, the Escape
// order, the keyboard paths of the card in its forms, and how its layers and
// corners are drawn.

#include "common/cardfixture.h"
#include "common/expire.h"
#include "common/testdocs.h"
#include "model/overlaycontroller.h"
#include "app/settings.h"
#include "shell/appbridge.h"
#include "state/statestore.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QtTest>

namespace {

constexpr qint64 kMinute = 60000;
constexpr qint64 kDay = 24 * 60 * kMinute;

QString rowId(const QVariantList &rows, int i)
{
    return rows.at(i).toMap().value("id").toString();
}

QStringList rowTexts(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value("text").toString();
    return out;
}

// A "work" list with the given tasks and the leftovers bar on.
QByteArray documentWith(const QJsonArray &tasks)
{
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", tasks}};
    return QJsonDocument(QJsonObject{{"lists", QJsonObject{{"work", work}}},
                                     {"listOrder", QJsonArray{"work"}},
                                     {"activeList", "work"},
                                     {"carryEnabled", true}})
        .toJson(QJsonDocument::Compact);
}

// "work" with tasks of long texts and "l1" (Home) with other ones, so that
// switching lists changes what lies under the card's layers.
QByteArray twoListsOfText()
{
    QJsonArray work, home;
    for (int i = 1; i <= 8; ++i) {
        work.append(testdocs::makeTask(QStringLiteral("t%1").arg(i),
                                       QStringLiteral("WWWW MMMM %1 heavy words under everything").arg(i)));
        home.append(testdocs::makeTask(QStringLiteral("h%1").arg(i), QStringLiteral("ii %1").arg(i)));
    }
    const QJsonObject lists{
        {"work", QJsonObject{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                             {"lastUsed", 2}, {"tasks", work}}},
        {"l1", QJsonObject{{"key", "l1"}, {"name", "A much longer list name"}, {"color", "#7C9BE8"},
                           {"lastUsed", 1}, {"tasks", home}}}};
    return QJsonDocument(QJsonObject{{"lists", lists},
                                     {"listOrder", QJsonArray{"work", "l1"}},
                                     {"activeList", "work"}})
        .toJson(QJsonDocument::Compact);
}

// The pixels of an item as the window draws them, clear of its rounded corners.
QImage drawn(CardFixture &f, QQuickItem *item, int inset = 14)
{
    f.settle(100);
    const QRectF r(item->mapToScene(QPointF(0, 0)), item->size());
    return f.grab().copy(r.toAlignedRect().adjusted(inset, inset, -inset, -inset));
}

// Channels of two pixels differ by at most tolerance.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString pixelText(QRgb p)
{
    return QStringLiteral("argb(%1, %2, %3, %4)").arg(qAlpha(p)).arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// Tasks created yesterday and still open: the leftovers of today.
QJsonArray leftovers(int count)
{
    QJsonArray tasks;
    for (int i = 1; i <= count; ++i)
        tasks.append(testdocs::makeTask(QStringLiteral("t%1").arg(i), QStringLiteral("Old %1").arg(i),
                                        {{"createdAt", double(testdocs::defaultNow() - kDay)}}));
    return tasks;
}

} // namespace

class TestCardScene : public QObject
{
    Q_OBJECT
private slots:
    void submitFromInput_data();
    void submitFromInput();
    void enterWhileComposingKeepsText();
    void tabsSwitchAndOverflow();
    void tabsOutliveAnEdit();
    void leftoverActions_data();
    void leftoverActions();
    void doneBlockOpensAndCloses();
    void formChangeClosesEverything();
    void capsuleBadge_data();
    void capsuleBadge();
    void reminderAlerts();
    void undoToastAfterDeletingSelected();
    void escapeOrder();
    void keyboardPaths();
    void controlsAreAccessible();
    void smallFormsExpandFromTheKeys_data();
    void smallFormsExpandFromTheKeys();
    void layersHideWhatLiesBeneath_data();
    void layersHideWhatLiesBeneath();
    void sheenStaysInsideTheCorners_data();
    void sheenStaysInsideTheCorners();
    void dialogMaskFollowsTheCorners();
    void toastKeepsAQuotedNameTogether_data();
    void toastKeepsAQuotedNameTogether();
    void tipGoesWithItsControlOrItsPanel_data();
    void tipGoesWithItsControlOrItsPanel();
    void cardUsesThePagesTypeface();
    void saveFailureStaysUntilAWriteSucceeds_data();
    void saveFailureStaysUntilAWriteSucceeds();
};

void TestCardScene::submitFromInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withBadge");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("left");   // what stays in the input

    QTest::newRow("enter") << "Buy milk" << false << QStringList{"Buy milk"} << "";
    QTest::newRow("enter-badge") << "Buy milk" << true << QStringList{"Buy milk"} << "";
    QTest::newRow("trimmed") << "  Call Ann  " << false << QStringList{"Call Ann"} << "";
    QTest::newRow("blank ignored") << "   " << false << QStringList{} << "   ";
}

void TestCardScene::submitFromInput()
{
    QFETCH(QString, typed);
    QFETCH(bool, withBadge);
    QFETCH(QStringList, expected);
    QFETCH(QString, left);

    CardFixture f;
    QQuickItem *input = f.find("taskInput");
    QVERIFY(input);
    f.click(f.find("inputRow"));
    QVERIFY(input->hasActiveFocus());
    f.type(typed);
    if (withBadge)
        f.click(f.find("enterBadge"));
    else
        f.key(Qt::Key_Return);
    QCOMPARE(rowTexts(f.model().pendingRows()), expected);
    QCOMPARE(input->property("text").toString(), left);
    QVERIFY(input->hasActiveFocus());   // the input keeps focus in both cases
}

void TestCardScene::enterWhileComposingKeepsText()
{
    CardFixture f;
    QQuickItem *input = f.find("taskInput");
    f.click(input);
    f.type("abc");
    f.compose(QStringLiteral("zhong"));
    QVERIFY(input->property("inputMethodComposing").toBool());
    f.key(Qt::Key_Return);
    QCOMPARE(f.model().pendingRows().size(), 0);
    f.compose(QString());
    QCOMPARE(input->property("text").toString(), QStringLiteral("abc"));
    f.key(Qt::Key_Return);
    QCOMPARE(rowTexts(f.model().pendingRows()), QStringList{"abc"});
}

void TestCardScene::tabsSwitchAndOverflow()
{
    CardFixture f;
    QVERIFY(f.model().createList("Home", "#67BFA0").isEmpty());
    f.model().switchList("work");
    QTRY_COMPARE(f.findAll("tab").size(), 2);
    QQuickItem *pill = f.find("tabsPill");
    const qreal fitting = pill->width();
    QVERIFY(!f.find("allListsButton"));

    // A left click switches, a right click opens that list's tab menu.
    QQuickItem *home = f.findWith("tab", "key", "l1");
    QVERIFY(home);
    // The row places a new tab on its next layout: until then it lies over the first.
    QTRY_VERIFY(home->x() > 0);
    f.click(home);
    QCOMPARE(f.model().activeListKey(), QStringLiteral("l1"));
    f.click(f.findWith("tab", "key", "work"), Qt::RightButton);
    QCOMPARE(f.rootValue("menuKind").toInt(), 3);
    QCOMPARE(f.rootValue("menuListKey").toString(), QStringLiteral("work"));
    f.call("closeMenus");

    // Seven lists overflow: the pill narrows by 20, the all-lists button and
    // the right arrow appear, the left one only after scrolling.
    for (const char *name : {"Errands", "Reading", "Garden", "Holidays", "Sport long name"})
        QVERIFY(f.model().createList(name, "#7C9BE8").isEmpty());
    f.model().switchList("work");
    f.settle();
    QCOMPARE(f.findAll("tab").size(), 7);
    QCOMPARE(pill->width(), fitting - 20);
    QVERIFY(f.find("allListsButton"));
    QVERIFY(f.find("tabsRight"));
    QVERIFY(!f.find("tabsLeft"));
    f.click(f.find("tabsRight"));
    QVERIFY(f.find("tabsLeft"));
    QCOMPARE(f.find("tabsFlick")->property("contentX").toReal(), 60.0);
    f.click(f.find("allListsButton"));
    QCOMPARE(f.rootValue("menuKind").toInt(), 2);
}

// An edit changes a tab's count, not the tabs: each keeps its item, and a tab
// reached with the keys keeps the focus while tasks are added and ticked.
void TestCardScene::tabsOutliveAnEdit()
{
    CardFixture f;
    QVERIFY(f.model().createList("Home", "#67BFA0").isEmpty());
    f.model().switchList("work");
    QTRY_COMPARE(f.findAll("tab").size(), 2);
    QPointer<QQuickItem> home = f.findWith("tab", "key", "l1");
    QVERIFY(home);
    home->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(home->hasActiveFocus());

    QVERIFY(f.model().addTask("written elsewhere"));
    f.model().toggleTask(f.model().pendingRows().first().toMap().value("id").toString());
    f.settle();
    QVERIFY(home);
    QCOMPARE(f.findWith("tab", "key", "l1"), home.data());
    QVERIFY(home->hasActiveFocus());
    f.key(Qt::Key_Space);
    QCOMPARE(f.model().activeListKey(), QStringLiteral("l1"));
}

void TestCardScene::leftoverActions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("everyRow");        // a bar action for all rows
    QTest::addColumn<QString>("setField");     // the field set on the acted-on tasks
    QTest::addColumn<QString>("clearField");

    QTest::newRow("keep") << "leftoverKeep" << false << "carriedOn" << "deferredOn";
    QTest::newRow("set aside") << "leftoverShelve" << false << "deferredOn" << "carriedOn";
    QTest::newRow("keep all") << "keepAll" << true << "carriedOn" << "deferredOn";
    QTest::newRow("set all aside") << "shelveAll" << true << "deferredOn" << "carriedOn";
}

void TestCardScene::leftoverActions()
{
    QFETCH(QString, button);
    QFETCH(bool, everyRow);
    QFETCH(QString, setField);
    QFETCH(QString, clearField);

    CardFixture f(documentWith(leftovers(3)));
    QVERIFY(f.find("leftovers"));
    QCOMPARE(f.findAll("leftoverRow").size(), 3);
    QQuickItem *first = f.findWith("leftoverRow", "taskId", "t1");
    QVERIFY(first);
    QHash<QString, QPointer<QQuickItem>> items;
    for (const char *id : {"t1", "t2", "t3"})
        items.insert(QLatin1String(id), f.findWith("leftoverRow", "taskId", id));
    f.click(everyRow ? f.find(button) : f.find(button, first));
    f.settle();
    // A row that stays keeps its item.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (QQuickItem *now = f.findWith("leftoverRow", "taskId", it.key()))
            QCOMPARE(now, it.value().data());

    const QStringList acted = everyRow ? QStringList{"t1", "t2", "t3"} : QStringList{"t1"};
    for (const char *id : {"t1", "t2", "t3"}) {
        const QJsonObject task = f.task(id);
        const bool expectSet = acted.contains(QLatin1String(id));
        QCOMPARE(task.value(setField).toDouble() > 0, expectSet);
        QVERIFY(!(task.value(clearField).toDouble() > 0));
    }
}

void TestCardScene::doneBlockOpensAndCloses()
{
    CardFixture f;
    QVERIFY(f.find("nothingDone"));
    QCOMPARE(f.find("doneBlock")->height(), 22.0);

    f.model().addTask("One");
    f.model().addTask("Two");
    f.model().toggleTask(rowId(f.model().pendingRows(), 0));
    f.settle();
    QVERIFY(!f.find("nothingDone"));
    QCOMPARE(f.find("doneCount")->property("text").toString(), QStringLiteral("1"));

    const bool wasOpen = f.model().doneOpen();
    f.click(f.find("doneHeader"));
    QCOMPARE(f.model().doneOpen(), !wasOpen);
    QCOMPARE(f.doc().value("doneOpen").toObject().value("work").toBool(), !wasOpen);
    f.settle();
    if (!wasOpen) {
        QVERIFY(f.find("doneRow"));
        QVERIFY(f.find("doneBlock")->height() > 26);
    } else {
        QCOMPARE(f.find("doneBlock")->height(), 26.0);
    }
    f.click(f.find("doneHeader"));
    QCOMPARE(f.model().doneOpen(), wasOpen);
}

void TestCardScene::formChangeClosesEverything()
{
    CardFixture f;
    f.model().addTask("Draft");
    const QString id = rowId(f.model().pendingRows(), 0);
    f.call("selectTask", {id});
    QQuickItem *root = f.root();
    root->setProperty("glanceOpen", true);
    root->setProperty("addingStepTaskId", id);
    root->setProperty("dialogOpen", true);
    root->setProperty("remindOpen", true);
    root->setProperty("planOpen", true);
    root->setProperty("menuKind", 1);

    f.model().collapse();
    QVERIFY(f.waitForForm("capsule"));   // the collapse target is the capsule by default
    for (const char *name : {"glanceOpen", "dialogOpen", "remindOpen", "planOpen"})
        QVERIFY2(!f.rootValue(name).toBool(), name);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString());
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString());
    QVERIFY(f.find("capsule"));
    QVERIFY(!f.find("listPanel"));

    // The narrow bar shows what is left and restores the card.
    f.model().collapseToNarrow();
    QVERIFY(f.waitForForm("narrow"));
    QCOMPARE(f.find("narrowStatus")->property("text").toString(), QStringLiteral("1 left"));
    f.click(f.find("restoreButton"));
    QVERIFY(f.waitForForm("expanded"));
}

void TestCardScene::capsuleBadge_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<QString>("badge");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("7") << 7 << "7";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("120") << 120 << "99+";
}

void TestCardScene::capsuleBadge()
{
    QFETCH(int, open);
    QFETCH(QString, badge);

    QJsonArray tasks;
    for (int i = 1; i <= open; ++i)
        tasks.append(testdocs::makeTask(QStringLiteral("t%1").arg(i), QStringLiteral("Task %1").arg(i)));
    CardFixture f(documentWith(tasks));
    f.model().setCapsuleEnabled(true);
    f.click(f.find("collapseButton"));
    QVERIFY(f.waitForForm("capsule"));
    QQuickItem *count = f.find("capsuleCount");
    QCOMPARE(count ? count->property("text").toString() : QString(), badge);
    // The count fits its badge with room on both sides.
    if (count)
        QVERIFY(count->implicitWidth() + 4 <= f.find("capsuleBadge")->width());
}

void TestCardScene::reminderAlerts()
{
    CardFixture f;
    f.model().addTask("Call the plumber");
    const QString id = rowId(f.model().pendingRows(), 0);
    QVERIFY(f.model().setRemind(id, double(f.clock().nowMs() + 5 * kMinute)));

    // On the capsule: "!" and the pulse instead of a toast, for 8 seconds.
    f.model().setCapsuleEnabled(true);
    f.model().collapse();
    QVERIFY(f.waitForForm("capsule"));
    f.clock().advance(6 * kMinute);
    f.model().dayTick();
    f.settle();
    QVERIFY(f.rootValue("remindAlert").toBool());
    QCOMPARE(f.rootValue("remindAlertText").toString(), QStringLiteral("Call the plumber"));
    QVERIFY(f.find("capsuleAlert"));
    QVERIFY(f.find("remindPulse"));
    QCOMPARE(f.rootValue("toastText").toString(), QString());
    auto *timer = f.root()->findChild<QObject *>("remindAlertTimer");
    QVERIFY(timer);
    QCOMPARE(timer->property("interval").toInt(), 8000);
    QVERIFY(timer->property("running").toBool());

    // A click opens the card at the task.
    f.click(f.find("capsule"));
    QVERIFY(f.waitForForm("expanded"));
    QVERIFY(!f.rootValue("remindAlert").toBool());
    QCOMPARE(f.model().highlightId(), id);

    // On the expanded card a reminder is a toast.
    QVERIFY(f.model().setRemind(id, double(f.clock().nowMs() + 5 * kMinute)));
    f.clock().advance(6 * kMinute);
    f.model().dayTick();
    f.settle();
    QCOMPARE(f.rootValue("toastText").toString(), QStringLiteral("Reminder: Call the plumber"));
    QVERIFY(!f.rootValue("toastUndo").toBool());
}

void TestCardScene::undoToastAfterDeletingSelected()
{
    CardFixture f;
    f.model().addTask("Keep me");
    f.model().addTask("Delete me");
    const QString id = rowId(f.model().pendingRows(), 0);
    f.call("selectTask", {id});
    f.key(Qt::Key_Delete);
    QCOMPARE(rowTexts(f.model().pendingRows()), QStringList{"Keep me"});
    QVERIFY(f.rootValue("toastUndo").toBool());
    QQuickItem *undo = f.find("toastUndo");
    QVERIFY(undo);
    auto *timer = f.root()->findChild<QObject *>("toastTimer");
    QCOMPARE(timer->property("interval").toInt(), 5200);

    f.click(undo);
    QCOMPARE(rowTexts(f.model().pendingRows()), (QStringList{"Delete me", "Keep me"}));
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString());
    QCOMPARE(f.rootValue("toastText").toString(), QStringLiteral("Deletion undone"));
    QVERIFY(!f.rootValue("toastUndo").toBool());
}

void TestCardScene::escapeOrder()
{
    CardFixture f;
    f.root()->setProperty("glanceOpen", true);
    f.call("openMenu", {1, 10, 33, QString()});
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QVERIFY(f.rootValue("glanceOpen").toBool());
    f.key(Qt::Key_Escape);
    QVERIFY(!f.rootValue("glanceOpen").toBool());
    QCOMPARE(f.rootValue("mode").toString(), QStringLiteral("expanded"));
    f.key(Qt::Key_Escape);
    QVERIFY(f.waitForForm("narrow"));   // Escape collapses to the bar, whatever the target
}

void TestCardScene::keyboardPaths()
{
    CardFixture f;
    f.click(f.find("taskInput"));
    for (const char *text : {"First", "Second", "Third"}) {
        f.type(text);
        f.key(Qt::Key_Return);
    }
    const QVariantList rows = f.model().pendingRows();
    QCOMPARE(rowTexts(rows), (QStringList{"Third", "Second", "First"}));

    // Down leaves the input for the first row, then walks the rows.
    f.key(Qt::Key_Down);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), rowId(rows, 0));
    f.key(Qt::Key_Down);
    const QString second = rowId(rows, 1);
    QCOMPARE(f.rootValue("selectedTaskId").toString(), second);

    f.key(Qt::Key_P);
    QVERIFY(f.task(second).value("prio").toBool());
    f.key(Qt::Key_Insert);
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), second);
    f.call("focusRoot");
    f.key(Qt::Key_Space);
    QVERIFY(f.task(second).value("done").toBool());
    // The ticked row left the open rows: the selection goes with it.
    QCOMPARE(f.rootValue("selectedTaskId").toString(), QString());
    QCOMPARE(f.rootValue("addingStepTaskId").toString(), QString());

    f.key(Qt::Key_Down);
    const QString first = f.rootValue("selectedTaskId").toString();
    QVERIFY(!first.isEmpty());
    f.key(Qt::Key_Delete);
    QVERIFY(f.task(first).isEmpty());
    // Up from the first row goes back to the input.
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Up);
    QVERIFY(f.find("taskInput")->hasActiveFocus());
}

// Every control of the card's own parts carries a role and a name, in every form.
void TestCardScene::controlsAreAccessible()
{
    QJsonArray tasks = leftovers(2);
    tasks.append(testdocs::makeTask("t9", "Today", {{"done", true},
                                                  {"completedAt", double(testdocs::defaultNow())}}));
    CardFixture f(documentWith(tasks));
    f.model().setDoneOpen(true);
    f.model().setCarry("t2", "shelve");
    f.model().deleteTask("t1");   // a toast with its undo button
    f.settle();
    QCOMPARE(f.inaccessible({"glanceButton", "planButton", "moreButton", "collapseButton", "tab", "newListButton",
           "taskInput", "enterBadge", "leftovers", "leftoverBringBack", "doneHeader", "toastUndo",
           "headerListName"}), QStringList());
    f.model().undoDelete();
    f.settle();
    QCOMPARE(f.inaccessible({"keepAll", "shelveAll", "leftoverKeep", "leftoverShelve"}),
             QStringList());

    f.model().collapseToNarrow();
    QVERIFY(f.waitForForm("narrow"));
    QCOMPARE(f.inaccessible({"narrowBar", "restoreButton"}), QStringList());
    f.model().setCapsuleEnabled(true);
    f.model().expand();
    QVERIFY(f.waitForForm("expanded"));
    f.model().collapse();
    QVERIFY(f.waitForForm("capsule"));
    QCOMPARE(f.inaccessible({"capsule"}), QStringList());
}

void TestCardScene::smallFormsExpandFromTheKeys_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("alert");
    QTest::newRow("bar, Return") << "narrow" << int(Qt::Key_Return) << false;
    QTest::newRow("bar, Space") << "narrow" << int(Qt::Key_Space) << false;
    QTest::newRow("capsule, Enter") << "capsule" << int(Qt::Key_Enter) << false;
    QTest::newRow("capsule, Space") << "capsule" << int(Qt::Key_Space) << false;
    QTest::newRow("capsule alert, Return: at the task") << "capsule" << int(Qt::Key_Return) << true;
    QTest::newRow("bar alert, Space: at the task") << "narrow" << int(Qt::Key_Space) << true;
}

// The bar and the capsule hold the keys (and show it with a ring); Enter or
// Space expands them, on an alert at its task.
void TestCardScene::smallFormsExpandFromTheKeys()
{
    QFETCH(QString, form);
    QFETCH(int, key);
    QFETCH(bool, alert);

    CardFixture f(documentWith({testdocs::makeTask("t1", "Call the plumber")}));
    const QString id = QStringLiteral("t1");
    f.model().setCapsuleEnabled(form == "capsule");
    f.model().collapse();
    QVERIFY(f.waitForForm(qPrintable(form)));
    if (alert) {
        QVERIFY(f.model().setRemind(id, double(f.clock().nowMs() + 5 * kMinute)));
        f.clock().advance(6 * kMinute);
        f.model().dayTick();
        f.settle();
        QVERIFY(f.rootValue("remindAlert").toBool());
    }
    QCOMPARE(f.focusItem(), f.root());
    QQuickItem *shape = f.find(form == "capsule" ? "capsule" : "narrowBar");
    QVERIFY(shape);
    QVERIFY(f.find("focusRing", shape));

    QSignalSpy flashes(&f.model(), &OverlayController::highlightChanged);
    f.key(key);
    QVERIFY(f.waitForForm("expanded"));
    QCOMPARE(flashes.isEmpty(), !alert);
    if (alert)
        QCOMPARE(f.model().highlightId(), id);
}

void TestCardScene::layersHideWhatLiesBeneath_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("panel");
    QTest::newRow("more menu") << "more" << "moreMenu";
    QTest::newRow("list dialog (colour)") << "list dialog" << "listDialogPanel";
    QTest::newRow("reminder dialog") << "reminder dialog" << "remindPanel";
    QTest::newRow("the bar's reminder alert") << "alert" << "narrowAlert";
}

// A menu, a dialog and the bar's alert look the same whatever the card shows
// beneath them: nothing of it shows through, whatever the card's opacity.
void TestCardScene::layersHideWhatLiesBeneath()
{
    QFETCH(QString, layer);
    QFETCH(QString, panel);

    CardFixture f(twoListsOfText());
    if (layer == "more") {
        f.call("openMenu", {1, f.rootValue("cardW").toReal() - 252, 33, QString()});
    } else if (layer == "list dialog") {
        f.call("openListDialog", {QStringLiteral("work"), QStringLiteral("recolor")});
    } else if (layer == "reminder dialog") {
        f.call("openRemind", {QStringLiteral("t1"), QString(), false});
    } else {
        f.model().collapseToNarrow();
        QVERIFY(f.waitForForm("narrow"));
        QVERIFY(f.model().setRemind("t1", double(f.clock().nowMs() + 5 * kMinute)));
        f.clock().advance(6 * kMinute);
        f.model().dayTick();
    }
    f.settle();
    QQuickItem *item = f.find(panel);
    QVERIFY(item);
    const QImage over = drawn(f, item);

    f.model().switchList("l1");
    QCOMPARE(f.model().activeListKey(), QString("l1"));
    QVERIFY(f.find(panel));
    const QImage overOther = drawn(f, item);
    QVERIFY(!over.isNull());
    QVERIFY(over == overOther);
}

void TestCardScene::sheenStaysInsideTheCorners_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("bar") << "narrow";
    QTest::newRow("capsule") << "capsule";
}

// Just outside the rounded corners only the shadow is drawn, alike at the top
// (where the sheen starts) and at the bottom.
void TestCardScene::sheenStaysInsideTheCorners()
{
    QFETCH(QString, form);
    CardFixture f;
    f.model().setCapsuleEnabled(form == "capsule");
    f.model().collapse();
    QVERIFY(f.waitForForm(qPrintable(form)));
    f.settle(100);
    QQuickItem *card = f.find("card");
    const QRect r = QRectF(card->mapToScene(QPointF(0, 0)), card->size()).toAlignedRect();
    const QImage image = f.grab();
    // 4 pixels in on the diagonal: out of the card by 2, but where a sheen cut
    // shorter than the card would round its corner.
    const QRgb top = image.pixel(r.left() + 4, r.top() + 4);
    const QRgb bottom = image.pixel(r.left() + 4, r.bottom() - 4);
    QVERIFY2(near(top, bottom, 6), qPrintable(pixelText(top) + " above, " + pixelText(bottom) + " below"));
}

// The dialog's mask darkens the card, not the window's corners around it.
void TestCardScene::dialogMaskFollowsTheCorners()
{
    CardFixture f;
    f.settle(100);
    QQuickItem *card = f.find("card");
    const QPoint corner = card->mapToScene(QPointF(3, 3)).toPoint();
    const QRgb before = f.grab().pixel(corner);
    f.call("openNewListDialog");
    f.settle(100);
    QVERIFY(f.find("listDialogMask"));
    const QRgb masked = f.grab().pixel(corner);
    QVERIFY2(near(before, masked, 3), qPrintable(pixelText(before) + " then " + pixelText(masked)));
    // Inside the card the mask does darken.
    const QPoint inside = card->mapToScene(QPointF(card->width() / 2, 8)).toPoint();
    f.call("closeDialog");
    f.settle(100);
    const QRgb open = f.grab().pixel(inside);
    f.call("openNewListDialog");
    f.settle(100);
    QVERIFY(qGray(f.grab().pixel(inside)) < qGray(open) - 20);
}

void TestCardScene::toastKeepsAQuotedNameTogether_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("too long for a line") << "准备周五的分享写提纲做幻灯片"
                                         << QStringList{"已删除", "「准备周五的分享写提纲做幻…」"};
    QTest::newRow("fits a line") << "买牛奶" << QStringList{"已删除「买牛奶」"};
}

// A Chinese toast too long for one line starts the quoted task on a new line,
// so its end never stands alone.
void TestCardScene::toastKeepsAQuotedNameTogether()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    CardFixture f({}, -1, QStringLiteral("zh"));
    f.model().addTask(text);
    f.model().deleteTask(rowId(f.model().pendingRows(), 0));
    f.settle();
    QQuickItem *toast = f.find("toastText");
    QVERIFY(toast);
    QCOMPARE(toast->property("lineCount").toInt(), lines.size());
    QCOMPARE(toast->property("text").toString().split(u'\n'), lines);
}

void TestCardScene::tipGoesWithItsControlOrItsPanel_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("plan: its panel covers it") << "planButton";
    QTest::newRow("more: its menu opens") << "moreButton";
    QTest::newRow("glance: the header goes") << "glanceButton";
}

// A tip shown over a button goes when the button is pressed, and stays away
// while the pointer rests there.
void TestCardScene::tipGoesWithItsControlOrItsPanel()
{
    QFETCH(QString, button);
    CardFixture f;
    QQuickItem *control = f.find(button);
    QVERIFY(control);
    QObject *tip = control->findChild<QObject *>("buttonTip");
    QVERIFY(tip);
    tip->setProperty("delay", 0);   // the hover delay, not what is tested
    f.hover(control);
    QTRY_VERIFY(f.find("cardTip"));

    f.click(control);
    QVERIFY(!f.find("cardTip"));
    f.hover(control, QPointF(control->width() / 2 + 1, control->height() / 2));
    f.settle(100);
    QVERIFY(!f.find("cardTip"));
}

// The card draws its text in the page's typeface, where it is installed.
void TestCardScene::cardUsesThePagesTypeface()
{
    QFile css(QStringLiteral(":/web/css/base.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("--font:\\s*\"([^\"]+)\"")).match(QString::fromUtf8(css.readAll()));
    QVERIFY(m.hasMatch());
    const QString family = m.captured(1);
    if (!QFontDatabase::hasFamily(family))
        QSKIP("the page's typeface is not installed here");

    CardFixture f;
    for (const char *name : {"headerListName", "taskInput"}) {
        QQuickItem *item = f.find(name);
        QVERIFY(item);
        QCOMPARE(QFontInfo(item->property("font").value<QFont>()).family(), family);
    }
}

void TestCardScene::saveFailureStaysUntilAWriteSucceeds_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    QTest::newRow("English") << "en" << "changes are not being saved: %1";
    QTest::newRow("Chinese") << "zh" << "更改未能保存：%1";
}

// Writes that fail are told on the card until one succeeds, in a line above
// the input that neither takes the keys nor hides the list.
void TestCardScene::saveFailureStaysUntilAWriteSucceeds()
{
    QFETCH(QString, language);
    QFETCH(QString, said);
    CardFixture f(documentWith({}), -1, language);
    core::StateStore *store = f.bridge().store();
    store->flush();
    const QString data = dataDir() + "/data.json";
    QVERIFY(QFile::remove(data));
    QVERIFY(QDir().mkpath(data + "/in-the-way"));
    const auto timer = [store](const char *name) { return store->findChild<QTimer *>(name); };
    QVERIFY(!f.find("saveNotice"));

    QQuickItem *input = f.find("taskInput");
    f.click(f.find("inputRow"));
    f.type("Call Ann");
    f.key(Qt::Key_Return);
    QVERIFY(expire(timer("writeTimer")));
    QTRY_VERIFY(!store->isWriting());
    f.settle();
    QQuickItem *notice = f.find("saveNotice");
    QVERIFY(notice);
    QQuickItem *text = f.find("saveNoticeText", notice);
    const QString shown = said.arg(qt_error_string(EISDIR));
    QCOMPARE(text->property("text").toString(), shown);
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(f.inaccessible({"saveNotice"}).isEmpty());
    // Between the list and the input, over neither.
    QQuickItem *list = f.find("taskList");
    QQuickItem *inputRow = f.find("inputRow");
    const qreal top = notice->mapToScene({0, 0}).y();
    const qreal bottom = notice->mapToScene({0, notice->height()}).y();
    QVERIFY(list->mapToScene({0, list->height()}).y() <= top);
    QVERIFY(bottom <= inputRow->mapToScene({0, 0}).y());

    // Typing goes on, and a click on the line leaves the keys where they are.
    QVERIFY(input->hasActiveFocus());
    f.click(notice);
    QVERIFY(input->hasActiveFocus());
    f.type("Pay rent");
    f.key(Qt::Key_Return);
    QCOMPARE(rowTexts(f.model().pendingRows()), (QStringList{"Pay rent", "Call Ann"}));
    QVERIFY(expire(timer("writeTimer")));
    QTRY_VERIFY(!store->isWriting());
    QCOMPARE(text->property("text").toString(), shown);

    // The obstacle goes: the next retry saves both, and the line goes by itself.
    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(expire(timer("retryTimer")));
    QTRY_VERIFY(!store->isWriting());
    f.settle();
    QVERIFY(!f.find("saveNotice"));
    QFile file(data);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(stored.contains("\"Call Ann\"") && stored.contains("\"Pay rent\""));
}

QTEST_MAIN(TestCardScene)
#include "tst_cardscene.moc"
