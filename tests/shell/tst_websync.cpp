// The document between the card, the main page and data.json, through the real
// controller, page host, web channel and web engine with a fixture page
// (tests/fixtures/bridgepage.html) that plays the page's side.

#include "common/expire.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/testfiles.h"
#include "common/webenginemain.h"
#include "app/settings.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "shell/pagepush.h"
#include "shell/webbridge.h"
#include "state/statestore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

QByteArray compact(const QJsonObject &doc)
{
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject task(const QString &id, const QString &text)
{
    return docrules::newTask(id, text, QDateTime::currentMSecsSinceEpoch(), 0);
}

// One list "work" with the given tasks.
QJsonObject documentWith(const QJsonArray &tasks, const QString &listName = QStringLiteral("Work"))
{
    return QJsonObject{
        {"lists", QJsonObject{{"work", QJsonObject{{"name", listName},
                                                   {"color", "#FF7156"},
                                                   {"tasks", tasks}}}}},
        {"listOrder", QJsonArray{"work"}},
        {"trayIcon", true},
    };
}

// Five tasks: three in "work", two in "home", and an empty list "later".
QJsonObject fiveTasks()
{
    const auto list = [](const QString &name, const QJsonArray &tasks) {
        return QJsonObject{{"name", name}, {"color", "#FF7156"}, {"tasks", tasks}};
    };
    return QJsonObject{
        {"lists", QJsonObject{{"work", list("Work", {task("t1", "Plan"), task("t2", "Write"),
                                                     task("t3", "Send")})},
                              {"home", list("Home", {task("t4", "Cook"), task("t5", "Read")})},
                              {"later", list("Later", {})}}},
        {"listOrder", QJsonArray{"work", "home", "later"}},
        {"defaultList", "work"},
        {"trayIcon", true},
    };
}

// The held document as the page would send it after a change.
QJsonObject changed(QJsonObject doc, const QString &change)
{
    QJsonObject lists = doc.value("lists").toObject();
    QJsonObject work = lists.value("work").toObject();
    QJsonObject home = lists.value("home").toObject();
    if (change == "delete home") {
        lists.remove("home");
        doc.insert("listOrder", QJsonArray{"work", "later"});
    } else if (change == "delete later") {
        lists.remove("later");
        doc.insert("listOrder", QJsonArray{"work", "home"});
    } else if (change == "delete five") {
        work.insert("tasks", QJsonArray());
        home.insert("tasks", QJsonArray());
    } else if (change == "delete three") {
        work.insert("tasks", QJsonArray());
    } else if (change == "replace four") {
        work.insert("tasks", QJsonArray{task("t6", "Plan"), task("t7", "Write"), task("t8", "Send")});
        home.insert("tasks", QJsonArray{task("t9", "Cook"), home.value("tasks").toArray().at(1)});
    } else if (change == "move three") {
        QJsonArray tasks = home.value("tasks").toArray();
        for (const QJsonValue &t : work.value("tasks").toArray())
            tasks.append(t);
        home.insert("tasks", tasks);
        work.insert("tasks", QJsonArray());
    } else if (change == "rename") {
        QJsonArray tasks = work.value("tasks").toArray();
        QJsonObject first = tasks.at(0).toObject();
        first.insert("text", "Plan the week");
        tasks.replace(0, first);
        work.insert("tasks", tasks);
    }
    lists.insert("work", work);
    if (lists.contains("home"))
        lists.insert("home", home);
    doc.insert("lists", lists);
    return doc;
}

QByteArray backupBytes()
{
    return readAll(dataDir() + "/data.json.bak");
}

QJsonArray workTasks(const QJsonObject &doc)
{
    return doc.value("lists").toObject().value("work").toObject().value("tasks").toArray();
}

QStringList pendingTexts(const AppBridge &bridge)
{
    QStringList texts;
    for (const QVariant &row : bridge.model()->pendingRows())
        texts << row.toMap().value("text").toString();
    return texts;
}

// The page hands the native side a document of its own making, as saveState.
void sendFromPage(PageFixture &page, const QString &text)
{
    page.eval("fixture.call('saveState', " + WebBridge::jsString(text) + "), true");
}

// Lets the page run whatever the native side asked of it so far (scripts run
// in the order they were asked for).
// The hidden page's push of a card edit goes now, not a second later.
bool pushCardEdit(PageFixture &page)
{
    PagePush *push = page.bridge().mainPush();
    return expire(push->findChild<QTimer *>(QStringLiteral("pagePushTimer")))
        && PageFixture::waitFor([push] { return !push->isPending(); });
}

void roundTrip(PageFixture &page)
{
    page.eval(QStringLiteral("true"));
}

// The held document with a change that normalising takes away again.
QJsonObject withPageOnlyChange(QJsonObject doc, const QString &change)
{
    QJsonObject win = doc.value("win").toObject();
    if (change == "highlight") {
        doc.insert("highlight", "t1");
    } else if (change == "undo") {
        doc.insert("undo", QJsonObject{{"id", "t1"}, {"at", 1}});
    } else if (change == "dialog") {
        doc.insert("dialog", "settings");
        doc.insert("capture", QJsonObject{{"text", "half"}});
    } else if (change == "mode") {
        win.insert("mode", "capsule");
    } else if (change == "dock") {
        win.insert("dock", "desktop");
        win.insert("opacity", 40);
        win.insert("capsule", false);
    } else if (change == "pinned") {
        win.insert("pinned", false);
    } else if (change == "native") {
        doc.insert("_native", QJsonObject{{"overlay", QJsonObject{{"x", 1}, {"y", 2}}}});
    } else if (change == "autoStart") {
        doc.insert("autoStart", true);
    }
    doc.insert("win", win);
    return doc;
}

} // namespace

