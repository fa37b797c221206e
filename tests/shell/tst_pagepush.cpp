// The document's road to the main page, through the real controller, page
// host, web channel and web engine with the fixture page
// (tests/fixtures/bridgepage.html), which keeps every call it receives.

#include "common/expire.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/processtree.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "shell/pagepush.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <csignal>

namespace {

// A later start: three open tasks in one list, the welcome done.
QByteArray laterStart()
{
    const qint64 yesterday = QDateTime::currentMSecsSinceEpoch() - 86400000;
    QJsonArray tasks;
    for (int i = 1; i <= 3; ++i)
        tasks.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                 {"text", QStringLiteral("Existing %1").arg(i)},
                                 {"done", false}, {"createdAt", double(yesterday)}});
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", tasks}};
    return QJsonDocument(QJsonObject{{"lists", QJsonObject{{"work", work}}},
                                     {"listOrder", QJsonArray{"work"}},
                                     {"defaultList", "work"}, {"useTick", 4},
                                     {"welcomeDone", true}})
        .toJson(QJsonDocument::Compact);
}

QTimer *frameTimer(PageFixture &page)
{
    return page.bridge().mainPush()->findChild<QTimer *>(QStringLiteral("pagePushTimer"));
}

// Lets the page run every script the native side has handed it so far.
void roundTrip(PageFixture &page)
{
    page.eval(QStringLiteral("true"));
}

// The card's edits, all before the event loop runs again: adds, then completes
// of the start's tasks.
void cardBurst(AppBridge &bridge, int adds, int completes)
{
    for (int i = 1; i <= adds; ++i)
        QVERIFY(bridge.model()->addTask(QStringLiteral("Burst %1").arg(i)));
    for (int i = 1; i <= completes; ++i)
        bridge.model()->toggleTask(QStringLiteral("t%1").arg(i));
}

// Waits until no push is owed or being made; then the page has run what it got.
bool pushesDone(PageFixture &page)
{
    if (!PageFixture::waitFor([&page] { return !page.bridge().mainPush()->isPending(); }))
        return false;
    roundTrip(page);
    return true;
}

QStringList texts(const QString &json)
{
    QStringList out;
    const QJsonArray tasks = QJsonDocument::fromJson(json.toUtf8())
                                 .object().value("lists").toObject().value("work").toObject()
                                 .value("tasks").toArray();
    for (const QJsonValue &task : tasks)
        out << task.toObject().value("text").toString();
    return out;
}

// How the main window is out of view: made hidden and never shown, shown and
// closed to the tray, or shown and minimised.
enum class OutOfView { MadeHidden, ClosedToTray, Minimised };

bool putOutOfView(PageFixture &page, OutOfView how)
{
    if (how == OutOfView::MadeHidden)
        return !page.mainWindow()->isVisible();
    AppBridge &bridge = page.bridge();
    bridge.showWindow(Surface::Main);
    if (!PageFixture::waitFor([&page] { return page.mainWindow()->opacity() > 0.99; }))
        return false;
    if (how == OutOfView::ClosedToTray) {
        bridge.closeWindow(Surface::Main);
        return !page.mainWindow()->isVisible();
    }
    bridge.minimizeWindow(Surface::Main);
    return PageFixture::waitFor(
        [&page] { return page.mainWindow()->visibility() == QWindow::Minimized; });
}

void addOutOfViewRows()
{
    QTest::addColumn<OutOfView>("how");
    QTest::newRow("made hidden") << OutOfView::MadeHidden;
    QTest::newRow("closed to the tray") << OutOfView::ClosedToTray;
    QTest::newRow("minimised") << OutOfView::Minimised;
}

} // namespace

Q_DECLARE_METATYPE(OutOfView)

class TestPagePush : public QObject
{
    Q_OBJECT

private slots:
    // Edits made within one frame reach the page as one push of the document
    // after the last of them; the next frame's edits as the next push.
    void cardEditsOfAFrameAreOnePushOfTheLatest_data()
    {
        QTest::addColumn<int>("adds");
        QTest::addColumn<int>("completes");
        QTest::newRow("one add") << 1 << 0;
        QTest::newRow("ten adds") << 10 << 0;
        QTest::newRow("adds and completes") << 4 << 3;
    }

    void cardEditsOfAFrameAreOnePushOfTheLatest()
    {
        QFETCH(int, adds);
        QFETCH(int, completes);
        PageFixture page;
        QVERIFY(page.start(laterStart()));

        cardBurst(page.bridge(), adds, completes);
        QVERIFY(expire(frameTimer(page)));
        QVERIFY(pushesDone(page));
        QJsonArray applied = page.received("applyState");
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.at(0).toString(), page.bridge().stateText());

