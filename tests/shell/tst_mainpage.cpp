// The program's own page in the real main window beside the real card, with
// the real controller and store: the document between card, page and file,
// the snapshot channel and the interface language, end to end.

#include "app/settings.h"
#include "common/expire.h"
#include "common/localwebserver.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/unusablefile.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "shell/webbridge.h"
#include "state/statestore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));

// A JavaScript string literal of text.
QString jsLiteral(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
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

// Whether the notice strip offers its close button.
bool noticeClosable(PageFixture &page)
{
    return page.eval("!document.querySelector('#noticeStrip .notice-close').hidden").toBool();
}

// Adds a task the way a user does on the page: quick capture, typed, Enter.
void addThroughCapture(PageFixture &page, const QString &text)
{
    page.eval("todoPage.openCapture()");
    typeIntoCapture(page, text);
    page.eval("document.getElementById('captureInput').dispatchEvent("
              "new KeyboardEvent('keydown',{key:'Enter',bubbles:true}))");
}

// What the page's notice strip shows, or null when it is hidden.
QJsonValue shownNotice(PageFixture &page)
{
    return page.eval("(function(){var s=document.getElementById('noticeStrip');if(s.hidden)return null;"
                     "var t=function(c){return s.querySelector(c).textContent;};"
                     "return {title:t('.notice-title'),text:t('.notice-text'),file:t('.notice-file')};})()");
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
    void firstRunWritesTheAutoStartEntryItShows();
    void unusableDataFileIsTold_data();
    void unusableDataFileIsTold();
    void saveFailureIsToldUntilAWriteSucceeds_data();
    void saveFailureIsToldUntilAWriteSucceeds();
    void foreignContentIsKeptOut_data();
    void foreignContentIsKeptOut();
};

void TestMainPage::firstRunShowsThePageUntilTheFirstStep()
{
    PageFixture page;
    page.launch({}, kPage);
    QVERIFY(page.waitForRealPage());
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
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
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
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
    const QString text = QStringLiteral("From the page «quoted» \\ 页面");
    addThroughCapture(page, text);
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
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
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
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
    const QString prefix = QStringLiteral("page snapshot channel ready: \"main\" ");
    QVERIFY(PageFixture::waitFor([&] { return log.contains(prefix); }));
    const QString line = log.lines().at(log.indexOf(prefix));
    // The snapshot's text is logged quoted, its quotes escaped as in JSON.
    const QString quoted = line.mid(line.indexOf(prefix) + prefix.size());
    const QString text =
        QJsonDocument::fromJson(('[' + quoted + ']').toUtf8()).array().first().toString();
    const QJsonObject snapshot = QJsonDocument::fromJson(text.toUtf8()).object();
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
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
    QVERIFY(PageFixture::waitFor([&] {
        return page.eval("document.getElementById('navReview').textContent").toString().contains(review);
    }));
    QCOMPARE(page.eval("window.__TESSARY_LANG__").toString(), language);
}

// A first run's page shows auto-start on: the entry is written for it, not
// left missing behind an "on" switch.
void TestMainPage::firstRunWritesTheAutoStartEntryItShows()
{
    LogCapture log;
    PageFixture page;
    page.launch({}, kPage);
    QVERIFY(page.waitForRealPage());
    QCOMPARE(page.eval("todoPage.state.autoStart"), QJsonValue(true));
    QVERIFY(PageFixture::waitFor([&] { return platform::autostartRegistered(appRegistryName()); }));
    QVERIFY(page.bridge().autoStartRegistered());
    QVERIFY(log.contains("auto-start applied: true"));

    // The page still shows it, and the first step stores it.
    QVERIFY(page.eval("(function(){document.getElementById('beginUse').click();return true;})()")
                .toBool());
    QVERIFY(PageFixture::waitFor([&] { return page.storedDocument().value("welcomeDone").toBool(); }));
    QCOMPARE(page.storedDocument().value("autoStart"), QJsonValue(true));
    QCOMPARE(page.eval("todoPage.state.autoStart"), QJsonValue(true));
}

void TestMainPage::unusableDataFileIsTold_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("unreadable, English")
        << int(Unusable::Unreadable) << "en" << "Your task file could not be read";
    QTest::newRow("unreadable, Chinese") << int(Unusable::Unreadable) << "zh" << "任务文件无法读取";
    QTest::newRow("fifo, English") << int(Unusable::Fifo) << "en" << "Your task file was left untouched";
    QTest::newRow("link to /dev/zero, Chinese")
        << int(Unusable::LinkToZero) << "zh" << "任务文件未被改动";
    QTest::newRow("far too large, English")
        << int(Unusable::FarTooLarge) << "en" << "Your task file was left untouched";
}

