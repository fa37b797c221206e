// The model's core: loading, the active list, highlight, the card settings it
// keeps in the document and the commands it hands to the controller.

#include "common/invariants.h"
#include "common/modelfixture.h"
#include "common/testdocs.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// Text that is not valid JSON gives an empty object here and no error, so a typo in a literal
// shows up as a document without lists.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Every task by its text (texts are unique in these documents).
QMap<QString, QJsonObject> tasksByText(const QJsonObject &doc)
{
    // Insert replaces, so a text used twice would leave only the task found last. QJsonObject
    // iterates its keys sorted, which makes the last one the task in the list with the highest
    // key.
    QMap<QString, QJsonObject> out;
    const QJsonObject lists = docrules::lists(doc);
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
        for (const QJsonValue &t : it.value().toObject().value("tasks").toArray())
            out.insert(t.toObject().value("text").toString(), t.toObject());
    return out;
}

// A task without a steps entry gives an empty list, because a missing key reads as an empty object
// or array. Comparing two tasks that both have no steps therefore passes.
QStringList stepTexts(const QJsonObject &doc, const QString &taskId)
{
    QStringList texts;
    for (const QJsonValue &s : doc.value("steps").toObject().value(taskId).toArray())
        texts << s.toObject().value("text").toString();
    return texts;
}

// Ten tasks t1..t10 in "work", one in "home".
QJsonObject tenTasks()
{
    QJsonArray work;
    for (int i = 1; i <= 10; ++i)
        work.append(testdocs::makeTask(QStringLiteral("t%1").arg(i), QStringLiteral("Task %1").arg(i)));
    // One task is enough for this list: the last row of dropsMuchCountsTasksGoneById removes it
    // whole, and a single lost task is far below the number that counts as much elsewhere.
    const QJsonArray home{testdocs::makeTask("h1", "Home task")};
    return QJsonObject{{"lists", QJsonObject{{"work", QJsonObject{{"name", "Work"}, {"tasks", work}}},
                                             {"home", QJsonObject{{"name", "Home"}, {"tasks", home}}}}}};
}

QJsonArray workTasks(const QJsonObject &doc)
{
    return docrules::lists(doc).value("work").toObject().value("tasks").toArray();
}

// The document comes in by value, so the caller's "before" stays as it was and can serve as the
// base of several rows.
QJsonObject withWorkTasks(QJsonObject doc, const QJsonArray &tasks)
{
    docrules::putTasks(doc, "work", tasks);
    return doc;
}

// Every task of the array changed (a mark set), in place.
QJsonArray allMarked(QJsonArray tasks)
{
    // QJsonArray::at returns a copy, so the changed task has to be put back with replace; changing
    // the copy alone would leave the array untouched.
    for (int i = 0; i < tasks.size(); ++i) {
        QJsonObject t = tasks.at(i).toObject();
        t.insert("deferredOn", 1.0);
        tasks.replace(i, t);
    }
    return tasks;
}
}

