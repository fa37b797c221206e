// The program's own page in the real main window beside the real card, with
// the real controller and store: the document between card, page and file,
// the snapshot channel and the interface language, end to end.

#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));

// A later start: one list "work" with a task, the welcome already done.
QByteArray laterStart()
{
    const QJsonObject task{{"id", "t1"}, {"text", "Existing"}, {"done", false},
                           {"createdAt", double(QDateTime::currentMSecsSinceEpoch() - 3600000)}};
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", QJsonArray{task}}};
    return QJsonDocument(QJsonObject{{"lists", QJsonObject{{"work", work}}},
                                     {"listOrder", QJsonArray{"work"}},
                                     {"defaultList", "work"}, {"mainList", "work"},
                                     {"useTick", 2}, {"welcomeDone", true}})
        .toJson(QJsonDocument::Compact);
}

// A JavaScript string literal of text.
QString jsLiteral(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// The page is running on its document from the native side.
bool waitForRealPage(PageFixture &page)
{
    return PageFixture::waitFor([&page] {
        return page.eval("!!(window.todoPage && todoPage.book && todoPage.book.stateHydrated)")
            == QJsonValue(true);
    });
}

QJsonArray pageTasks(PageFixture &page)
{
    return page.eval("todoPage.state.lists.work.tasks").toArray();
}

QJsonArray storedTasks(PageFixture &page)
{
    return page.storedDocument()
        .value("lists").toObject().value("work").toObject().value("tasks").toArray();
}

bool holdsText(const QJsonArray &tasks, const QString &text)
{
    for (const QJsonValue &t : tasks)
        if (t.toObject().value("text").toString() == text)
            return true;
    return false;
}

// Types into the page's quick capture, as keystrokes would leave it.
void typeIntoCapture(PageFixture &page, const QString &text)
{
    page.eval(QStringLiteral("(function(){var i=document.getElementById('captureInput');i.focus();"
                             "i.value=%1;i.dispatchEvent(new Event('input',{bubbles:true}));"
                             "return true;})()")
                  .arg(jsLiteral(text)));
}

} // namespace

class TestMainPage : public QObject
{
    Q_OBJECT
private slots:
    void firstRunShowsThePageUntilTheFirstStep();
    void cardEditReachesPageAndFile();
    void pageEditReachesCardAndFile();
    void halfTypedCaptureSurvivesCardEdit();
    void snapshotsCarryThePageSettings();
    void englishLayer_data();
    void englishLayer();
};

void TestMainPage::firstRunShowsThePageUntilTheFirstStep()
{
    PageFixture page;
    page.launch({}, kPage);
    QVERIFY(waitForRealPage(page));
    // A first run shows the main window with the welcome card, revealed.
    QVERIFY(PageFixture::waitFor([&] {
        return page.mainWindow()->isVisible() && page.mainWindow()->opacity() == 1.0;
    }));
    QVERIFY(page.eval("!document.getElementById('mainWin').classList.contains('is-hidden')").toBool());
    QVERIFY(page.eval("todoPage.state.lists.work.name").toString() == QStringLiteral("Work"));
    // The page's first-start document counts as sent: nothing is stored for it.
    QTest::qWait(800);
    QVERIFY(!page.storedDocument().value("lists").toObject().contains("work"));
    QCOMPARE(page.bridge().stateCounters().reports, 0);

    // The user's first step on the welcome card stores it, and the card shows its list.
    QVERIFY(page.eval("(function(){var b=document.getElementById('beginUse');"
                      "if(!b)return false;b.click();return true;})()")
                .toBool());
    QVERIFY(PageFixture::waitFor([&] {
        return page.storedDocument().value("welcomeDone").toBool();
    }));
    QVERIFY(page.storedDocument().value("lists").toObject().contains("work"));
    QCOMPARE(page.bridge().model()->activeListKey(), QStringLiteral("work"));
}

