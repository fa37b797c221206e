// The main window on a later start, with the real controller and card on the
// test display: no web engine until something needs the main window, one
// made by each first need and kept, and its page then on the current document.

#include "app/settings.h"
#include "app/traycontroller.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "state/statestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

namespace {

const char kEngineTuned[] = "webengine profile tuned";
const char kMainLoaded[] = "\"main\" QML loaded";

// A later start: one list with a task, the welcome already done; tasks
// gives the list's tasks in their place.
QByteArray laterStart(const QJsonValue &tasks = QJsonValue::Undefined)
{
    const QJsonObject task{{"id", "t1"}, {"text", "Existing"}, {"done", false},
                           {"createdAt", double(QDateTime::currentMSecsSinceEpoch() - 3600000)}};
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1},
                           {"tasks", tasks.isUndefined() ? QJsonValue(QJsonArray{task}) : tasks}};
    return QJsonDocument(QJsonObject{{"lists", QJsonObject{{"work", work}}},
                                     {"listOrder", QJsonArray{"work"}},
                                     {"defaultList", "work"}, {"useTick", 2},
                                     {"welcomeDone", true}})
        .toJson(QJsonDocument::Compact);
}

// The start is over once the card is revealed and the tray is made: whatever
// the start makes has been made by then.
bool startOver(PageFixture &page)
{
    return PageFixture::waitFor([&page] { return page.bridge().tray() != nullptr; });
}

// Writes fail from now on: data.json is a folder.
void failWrites(AppBridge &bridge)
{
    const QString data = dataDir() + "/data.json";
    QFile::remove(data);
    QDir().mkpath(data + "/in-the-way");
    bridge.model()->addTask(QStringLiteral("Kept while failing"));
    bridge.store()->flush();
}

using Need = std::function<void(AppBridge &)>;

} // namespace
Q_DECLARE_METATYPE(Need)

class TestMainNeed : public QObject
{
    Q_OBJECT

private slots:
    // Only a notice the page must show makes the main window at the start,
    // and then hidden: the page tells of it whenever it is opened.
    void startMakesItOnlyForANotice_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("notice");   // the page's notice title; empty: no main window
        QTest::newRow("sound document") << laterStart() << QString();
        QTest::newRow("partly unreadable data.json")
            << laterStart(QJsonObject{{"t1", QJsonObject{{"text", "Old"}}}})
            << QStringLiteral("Part of your task file could not be read");
    }

    void startMakesItOnlyForANotice()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, notice);
        LogCapture log;
        PageFixture page;
        page.launch(document);
        QVERIFY(startOver(page));
        if (notice.isEmpty()) {
            QVERIFY(!page.mainWindow());
            QVERIFY(!log.contains(kEngineTuned));
            return;
        }
        QVERIFY(page.waitForPage());
        const QJsonArray notices = page.received("applyNotice");
        QCOMPARE(notices.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(notices.first().toString().toUtf8())
                     .object().value("title").toString(), notice);
        QVERIFY(!page.mainWindow()->isVisible());
        QVERIFY(!log.contains("first frame revealed: \"main\""));
        QCOMPARE(log.lines().filter(kEngineTuned).size(), 1);
    }

    void eachFirstNeedMakesItOnce_data()
    {
        QTest::addColumn<Need>("need");
        QTest::addColumn<QString>("received");   // what the page is told besides its document
        QTest::newRow("tray: open") << Need([](AppBridge &b) { emit b.tray()->showMainRequested(); })
                                    << QString();
        QTest::newRow("second start") << Need([](AppBridge &b) { b.showMainWindow(); }) << QString();
        QTest::newRow("card: main window") << Need([](AppBridge &b) { b.openMain(); }) << QString();
        QTest::newRow("settings") << Need([](AppBridge &b) { b.openSettings(); })
                                  << QStringLiteral("openSettings");
        QTest::newRow("account") << Need([](AppBridge &b) { b.openAuth(); })
                                 << QStringLiteral("openAuth");
        QTest::newRow("save failure") << Need(failWrites) << QStringLiteral("applyNotice");
    }

    void eachFirstNeedMakesItOnce()
    {
        QFETCH(Need, need);
        QFETCH(QString, received);
        LogCapture log;
        PageFixture page;
        page.launch(laterStart());
        QVERIFY(startOver(page));
        QVERIFY(!log.contains(kEngineTuned));
        QVERIFY(!log.contains(kMainLoaded));
        QVERIFY(!page.mainWindow());

        need(page.bridge());
        QVERIFY(page.waitForPage());
        if (!received.isEmpty())
            QVERIFY(PageFixture::waitFor([&] { return !page.received(received).isEmpty(); }));
        MainWindowView *made = page.mainWindow();

        // Asked again (and once more in every other way), it is the same window.
        need(page.bridge());
        page.bridge().showMainWindow();
        page.bridge().ensureMainSurface();
        QVERIFY(page.waitForPage());
        QCOMPARE(page.mainWindow(), made);
        QCOMPARE(log.lines().filter(kEngineTuned).size(), 1);
        QCOMPARE(log.lines().filter(kMainLoaded).size(), 1);
        QCOMPARE(page.received("stateLoaded").size(), 1);
    }

    // What the card took before the main window existed is on its page.
    void pageShowsCardEditsMadeBeforeIt()
    {
        PageFixture page;
        page.launch(laterStart());
        QVERIFY(startOver(page));
        QVERIFY(page.bridge().model()->addTask(QStringLiteral("Typed on the card")));
        QVERIFY(!page.mainWindow());

        page.bridge().openMain();
        QVERIFY(page.waitForPage());
        const QJsonArray loaded = page.received("stateLoaded");
        QCOMPARE(loaded.size(), 1);
        const QJsonArray tasks = QJsonDocument::fromJson(loaded.first().toString().toUtf8())
                                     .object().value("lists").toObject().value("work").toObject()
                                     .value("tasks").toArray();
        QStringList texts;
        for (const QJsonValue &task : tasks)
            texts << task.toObject().value("text").toString();
        QVERIFY2(texts.contains("Typed on the card") && texts.contains("Existing"),
                 qPrintable(texts.join(", ")));
    }
};

TODO_WEBENGINE_TEST_MAIN(TestMainNeed)
#include "tst_mainneed.moc"