class TestWebSync : public QObject
{
    Q_OBJECT

private slots:
    // On ready the page gets the held document, then the window settings.
    void readyPageGetsTheDocumentThenTheSettings()
    {
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "first")}))));
        const QJsonArray calls = page.eval("fixture.received.map(function(c){return c.fn;})").toArray();
        QCOMPARE(calls, (QJsonArray{"stateLoaded", "applyDockMode", "applyOpacity"}));
        QCOMPARE(page.received("stateLoaded").at(0).toString(), page.bridge().stateText());
        QCOMPARE(page.received("applyDockMode"), QJsonArray{"top"});
        QCOMPARE(page.received("applyOpacity"), QJsonArray{96});
        QCOMPARE(page.eval("state.lists.work.tasks[0].text").toString(), QString("first"));
    }

    // Quotes, backslashes, line breaks and Chinese survive both ways: into the
    // page as a script literal, back through the channel into the card's rows
    // and the file.
    void textArrivesIntactBothWays()
    {
        const QString toPage = QStringLiteral("He said \"hi\" \\ C:\\new\\table\nsecond line\r\n"
                                              "\ttabbed 中文任务 “引号” ") + QChar(0x2028) + " end";
        const QString toNative = QStringLiteral("回传 \\\" '单引号' \\\\n\n</script> 完成");
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", toPage)}, QStringLiteral("工作 \"列表\"")))));

        QCOMPARE(page.received("stateLoaded").size(), 1);
        QCOMPARE(page.received("stateLoaded").at(0).toString(), page.bridge().stateText());
        QCOMPARE(page.eval("state.lists.work.tasks[0].text").toString(), toPage);
        QCOMPARE(page.eval("state.lists.work.name").toString(), QString("工作 \"列表\""));

        QVERIFY(page.eval("fixture.edit(function(s){s.lists.work.tasks[0].text=" + WebBridge::jsString(toNative)
                          + ";})").toBool());
        QVERIFY(PageFixture::waitFor([&] { return pendingTexts(page.bridge()).contains(toNative); }));
        QCOMPARE(workTasks(page.storedDocument()).at(0).toObject().value("text").toString(), toNative);
    }

    // A card edit goes to the page (once) and to the file; the page keeps it
    // and sends nothing back.
    void cardEditReachesThePageAndTheFile()
    {
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "older")}))));
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("from the card")));

        QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));
        const QString applied = page.received("applyState").at(0).toString();
        QCOMPARE(applied, page.bridge().stateText());
        QCOMPARE(workTasks(parse(applied)).at(0).toObject().value("text").toString(),
                 QString("from the card"));
        QCOMPARE(page.eval("state.lists.work.tasks[0].text").toString(), QString("from the card"));
        QCOMPARE(page.eval("state.lists.work.tasks.length").toInt(), 2);
        QCOMPARE(workTasks(page.storedDocument()).at(0).toObject().value("text").toString(),
                 QString("from the card"));

        roundTrip(page);
        QCOMPARE(page.sent(), QJsonArray());
        QCOMPARE(page.bridge().stateCounters().reports, 0);
        QCOMPARE(page.bridge().stateCounters().broadcasts, 1);
    }

    // A page edit reaches the card's rows and the file, and is not sent back
    // to the page that made it.
    void pageEditReachesTheCardAndTheFile()
    {
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "older")}))));
        const QString added = QString::fromUtf8(compact(task("t2", "from the page")));
        QVERIFY(page.eval("fixture.edit(function(s){s.lists.work.tasks.unshift(" + added + ");})").toBool());

        QVERIFY(PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == 1; }));
        QCOMPARE(pendingTexts(page.bridge()), (QStringList{"from the page", "older"}));
        const QJsonArray stored = workTasks(page.storedDocument());
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).toObject().value("id").toString(), QString("t2"));

        roundTrip(page);
        QCOMPARE(page.received("applyState"), QJsonArray());
        QCOMPARE(page.bridge().stateCounters().broadcasts, 0);
        QCOMPARE(page.bridge().stateCounters().identicalSkipped, 0);

        // The card goes on from the page's document: the next card edit keeps it.
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("then the card")));
        QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));
        QCOMPARE(page.eval("state.lists.work.tasks.map(function(t){return t.text;})").toArray(),
                 (QJsonArray{"then the card", "from the page", "older"}));
    }

    // A page document that needs mending (a task id twice) is mended where it
    // comes in: the card, the file and the page itself then go by one set of ids.
    void pageDocumentIsRepairedWhereItComesIn()
    {
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "older")}))));
        const QString twin = QString::fromUtf8(compact(task("t1", "same id from the page")));
        QVERIFY(page.eval("fixture.edit(function(s){s.lists.work.tasks.unshift(" + twin + ");})").toBool());
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == 1; }));

        // The first found keeps its id; the other takes the next free one.
        const QJsonArray expected{"t1", "t2"};
        const auto ids = [](const QJsonArray &tasks) {
            QJsonArray out;
            for (const QJsonValue &t : tasks)
                out.append(t.toObject().value("id"));
            return out;
        };
        QCOMPARE(ids(workTasks(page.storedDocument())), expected);
        QCOMPARE(ids(workTasks(parse(page.bridge().stateText()))), expected);
        QStringList rowIds;
        for (const QVariant &row : page.bridge().model()->pendingRows())
            rowIds << row.toMap().value("id").toString();
        QCOMPARE(rowIds, (QStringList{"t1", "t2"}));

        QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));
        QCOMPARE(page.received("applyState").at(0).toString(), page.bridge().stateText());
        QCOMPARE(page.eval("state.lists.work.tasks.map(function(t){return t.id;})").toArray(), expected);
        roundTrip(page);
        QCOMPARE(page.bridge().stateCounters().reports, 1);   // the page sent nothing back
    }

    // Documents that equal the held one once normalised are counted and
    // dropped: nothing is written, nothing reloaded, nothing sent.
    void identicalDocumentsAreSkippedAndCounted_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the same document") << "none";
        QTest::newRow("only highlight differs") << "highlight";
        QTest::newRow("only undo differs") << "undo";
        QTest::newRow("open dialog and capture box") << "dialog";
        QTest::newRow("capsule form while the card is expanded") << "mode";
        QTest::newRow("other dock and opacity") << "dock";
        QTest::newRow("legacy pinned flag") << "pinned";
        QTest::newRow("stale _native") << "native";
        QTest::newRow("auto-start the registry does not have") << "autoStart";
    }

    void identicalDocumentsAreSkippedAndCounted()
    {
        QFETCH(QString, change);
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "one")}))));
        // The held document in its normalised form, as the card's road leaves it.
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("two")));
        QVERIFY(pushCardEdit(page));
        const QByteArray before = page.storedBytes();
        const int writes = page.bridge().store()->writeCount();

        const QJsonObject doc = withPageOnlyChange(parse(page.bridge().stateText()), change);
        const QString stateBefore = page.bridge().stateText();
        sendFromPage(page, QString::fromUtf8(compact(doc)));

        QVERIFY(PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == 1; }));
        QCOMPARE(page.bridge().stateCounters().identicalSkipped, 1);
        QCOMPARE(page.bridge().stateText(), stateBefore);
        QCOMPARE(page.storedBytes(), before);
        QCOMPARE(page.bridge().store()->writeCount(), writes);
        roundTrip(page);
        QCOMPARE(page.received("applyState").size(), 1);   // the card's edit only
    }

    // The page's copy of what the controller owns never wins: window fields,
    // "_native", auto-start and interface-only keys; the rest is taken.
    void windowKeysAndNativeStayTheControllers()
    {
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "one")}))));
        page.storedBytes();
        const QJsonObject overlayBefore =
            page.storedDocument().value("_native").toObject().value("overlay").toObject();
        QVERIFY(overlayBefore.contains("x"));

        QJsonObject doc = parse(page.bridge().stateText());
        QJsonObject lists = doc.value("lists").toObject();
        QJsonObject work = lists.value("work").toObject();
        work.insert("name", "Renamed on the page");
        lists.insert("work", work);
        doc.insert("lists", lists);
        doc.insert("win", QJsonObject{{"mode", "capsule"}, {"dock", "desktop"}, {"capsule", false},
                                      {"opacity", 40}, {"pinned", true}, {"fontSize", "lg"}});
        doc.insert("_native", QJsonObject{{"overlay", QJsonObject{{"x", 3}, {"y", 4},
                                                                  {"dockMode", "desktop"}}}});
        doc.insert("autoStart", true);
        for (const char *key : {"dialog", "undo", "highlight", "capture", "auth", "reportFlash",
                                "pendingDelReport"})
            doc.insert(key, "page only");
        sendFromPage(page, QString::fromUtf8(compact(doc)));
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == 1; }));

        const QJsonObject stored = page.storedDocument();
        QCOMPARE(stored.value("lists").toObject().value("work").toObject().value("name").toString(),
                 QString("Renamed on the page"));
        const QJsonObject win = stored.value("win").toObject();
        QCOMPARE(win, (QJsonObject{{"mode", "expanded"}, {"dock", "top"}, {"capsule", true},
                                   {"opacity", 96}, {"fontSize", "lg"}}));
        QCOMPARE(stored.value("autoStart"), QJsonValue(false));
        for (const char *key : {"dialog", "undo", "highlight", "capture", "auth", "reportFlash",
                                "pendingDelReport"})
            QVERIFY2(!stored.contains(key), key);
        const QJsonObject overlay = stored.value("_native").toObject().value("overlay").toObject();
        QCOMPARE(overlay.value("dockMode").toString(), QString("top"));
        QCOMPARE(overlay.value("x"), overlayBefore.value("x"));
        QCOMPARE(overlay.value("y"), overlayBefore.value("y"));
        QVERIFY(!parse(page.bridge().stateText()).contains("_native"));
        QCOMPARE(page.bridge().dockMode(), QString("top"));
        QCOMPARE(page.bridge().overlayMode(), QString("expanded"));
        QCOMPARE(page.bridge().model()->fontSize(), QString("lg"));   // the card took the rest
    }

    // What the page itself would not use (no object, no lists, an empty or
    // odd lists value) would wipe the document: it is refused with a log
    // line and counted, the file and the card keep what they had, and the
    // page gets the held document back.
    void unusableDocumentsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "" << "not a JSON object";
        QTest::newRow("blank") << "   " << "not a JSON object";
        QTest::newRow("not JSON") << "not json" << "not a JSON object";
        QTest::newRow("cut short") << "{\"lists\":" << "not a JSON object";
        QTest::newRow("an array") << "[1,2]" << "not a JSON object";
        QTest::newRow("a string") << "\"text\"" << "not a JSON object";
        QTest::newRow("an empty object") << "{}" << "lists is not an object";
        QTest::newRow("no lists") << "{\"x\":1}" << "lists is not an object";
        QTest::newRow("lists empty") << "{\"lists\":{}}" << "lists is empty";
        QTest::newRow("lists an array") << "{\"lists\":[]}" << "lists is not an object";
        QTest::newRow("a list a number") << "{\"lists\":{\"a\":5}}" << "a list is not an object";
        QTest::newRow("one good list, one a number")
            << "{\"lists\":{\"a\":{\"tasks\":[]},\"b\":5}}" << "a list is not an object";
    }

    void unusableDocumentsAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        PageFixture page;
        QVERIFY(page.start(compact(fiveTasks())));
        const QByteArray before = page.storedBytes();
        const QString stateBefore = page.bridge().stateText();
        LogCapture log;
        sendFromPage(page, text);
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == 1; }));
        QVERIFY2(log.contains("state refused from page: \"main\" " + reason),
                 qPrintable(log.lines().join('\n')));
        QCOMPARE(page.bridge().stateCounters().identicalSkipped, 0);
        QCOMPARE(page.bridge().stateText(), stateBefore);
        QCOMPARE(page.storedBytes(), before);
        QVERIFY(!QFile::exists(dataDir() + "/data.json.bak"));
        QCOMPARE(page.bridge().model()->pendingCount(), 3);
        QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));
        QCOMPARE(page.received("applyState").at(0).toString(), stateBefore);
    }

    // Before a change that drops more than a few tasks or a whole list that
    // held tasks, from the page or the card, the file it replaces is kept as
    // data.json.bak; smaller changes keep none.
    void changesThatDropMuchKeepABackup_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("cardEditFirst");   // a card edit still waiting to be written
        QTest::addColumn<bool>("backup");
        QTest::newRow("the page deletes a list with tasks") << "delete home" << false << true;
        QTest::newRow("the page deletes all five tasks") << "delete five" << false << true;
        QTest::newRow("the card deletes a list with tasks") << "card deletes home" << false << true;
        QTest::newRow("the page deletes all tasks right after a card edit")
            << "delete five" << true << true;
        QTest::newRow("the page puts four tasks of other ids in place of four")
            << "replace four" << false << true;
        QTest::newRow("the page deletes three tasks") << "delete three" << false << false;
        QTest::newRow("the page moves three tasks to another list") << "move three" << false << false;
        QTest::newRow("the page deletes an empty list") << "delete later" << false << false;
        QTest::newRow("the page renames a task") << "rename" << false << false;
    }

    void changesThatDropMuchKeepABackup()
    {
        QFETCH(QString, change);
        QFETCH(bool, cardEditFirst);
        QFETCH(bool, backup);
        PageFixture page;
        QVERIFY(page.start(compact(fiveTasks())));
        const QByteArray before = page.storedBytes();
        if (cardEditFirst)
            QVERIFY(page.bridge().model()->addTask(QStringLiteral("Just typed")));
        const QJsonObject held = parse(page.bridge().stateText());

        if (change == "card deletes home") {
            QCOMPARE(page.bridge().model()->deleteList("home"), QString());
        } else {
            sendFromPage(page, QString::fromUtf8(compact(changed(held, change))));
            QVERIFY(PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == 1; }));
        }

        QVERIFY(page.storedBytes() != before);
        if (!backup) {
            QVERIFY(!QFile::exists(dataDir() + "/data.json.bak"));
        } else if (!cardEditFirst) {
            QCOMPARE(backupBytes(), before);
        } else {
            // The card's edit is written first: the backup holds the document
            // the page's replaced.
            QJsonObject kept = QJsonDocument::fromJson(backupBytes()).object();
            kept.remove("_native");
            QCOMPARE(kept, held);
        }
    }

    // Every twentieth report that is a document logs the counters, identical
    // or not; a malformed one at that count does not.
    void everyTwentiethReportLogsTheCounters()
    {
        PageFixture page;
        QVERIFY(page.start(compact(documentWith({task("t1", "one")}))));
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("two")));   // held in normal form
        QVERIFY(pushCardEdit(page));
        page.storedBytes();
        LogCapture log;
        const QString same = page.bridge().stateText();
        int sent = 0;
        const auto sendUntil = [&](int reports, const QString &last) {
            for (; sent < reports - 1; ++sent)
                sendFromPage(page, same);
            sendFromPage(page, last);
            ++sent;
            return PageFixture::waitFor([&] { return page.bridge().stateCounters().reports == reports; });
        };
        QVERIFY(sendUntil(19, same));
        QVERIFY(!log.contains("state counters (periodic)"));
        QVERIFY(sendUntil(20, same));
        const QString expected = QStringLiteral("state counters (periodic): reports 20 broadcasts 1 "
                                                "writes %1 identical-skipped 20")
                                     .arg(page.bridge().store()->writeCount());
        QVERIFY2(log.contains(expected), qPrintable(log.lines().filter("counters").join('\n')));
        QVERIFY(sendUntil(40, QStringLiteral("not json")));
        QCOMPARE(log.lines().filter("state counters (periodic)").size(), 1);
    }

    // Every 400 ms the page reports its window preferences and whether it holds
    // unsent input; the first report is logged with exactly six keys, each null
    // when the page has no value (the fixture page cannot say what it holds).
    void snapshotChannel_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QJsonObject>("expected");
        QJsonObject withWin = documentWith({task("t1", "one")});
        withWin.insert("trayIcon", false);
        withWin.insert("win", QJsonObject{{"mode", "narrow"}, {"dock", "normal"}, {"capsule", false}});
        QTest::newRow("preferences present")
            << compact(withWin)
            << QJsonObject{{"autoStart", false}, {"trayIcon", false}, {"mode", "narrow"},
                           {"dock", "normal"}, {"capsule", false}, {"unsent", QJsonValue::Null}};
        QJsonObject bare = documentWith({task("t1", "one")});
        bare.remove("trayIcon");
        QTest::newRow("no window keys")
            << compact(bare)
            << QJsonObject{{"autoStart", false}, {"trayIcon", QJsonValue::Null},
                           {"mode", QJsonValue::Null}, {"dock", QJsonValue::Null},
                           {"capsule", QJsonValue::Null}, {"unsent", QJsonValue::Null}};
    }

    void snapshotChannel()
    {
        QFETCH(QByteArray, document);
        QFETCH(QJsonObject, expected);
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(document));
        const QString prefix = QStringLiteral("page snapshot channel ready: \"main\" ");
        QVERIFY(PageFixture::waitFor([&] { return log.contains(prefix); }));
        const QString line = log.lines().at(log.indexOf(prefix));
        // The snapshot's text is logged quoted, its quotes escaped as in JSON.
        const QString quoted = line.mid(line.indexOf(prefix) + prefix.size());
        QCOMPARE(parse(QJsonDocument::fromJson(('[' + quoted + ']').toUtf8()).array().first().toString()), expected);
        QCOMPARE(page.bridge().stateCounters().reports, 0);   // no document report
    }
};

TODO_WEBENGINE_TEST_MAIN(TestWebSync)
#include "tst_websync.moc"