void TestMainPage::cardEditReachesPageAndFile()
{
    PageFixture page;
    page.launch(laterStart(), kPage);
    QVERIFY(waitForRealPage(page));
    QVERIFY(holdsText(pageTasks(page), "Existing"));
    const auto before = page.bridge().stateCounters();

    const QString tricky = QStringLiteral("Say \"hi\" \\ then\nnew line · 中文 </script>");
    QVERIFY(page.bridge().model()->addTask(tricky));
    QVERIFY(PageFixture::waitFor([&] { return holdsText(pageTasks(page), tricky.trimmed()); }));
    QVERIFY(holdsText(storedTasks(page), tricky.trimmed()));
    // The page applied it without sending it back.
    QTest::qWait(1000);
    const auto after = page.bridge().stateCounters();
    QCOMPARE(after.reports, before.reports);
    QCOMPARE(after.broadcasts, before.broadcasts + 1);
}

void TestMainPage::pageEditReachesCardAndFile()
{
    PageFixture page;
    page.launch(laterStart(), kPage);
    QVERIFY(waitForRealPage(page));
    const QString text = QStringLiteral("From the page «quoted» \\ 页面");
    page.eval("todoPage.openCapture()");
    typeIntoCapture(page, text);
    page.eval("document.getElementById('captureInput').dispatchEvent("
              "new KeyboardEvent('keydown',{key:'Enter',bubbles:true}))");
    QVERIFY(PageFixture::waitFor([&] {
        for (const QVariant &row : page.bridge().model()->pendingRows())
            if (row.toMap().value("text").toString() == text)
                return true;
        return false;
    }));
    QVERIFY(holdsText(storedTasks(page), text));
    QVERIFY(page.bridge().stateCounters().reports >= 1);
    // The card's model took it without a broadcast back to the page.
    QCOMPARE(page.bridge().stateCounters().broadcasts, 0);
}

void TestMainPage::halfTypedCaptureSurvivesCardEdit()
{
    PageFixture page;
    page.launch(laterStart(), kPage);
    QVERIFY(waitForRealPage(page));
    page.eval("todoPage.openCapture()");
    typeIntoCapture(page, QStringLiteral("half typ"));

    QVERIFY(page.bridge().model()->addTask(QStringLiteral("Card edit")));
    QVERIFY(PageFixture::waitFor([&] { return holdsText(pageTasks(page), "Card edit"); }));
    QCOMPARE(page.eval("document.getElementById('captureInput').value").toString(),
             QStringLiteral("half typ"));
    QVERIFY(page.eval("!document.getElementById('captureBox').hidden && "
                      "!document.getElementById('captureBox').classList.contains('is-hidden')")
                .toBool());
}

void TestMainPage::snapshotsCarryThePageSettings()
{
    LogCapture log;
    PageFixture page;
    page.launch(laterStart(), kPage);
    QVERIFY(waitForRealPage(page));
    const QString prefix = QStringLiteral("page snapshot channel ready: main ");
    QVERIFY(PageFixture::waitFor([&] { return log.contains(prefix); }));
    const QString line = log.lines().at(log.indexOf(prefix));
    const QJsonObject snapshot =
        QJsonDocument::fromJson(line.mid(line.indexOf(prefix) + prefix.size()).toUtf8()).object();
    QVERIFY(snapshot.value("trayIcon").isBool());
    QVERIFY(snapshot.value("autoStart").isBool());
    // The page shows the controller's auto-start truth (no entry here).
    QCOMPARE(snapshot.value("autoStart").toBool(), false);
}

void TestMainPage::englishLayer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("review");
    QTest::newRow("en") << "en" << "Review";
    QTest::newRow("zh") << "zh" << "回顾";
}

void TestMainPage::englishLayer()
{
    QFETCH(QString, language);
    QFETCH(QString, review);
    PageFixture page(language);
    page.launch(laterStart(), kPage);
    QVERIFY(waitForRealPage(page));
    QVERIFY(PageFixture::waitFor([&] {
        return page.eval("document.getElementById('navReview').textContent").toString().contains(review);
    }));
    QCOMPARE(page.eval("window.__TESSARY_LANG__").toString(), language);
}

TODO_WEBENGINE_TEST_MAIN(TestMainPage)
#include "tst_mainpage.moc"