// A slot ending in _data supplies the rows for the slot of the same name, which runs once per row.
// No fixture is shared between slots, so they can run in any order or alone.
class TestModelCore : public QObject
{
    Q_OBJECT

private slots:
    void loadingTheSameDocumentRebuildsOnce()
    {
        ModelFixture f;
        // The spy is attached once the fixture is built, so signals from its own start are not
        // counted, only those of the two loads below.
        QSignalSpy changed(&f.model(), &OverlayController::dataChanged);
        const QJsonObject doc = parse(R"({"lists":{"a":{"name":"A","tasks":[]}}})");
        f.model().load(doc);
        QJsonObject withNative = doc;
        withNative.insert("_native", QJsonObject{{"overlay", QJsonObject{{"x", 1}}}});
        f.model().load(withNative);   // "_native" is not the model's business
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.model().activeListName(), QString("A"));
    }

    void activeListFallsBack_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("active");
        // Each row adds its own keys to these three lists. Together the rows fix the order of
        // preference: the card's own list, defaultList, mainList, listOrder, then the keys
        // themselves.
        const QByteArray lists = R"("lists":{"b":{"name":"B"},"c":{"name":"C"},"d":{"name":"D"}})";
        QTest::newRow("card's list") << "{" + lists + R"(,"win":{"listKey":"c"},"defaultList":"b"})"
                                     << "c";
        QTest::newRow("deleted card list: default")
            << "{" + lists + R"(,"win":{"listKey":"x"},"defaultList":"d","mainList":"c"})" << "d";
        QTest::newRow("default missing too: main list")
            << "{" + lists + R"(,"win":{"listKey":"x"},"defaultList":"y","mainList":"c"})" << "c";
        // "zz" names no list and is passed over, so "d" is taken. It also wins over "b", which
        // comes first by key but later in listOrder.
        QTest::newRow("then the first of listOrder")
            << "{" + lists + R"(,"defaultList":"y","listOrder":["zz","d","b"]})" << "d";
        // Keys of a QJsonObject are sorted, so "first" means the lowest key and not the one
        // written first in the text.
        QTest::newRow("then the first key") << "{" + lists + "}" << "b";
        QTest::newRow("no lists") << QByteArray(R"({"lists":{}})") << "";
    }

    void activeListFallsBack()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, active);
        const QJsonObject d = QJsonDocument::fromJson(doc).object();
        // The rule is checked on the bare document and again through a loaded model, so the two
        // cannot drift apart.
        QCOMPARE(docrules::activeListKey(d), active);
        ModelFixture f(doc);
        QCOMPARE(f.model().activeListKey(), active);
    }

    // The next number is one above the largest in use across every list or steps entry: t9 and t12
    // give t13, s3 and s8 give s9, l7 gives l8. Ids such as "tx", "sx" and "life" carry no number
    // and must not upset the count. An empty document starts at 1.
    void nextIds()
    {
        const QJsonObject d = parse(R"({"lists":{"a":{"tasks":[{"id":"t9"},{"id":"tx"}]},
            "b":{"tasks":[{"id":"t12"},{"id":"t3a"}]},"l7":{},"life":{}},
            "steps":{"t9":[{"id":"s3"}],"t12":[{"id":"s8"},{"id":"sx"}]}})");
        QCOMPARE(docrules::newTaskId(d), QString("t13"));
        QCOMPARE(docrules::newStepId(d), QString("s9"));
        QCOMPARE(docrules::newListKey(d), QString("l8"));
        QCOMPARE(docrules::newTaskId(QJsonObject()), QString("t1"));
    }

    // Tasks sharing an id get ids of their own as the document comes in: the
    // first found keeps it, the others take the next numbers no task and no
    // steps entry uses, and each keeps all its fields and the steps it showed.
    void repairGivesEachTaskAnIdOfItsOwn_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ids");
        // Texts and ids pair up by index, so "Call the bank (work)" is expected to end as t8 and
        // "Draft the budget" as t9.
        QTest::newRow("namesakes in two lists, a pair in one")
            << testdocs::fixtureDocument("duplicate-ids.json")
            << QStringList{"Call the bank (home)", "Call the bank (work)", "Draft the plan",
                           "Draft the budget", "Book a room"}
            << QStringList{"t4", "t8", "t7", "t9", "t2"};
        // Ids counted past the largest number would repeat: the free ones from 1 are taken.
        QTest::newRow("twins at the largest number an id counts with")
            << QByteArray(R"({"lists":{"a":{"tasks":[{"id":"t9007199254740991","text":"Top"},
                {"id":"t9007199254740991","text":"Twin"},{"id":"t9007199254740992","text":"Beyond"},
                {"id":"t1","text":"One"}]}}})")
            << QStringList{"Top", "Twin", "Beyond", "One"}
            << QStringList{"t9007199254740991", "t2", "t9007199254740992", "t1"};
    }

    void repairGivesEachTaskAnIdOfItsOwn()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ids);
        const QJsonObject cameIn = QJsonDocument::fromJson(doc).object();
        QJsonObject repaired = cameIn;
        // Repair works in place and returns whether it changed something. It gets a copy, as the
        // document that came in is needed below for comparison.
        QVERIFY(docrules::repair(repaired));
        // brokenInvariant returns a description that is empty when the document is sound, so the
        // same call serves as the test and as the message.
        QVERIFY2(brokenInvariant(repaired, cameIn).isEmpty(), qPrintable(brokenInvariant(repaired, cameIn)));

        // Both namesakes showed the steps kept under their id; each still does.
        QMap<QString, QJsonObject> before;
        for (const QJsonValue &list : docrules::lists(cameIn))
            for (const QJsonValue &t : list.toObject().value("tasks").toArray())
                before.insert(t.toObject().value("text").toString(), t.toObject());
        const QMap<QString, QJsonObject> after = tasksByText(repaired);
        for (int i = 0; i < texts.size(); ++i) {
            QJsonObject task = after.value(texts.at(i));
            QCOMPARE(task.value("id").toString(), ids.at(i));
            const QString oldId = before.value(texts.at(i)).value("id").toString();
            // Only the step texts are compared: steps copied to a renumbered task get step ids of
            // their own, so whole step objects would differ.
            QCOMPARE(stepTexts(repaired, ids.at(i)), stepTexts(cameIn, oldId));
            // With the old id put back, the whole task can be compared at once, and a field lost
            // or altered by the repair would show.
            task.insert("id", oldId);
            QCOMPARE(task, before.value(texts.at(i)));   // every other field as it was
        }

        // A repaired document needs no second repair, and is not touched by one.
        QJsonObject again = repaired;
        QVERIFY(!docrules::repair(again));
        QCOMPARE(again, repaired);
    }

    // The card's next id is one that no task of any list has, also past the
    // numbers of fifteen digits.
    void newTaskIdIsNoOtherListsId()
    {
        // The card shows "b", whose own largest id is t999999999999999. Counting in that list
        // alone would give t1000000000000000, which the task in "a" already has. The count has to
        // cover both lists and gives ...001, then ...002 once the first new task is in.
        ModelFixture f(R"({"lists":{"a":{"tasks":[{"id":"t1000000000000000","text":"Sixteen digits"}]},
            "b":{"tasks":[{"id":"t999999999999999","text":"Fifteen digits"}]}},"win":{"listKey":"b"}})");
        QVERIFY(f.model().addTask("First new"));
        QVERIFY(f.model().addTask("Second new"));
        const QMap<QString, QJsonObject> tasks = tasksByText(f.doc());
        QCOMPARE(tasks.value("First new").value("id").toString(), QString("t1000000000000001"));
        QCOMPARE(tasks.value("Second new").value("id").toString(), QString("t1000000000000002"));
        QVERIFY2(brokenInvariant(f.doc()).isEmpty(), qPrintable(brokenInvariant(f.doc())));
    }

    // A backup is worth it when more than a few tasks are gone by id from
    // wherever they were; tasks changed, moved or reordered are not gone.
    void dropsMuchCountsTasksGoneById_data()
    {
        QTest::addColumn<QJsonObject>("after");
        QTest::addColumn<bool>("much");
        const QJsonObject before = tenTasks();
        const QJsonArray marked = allMarked(workTasks(before));
        QTest::newRow("every task changed in place") << withWorkTasks(before, marked) << false;
        QJsonArray three = marked;
        // Going from the highest index down keeps the lower ones valid. The tasks removed are t9,
        // t6 and t2; three gone is still not much.
        for (int i : {8, 5, 1})
            three.removeAt(i);
        QTest::newRow("every task changed, three gone") << withWorkTasks(before, three) << false;
        QJsonArray four = three;
        // Seven tasks are left at this point, t1, t3, t4, t5, t7, t8 and t10, so index 3 removes
        // t5. That is the fourth one gone and tips the answer to true.
        four.removeAt(3);
        QTest::newRow("every task changed, four gone") << withWorkTasks(before, four) << true;
        QJsonArray reversed;
        for (const QJsonValue &t : marked)
            reversed.prepend(t);
        QTest::newRow("every task changed, order reversed")
            << withWorkTasks(before, reversed) << false;
        QJsonArray fresh = workTasks(before);
        // The list still holds ten tasks afterwards, n3 to n0 followed by t1 to t6. Comparing
        // lengths would see no loss; only the ids tell that t7 to t10 are gone.
        for (int i = 0; i < 4; ++i) {
            fresh.removeLast();
            fresh.prepend(testdocs::makeTask(QStringLiteral("n%1").arg(i), "New"));
        }
        QTest::newRow("four new in front, four gone at the end")
            << withWorkTasks(before, fresh) << true;
        QJsonArray renamed = workTasks(before);
        // Indexes 2 to 5 are t3 to t6, which become r2 to r5. Their texts stay the same, so this
        // row shows that a task is recognised by its id and by nothing else.
        for (int i = 2; i < 6; ++i) {
            QJsonObject t = renamed.at(i).toObject();
            t.insert("id", QStringLiteral("r%1").arg(i));
            renamed.replace(i, t);
        }
        QTest::newRow("four tasks under other ids") << withWorkTasks(before, renamed) << true;
        QJsonArray stay = workTasks(before);
        for (int i = 0; i < 4; ++i)
            stay.removeFirst();
        // t1 to t4 leave "work" here and are added to "home" below. Ids have to be looked up in
        // the whole document, since "work" alone has lost four.
        QJsonObject moved = withWorkTasks(before, allMarked(stay));
        QJsonArray home = docrules::lists(before).value("home").toObject().value("tasks").toArray();
        for (int i = 0; i < 4; ++i)
            home.append(workTasks(before).at(i));
        docrules::putTasks(moved, "home", home);
        QTest::newRow("four moved to another list") << moved << false;
        // docrules::lists gives a copy, so the shortened object must be inserted again. The result
        // is true with just one task lost, so a list that disappears counts by itself.
        QJsonObject lists = docrules::lists(before);
        lists.remove("home");
        QJsonObject listGone = before;
        listGone.insert("lists", lists);
        QTest::newRow("a list with one task gone") << listGone << true;
    }

    void dropsMuchCountsTasksGoneById()
    {
        QFETCH(QJsonObject, after);
        QFETCH(bool, much);
        QCOMPARE(docrules::dropsMuch(tenTasks(), after), much);
    }

    void highlightExpires()
    {
        ModelFixture f;
        QSignalSpy changed(&f.model(), &OverlayController::highlightChanged);
        f.model().flashTask(QString());
        // An empty id sets no highlight and sends no signal, so the two signals counted at the end
        // are the highlight being set and being cleared.
        QCOMPARE(changed.count(), 0);
        f.model().flashTask(QStringLiteral("t1"));
        QCOMPARE(f.model().highlightId(), QString("t1"));
        auto *timer = f.model().findChild<QTimer *>("highlightTimer");
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 2200);
        // Changing the interval of a running QTimer restarts it with the new one, so the test need
        // not wait the full 2200 ms checked just above.
        timer->setInterval(1);
        QTRY_COMPARE(f.model().highlightId(), QString());
        QCOMPARE(changed.count(), 2);
    }

    void cardSettingsInTheDocument()
    {
        ModelFixture f;
        QCOMPARE(f.model().fontSize(), QString("std"));
        f.model().setFontSize(QStringLiteral("huge"));
        // An unknown size is dropped before it reaches the document. The check is for the key
        // being absent, since fontSize() answers "std" without one.
        QVERIFY(!f.doc().value("win").toObject().contains("fontSize"));
        f.model().setFontSize(QStringLiteral("xl"));
        QCOMPARE(f.model().fontSize(), QString("xl"));
        QCOMPARE(f.model().taskFontPx(), 16);

        f.model().setDoneOpen(true);
        // The open state is kept per list under the list's key, here "work", the list the
        // fixture's card shows.
        QCOMPARE(f.doc().value("doneOpen").toObject().value("work").toBool(), true);
        QVERIFY(f.model().doneOpen());

        // Reading the file's bytes proves the setting was written out and not merely held in
        // memory.
        const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
        QCOMPARE(stored.value("win").toObject().value("fontSize").toString(), QString("xl"));
    }

    // The window and application commands are the host's: the model hands
    // each on as asked.
    void commandsGoToTheHost()
    {
        ModelFixture f;
        OverlayController &m = f.model();
        m.setDockMode(QStringLiteral("desktop"));
        m.setCapsuleEnabled(false);
        // 150 arrives at the host as 150: the model sets no bounds on the value it passes.
        m.setOpacity(150);
        m.beginDrag();
        m.collapse();
        m.collapseToNarrow();
        m.expand();
        m.closeOverlay();
        m.openMain();
        m.openSettings();
        m.openAuth();
        m.quitApp();
        // The whole list is compared, so a call that is missing, doubled or out of order fails as
        // well.
        QCOMPARE(f.commands().calls(),
                 (QStringList{"setDockMode desktop", "setCapsuleEnabled false",
                              "applyOverlayOpacity 150", "beginOverlayDrag", "collapseOverlay",
                              "collapseOverlayToNarrow", "expandOverlay", "closeOverlay",
                              "openMain", "openSettings", "openAuth", "quitApp"}));
    }
};

// The generated main creates the application object whose events QTRY_COMPARE processes; without
// them the highlight timer could not fire. The moc file must follow because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestModelCore)
#include "tst_modelcore.moc"