// The start that finds data.json unusable opens the main window with a notice
// naming the file that matters (the kept copy, or the run's own file) over
// the welcome, tells the tray too, and never touches what was there.
void TestMainPage::unusableDataFileIsTold()
{
    QFETCH(int, row);
    QFETCH(QString, language);
    QFETCH(QString, title);
    const auto unusable = Unusable(row);
    const bool unreadable = unusable == Unusable::Unreadable;
    PageFixture page(language);
    QVERIFY(QDir().mkpath(dataDir()));
    const QString data = dataDir() + "/data.json";
    QVERIFY(placeUnusable(unusable, data));
    LogCapture log;
    page.launch({}, kPage);
    QVERIFY(page.waitForRealPage());

    // The kept copy, or the file this run writes to instead (named before its first write).
    const QString file =
        log.lines().filter(unreadable ? "kept unreadable file as" : "this run writes to")
            .value(0).section('"', 1, 1);
    QVERIFY(file.startsWith(data + (unreadable ? ".unreadable-" : ".session-")));
    QVERIFY(PageFixture::waitFor([&] {
        return page.mainWindow()->isVisible() && page.mainWindow()->opacity() == 1.0;
    }));
    QVERIFY(PageFixture::waitFor([&] { return shownNotice(page).isObject(); }));
    const QJsonObject notice = shownNotice(page).toObject();
    QCOMPARE(notice.value("title").toString(), title);
    QCOMPARE(notice.value("file").toString(), file);
    QVERIFY(!notice.value("text").toString().isEmpty());
    QVERIFY(page.eval("!!document.getElementById('beginUse')").toBool());   // the welcome under it
    const int trayLine = log.indexOf(QStringLiteral("tray notice: \"%1\"").arg(title));
    QVERIFY2(trayLine >= 0, qPrintable(log.lines().join('\n')));
    QVERIFY(log.lines().at(trayLine).contains(file));

    // Dismissed, it goes; the next load of the page in this run shows it again.
    page.eval("document.querySelector('#noticeStrip .notice-close').click()");
    QVERIFY(shownNotice(page).isNull());
    emit page.bridge().bridgeFor("main")->reloadRequested("main");
    QVERIFY(PageFixture::waitFor(
        [&] { return log.lines().filter("page surface ready: \"main\"").size() == 2; }));
    QVERIFY(PageFixture::waitFor([&] { return shownNotice(page).isObject(); }));

    // The first step is stored where the notice said; what was there stays.
    QVERIFY(page.waitForRealPage());
    QVERIFY(page.eval("(function(){document.getElementById('beginUse').click();return true;})()")
                .toBool());
    const QString written = unreadable ? data : file;
    QVERIFY(PageFixture::waitFor([&] {
        page.bridge().store()->flush();
        QFile f(written);
        return f.open(QIODevice::ReadOnly)
            && QJsonDocument::fromJson(f.readAll()).object().value("welcomeDone").toBool();
    }));
    QVERIFY(unusableInPlace(unusable, unreadable ? file : data));
}

void TestMainPage::saveFailureIsToldUntilAWriteSucceeds_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said");
    QTest::newRow("English") << "en" << "changes are not being saved: %1";
    QTest::newRow("Chinese") << "zh" << "更改未能保存：%1";
}