        cardBurst(page.bridge(), 2, 0);
        QVERIFY(expire(frameTimer(page)));
        QVERIFY(pushesDone(page));
        applied = page.received("applyState");
        QCOMPARE(applied.size(), 2);
        QCOMPARE(applied.at(1).toString(), page.bridge().stateText());
        QCOMPARE(page.bridge().stateCounters().broadcasts, 2);
        QCOMPARE(page.sent(), QJsonArray());   // the page sends nothing back
    }

    // A page out of view shows nothing: the card's edits reach it at most once
    // a second, each time as the latest document.
    void outOfViewPageGetsTheLatestOnceASecond_data() { addOutOfViewRows(); }

    void outOfViewPageGetsTheLatestOnceASecond()
    {
        QFETCH(OutOfView, how);
        PageFixture page;
        QVERIFY(page.start(laterStart()));
        QVERIFY(putOutOfView(page, how));
        QTimer *timer = frameTimer(page);

        for (int round = 1; round <= 2; ++round) {
            cardBurst(page.bridge(), 3, round == 1 ? 0 : 2);
            QVERIFY(timer->isActive());
            QVERIFY2(timer->remainingTime() > PagePush::kFrameMs,
                     qPrintable(QStringLiteral("next push in %1 ms").arg(timer->remainingTime())));
            QVERIFY(expire(timer));
            QVERIFY(pushesDone(page));
            const QJsonArray applied = page.received("applyState");
            QCOMPARE(applied.size(), round);
            QCOMPARE(applied.last().toString(), page.bridge().stateText());
        }
    }

    // Brought into view with a push owed, the page gets it at once, before the
    // window is seen.
    void showingPushesWhatIsOwedAtOnce_data() { addOutOfViewRows(); }

    void showingPushesWhatIsOwedAtOnce()
    {
        QFETCH(OutOfView, how);
        PageFixture page;
        QVERIFY(page.start(laterStart()));
        QVERIFY(putOutOfView(page, how));
        cardBurst(page.bridge(), 2, 1);
        QVERIFY(page.bridge().mainPush()->isPending());

        page.bridge().showWindow(Surface::Main);
        QVERIFY(!page.bridge().mainPush()->isPending());
        QVERIFY(!frameTimer(page)->isActive());
        roundTrip(page);
        const QJsonArray applied = page.received("applyState");
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied.at(0).toString(), page.bridge().stateText());
        QVERIFY(texts(applied.at(0).toString()).contains("Burst 2"));

        // Shown, it is pushed to at the next frame again.
        cardBurst(page.bridge(), 1, 0);
        QVERIFY(frameTimer(page)->remainingTime() <= PagePush::kFrameMs);
    }

    // A page whose render process ended is not there until its reload reports
    // ready: the card's edits meanwhile reach it as the reloaded page's start.
    void pageEndedByItsRendererTakesNothingUntilReloaded()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(laterStart()));
        cardBurst(page.bridge(), 1, 0);   // owed when the renderer ends
        QVERIFY(page.bridge().mainPush()->isPending());

        const QList<qint64> renderers = processtree::renderersOf(QCoreApplication::applicationPid());
        QVERIFY(!renderers.isEmpty());
        for (qint64 pid : renderers)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(PageFixture::waitFor([&] { return log.contains("render crash #1, reloading page: \"main\""); }));
        QVERIFY(!page.bridge().mainPush()->isPending());
        cardBurst(page.bridge(), 2, 1);
        QVERIFY(!page.bridge().mainPush()->isPending());

        QVERIFY(PageFixture::waitFor([&] {
            return log.lines().filter("page surface ready: \"main\"").size() == 2;
        }));
        QVERIFY(PageFixture::waitFor([&page] { return page.received("stateLoaded").size() == 1; }));
        QVERIFY(pushesDone(page));
        const QJsonArray loaded = page.received("stateLoaded");
        QCOMPARE(loaded.at(0).toString(), page.bridge().stateText());
        QVERIFY(texts(loaded.at(0).toString()).contains("Burst 2"));
        QCOMPARE(page.received("applyState"), QJsonArray());
    }

    // No page, no push: a page made after the card's edits, or loading while
    // they were made, starts on the latest document and gets nothing more.
    void pageMadeLaterStartsOnTheLatest_data()
    {
        QTest::addColumn<bool>("windowMadeFirst");
        QTest::newRow("no main window yet") << false;
        QTest::newRow("its page loading") << true;
    }

    void pageMadeLaterStartsOnTheLatest()
    {
        QFETCH(bool, windowMadeFirst);
        PageFixture page;
        page.launch(laterStart());
        if (windowMadeFirst)
            QVERIFY(page.askForMain());
        else
            QVERIFY(PageFixture::waitFor([&page] { return page.bridge().tray() != nullptr; }));
        QCOMPARE(bool(page.mainWindow()), windowMadeFirst);

        cardBurst(page.bridge(), 3, 1);
        QVERIFY(!page.bridge().mainPush()->isPending());
        if (!windowMadeFirst)
            QVERIFY(page.askForMain());
        QVERIFY(page.waitForPage());
        QVERIFY(pushesDone(page));

        const QJsonArray loaded = page.received("stateLoaded");
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).toString(), page.bridge().stateText());
        QVERIFY(texts(loaded.at(0).toString()).contains("Burst 3"));
        QCOMPARE(page.received("applyState"), QJsonArray());
        QCOMPARE(page.bridge().stateCounters().broadcasts, 0);
    }
};

TODO_WEBENGINE_TEST_MAIN(TestPagePush)
#include "tst_pagepush.moc"
