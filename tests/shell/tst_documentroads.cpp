// Every road by which the document changes, through the real controller with
// its card, main window, tray icon and a page on the test desktop: each
// change reaches the card's model, data.json and the main page, except the
// page that made it: the form, dock mode and collapse target, the page's
// switches and an auto-start change made outside the program as much as the
// card's and the page's edits.

#include "app/settings.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "shell/appbridge.h"
#include "shell/shellswitches.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

QByteArray document()
{
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", QJsonArray{}}};
    const QJsonObject doc{{"lists", QJsonObject{{"work", work}}}, {"listOrder", QJsonArray{"work"}},
                          {"defaultList", "work"}, {"mainList", "work"}, {"useTick", 1},
                          {"welcomeDone", true}, {"trayIcon", true}, {"autoStart", false}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// A value by its path, "win/dock" for doc.win.dock, "tasks/0" for doc.tasks[0].
QJsonValue at(const QJsonObject &doc, const QString &path)
{
    QJsonValue value = doc;
    for (const QString &key : path.split('/'))
        value = value.isArray() ? value.toArray().at(key.toInt()) : value.toObject().value(key);
    return value;
}

QJsonObject parse(const QJsonValue &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

bool registerOutside(bool on)
{
    return platform::setAutostartRegistered(appRegistryName(), on, "/opt/todo/todo", "Todo");
}

} // namespace

class TestDocumentRoads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyChangeReachesTheModelTheFileAndThePage_data();
    void everyChangeReachesTheModelTheFileAndThePage();
};

void TestDocumentRoads::initTestCase()
{
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
}

void TestDocumentRoads::everyChangeReachesTheModelTheFileAndThePage_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("pageGetsIt");   // false: the page made the change
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("card edit") << "card" << true << "lists/work/tasks/0/text"
                               << QJsonValue("from the card");
    QTest::newRow("page edit") << "page" << false << "lists/work/tasks/0/text"
                               << QJsonValue("from the page");
    QTest::newRow("form") << "form" << true << "win/mode" << QJsonValue("narrow");
    QTest::newRow("dock mode") << "dock" << true << "win/dock" << QJsonValue("normal");
    QTest::newRow("collapse target") << "capsule" << true << "win/capsule" << QJsonValue(false);
    QTest::newRow("tray switch") << "tray" << true << "trayIcon" << QJsonValue(false);
    QTest::newRow("auto-start switch") << "auto-start" << true << "autoStart" << QJsonValue(true);
    QTest::newRow("auto-start changed outside") << "outside" << true << "autoStart"
                                                << QJsonValue(true);
}

void TestDocumentRoads::everyChangeReachesTheModelTheFileAndThePage()
{
    QFETCH(QString, road);
    QFETCH(bool, pageGetsIt);
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);

    LogCapture log;
    PageFixture page;
    QVERIFY(page.start(document()));
    AppBridge &bridge = page.bridge();
    // The card has shown, the tray icon is there and the page's switches are aligned.
    QVERIFY(PageFixture::waitFor([&] {
        return log.contains("first frame revealed: \"overlay\"") && bridge.tray()
            && log.contains("page snapshot channel ready");   // logged as the first is followed
    }));
    QCOMPARE(page.received("applyState"), QJsonArray());
    QSignalSpy modelChanges(bridge.model(), &OverlayController::dataChanged);

    if (road == "card") {
        QVERIFY(bridge.model()->addTask("from the card"));
    } else if (road == "page") {
        const QJsonObject task = docrules::newTask("t9", "from the page", 1, 0);
        QVERIFY(page.eval("fixture.edit(function(s){s.lists.work.tasks.unshift("
                          + QJsonDocument(task).toJson(QJsonDocument::Compact) + ");})")
                    .toBool());
    } else if (road == "form") {
        bridge.collapseOverlayToNarrow();
        QCOMPARE(bridge.overlayMode(), QString("narrow"));
    } else if (road == "dock") {
        bridge.setDockMode("normal");
    } else if (road == "capsule") {
        bridge.setCapsuleEnabled(false);
    } else if (road == "tray") {
        // The page's switch as its snapshot shows it, before its save.
        page.eval("state.trayIcon=false");
        QVERIFY(PageFixture::waitFor([&] { return !bridge.trayIconEnabled(); }));
    } else if (road == "auto-start") {
        page.eval("state.autoStart=true");
        QVERIFY(PageFixture::waitFor([&] { return bridge.autoStartRegistered(); }));
    } else {
        QVERIFY(registerOutside(true));
        bridge.switches()->checkAutoStartExternalChange();
        QVERIFY(log.contains("auto-start changed externally: true"));
    }

    QVERIFY(PageFixture::waitFor([&] { return at(bridge.currentDocument(), path) == value; }));
    QVERIFY(PageFixture::waitFor([&] { return at(page.storedDocument(), path) == value; }));
    QVERIFY(PageFixture::waitFor([&] { return modelChanges.size() > 0; }));
    if (pageGetsIt) {
        QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));
        QCOMPARE(at(parse(page.received("applyState").first()), path), value);
    } else {
        page.eval("true");   // the page has run whatever it was sent
        QCOMPARE(page.received("applyState"), QJsonArray());
    }
    QCOMPARE(at(QJsonObject{{"state", page.eval("state")}}, "state/" + path), value);
    // The page took it as it came and sent nothing back.
    QCOMPARE(bridge.stateCounters().reports, road == "page" ? 1 : 0);
}

TODO_WEBENGINE_TEST_MAIN(TestDocumentRoads)
#include "tst_documentroads.moc"