// Writes that fail are told on the main page, also on one loaded while they
// fail, until one succeeds; then the notice goes by itself.
void TestMainPage::saveFailureIsToldUntilAWriteSucceeds()
{
    QFETCH(QString, language);
    QFETCH(QString, said);
    PageFixture page(language);
    LogCapture log;
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(PageFixture::waitFor([&] { return page.bridge().tray() != nullptr; }));
    core::StateStore *store = page.bridge().store();
    QVERIFY(store->flush());
    const QString data = dataDir() + "/data.json";
    QVERIFY(QFile::remove(data));
    QVERIFY(QDir().mkpath(data + "/in-the-way"));

    // The first failure makes the main window (hidden) whose page tells of it.
    QVERIFY(!page.mainWindow());
    QVERIFY(page.bridge().model()->addTask(QStringLiteral("Kept while failing")));
    QVERIFY(!store->flush());
    QVERIFY(page.waitForRealPage());
    QVERIFY(!page.mainWindow()->isVisible());
    const QString title = said.arg(qt_error_string(EISDIR));
    QVERIFY(PageFixture::waitFor(
        [&] { return shownNotice(page).toObject().value("title").toString() == title; }));
    QCOMPARE(shownNotice(page).toObject().value("file").toString(), data);
    QVERIFY(!noticeClosable(page));
    QVERIFY(log.contains(QStringLiteral("tray notice: \"%1\"").arg(title)));

    emit page.bridge().bridgeFor("main")->reloadRequested("main");
    QVERIFY(PageFixture::waitFor(
        [&] { return log.lines().filter("page surface ready: \"main\"").size() == 2; }));
    QVERIFY(PageFixture::waitFor(
        [&] { return shownNotice(page).toObject().value("title").toString() == title; }));

    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(expire(store->findChild<QTimer *>(QStringLiteral("retryTimer"))));
    QTRY_VERIFY(!store->isWriting());
    QVERIFY(store->failure().isEmpty());
    QVERIFY(PageFixture::waitFor([&] { return shownNotice(page).isNull(); }));
    QVERIFY(holdsText(storedTasks(page), QStringLiteral("Kept while failing")));
}

// The page runs only its own scripts and styles, shows images only of its own
// and data addresses, connects nowhere and frames only secure sites and a local
// account service (the page host keeps frames to the account service's own):
// whatever gets into the page cannot run or reach out, while the page itself
// keeps working through its bridge.
void TestMainPage::foreignContentIsKeptOut_data()
{
    QTest::addColumn<QString>("action");      // %1: an address on a local web server
    QTest::addColumn<QString>("directive");
    QTest::newRow("inline script") << "var s=document.createElement('script');"
                                      "s.textContent='window.__ran=1';document.head.appendChild(s);"
                                   << "script-src-elem";
    QTest::newRow("inline event handler")
        << "document.body.insertAdjacentHTML('beforeend',"
           "'<img src=\"data:,\" onerror=\"window.__ran=1\" onload=\"window.__ran=1\">');"
        << "script-src-attr";
    QTest::newRow("eval") << "try{eval('window.__ran=1');}catch(e){}" << "script-src";
    QTest::newRow("script from the web") << "var s=document.createElement('script');s.src=%1;"
                                            "document.head.appendChild(s);"
                                         << "script-src-elem";
    QTest::newRow("image from the web") << "new Image().src=%1;" << "img-src";
    QTest::newRow("connection") << "fetch(%1).catch(function(){});" << "connect-src";
    QTest::newRow("frame of a plain web site")
        << "var f=document.createElement('iframe');f.src=%1.replace('//127.0.0.1:','//localhost:');"
           "document.body.appendChild(f);"
        << "frame-src";
    QTest::newRow("inline style") << "var s=document.createElement('style');"
                                     "s.textContent='.toast-wrap{position:static}';"
                                     "document.head.appendChild(s);"
                                  << "style-src-elem";
}

void TestMainPage::foreignContentIsKeptOut()
{
    QFETCH(QString, action);
    QFETCH(QString, directive);
    LocalWebServer server;
    PageFixture page;
    page.launch(PageFixture::laterStart(), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
    page.eval("(function(){window.__violations=[];document.addEventListener("
              "'securitypolicyviolation',function(e){window.__violations.push(e.effectiveDirective);});"
              "return true;})()");
    action.replace("%1", jsLiteral(server.address("/outside")));
    page.eval("(function(){" + action + "return true;})()");

    QVERIFY2(PageFixture::waitFor([&] { return !page.eval("window.__violations").toArray().isEmpty(); }),
             "no violation reported");
    QCOMPARE(page.eval("window.__violations").toArray(), QJsonArray{directive});
    QCOMPARE(page.eval("typeof window.__ran").toString(), QStringLiteral("undefined"));
    QCOMPARE(page.eval("getComputedStyle(document.querySelector('.toast-wrap')).position").toString(),
             QStringLiteral("fixed"));
    QVERIFY(server.requests.isEmpty());

    addThroughCapture(page, QStringLiteral("still saved"));
    QVERIFY(PageFixture::waitFor([&] { return holdsText(storedTasks(page), "still saved"); }));
}

TODO_WEBENGINE_TEST_MAIN(TestMainPage)
#include "tst_mainpage.moc"
