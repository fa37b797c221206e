// The shell services through the real controller with both windows and a page
// on the test desktop: the tray icon in the desktop's notification area (and,
// with TODO_EXPECT_NO_TRAY=1, on a display without one), the page's tray and
// auto-start switches, auto-start changes made outside the program, and the
// start-up check that brings a lost card back on screen.

#include "app/settings.h"
#include "app/traycontroller.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/testdisplay.h"
#include "common/webenginemain.h"
#include "platform/autostart.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "window/overlaywindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

QByteArray document(const QJsonObject &top = {})
{
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", QJsonArray{}}};
    QJsonObject doc{{"lists", QJsonObject{{"work", work}}}, {"listOrder", QJsonArray{"work"}},
                    {"defaultList", "work"}, {"mainList", "work"}, {"useTick", 1},
                    {"welcomeDone", true}};
    for (auto it = top.begin(); it != top.end(); ++it)
        doc.insert(it.key(), it.value());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

QString entryPath()
{
    return platform::autostartEntryPath(appRegistryName());
}

// The last document the page was sent, parsed.
QJsonObject lastApplied(PageFixture &page)
{
    const QJsonArray applied = page.received("applyState");
    return applied.isEmpty()
        ? QJsonObject()
        : QJsonDocument::fromJson(applied.last().toString().toUtf8()).object();
}

} // namespace

class TestShellServices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void trayAtStart_data();
    void trayAtStart();
    void pageSwitchesTheTrayIcon();
    void nativeTrayValueWinsAtFirst();
    void pageSwitchesAutoStart();
    void autoStartChangedOutside();
    void lostCardIsBroughtBack();
    void cardSceneFailsToLoad();
    void cardSceneNeverReady();
};

void TestShellServices::init()
{
    if (!expectNoTray())
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
}

void TestShellServices::trayAtStart_data()
{
    QTest::addColumn<QJsonValue>("trayIcon");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("on") << QJsonValue(true) << true;
    QTest::newRow("off") << QJsonValue(false) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("not a boolean") << QJsonValue("no") << true;
}

void TestShellServices::trayAtStart()
{
    QFETCH(QJsonValue, trayIcon);
    QFETCH(bool, enabled);
    LogCapture log;
    PageFixture page;
    QJsonObject top;
    if (!trayIcon.isUndefined())
        top.insert("trayIcon", trayIcon);
    QVERIFY(page.start(document(top)));
    TrayController *tray = page.bridge().tray();
    QVERIFY(tray);
    QCOMPARE(page.bridge().trayIconEnabled(), enabled);
    QCOMPARE(tray->isVisible(), enabled && !expectNoTray());
    QCOMPARE(tray->icon()->toolTip(), appDisplayName());
    QCOMPARE(page.mainWindow()->closeHidesToTray(), enabled);
    QVERIFY(log.contains(QStringLiteral("system tray available: %1")
                             .arg(expectNoTray() ? "false" : "true")));
    if (expectNoTray() && enabled)
        QVERIFY(log.contains("no notification area"));

    // The reminder's notice goes through the icon, or is dropped with a warning.
    log.clear();
    page.bridge().showTrayNotice("Reminder", "Call Ann");
    QVERIFY(log.contains("tray notice: \"Reminder\" \"Call Ann\""));
    QCOMPARE(log.contains("tray notice skipped (tray hidden)"), !(enabled && !expectNoTray()));
}

void TestShellServices::pageSwitchesTheTrayIcon()
{
    if (expectNoTray()) {
        // Switching on where no notification area exists fails and keeps the value.
        LogCapture log;
        PageFixture page;
        QVERIFY(page.start(document({{"trayIcon", false}})));
        QVERIFY(PageFixture::waitFor([&] { return log.contains("page snapshot channel ready"); }));
        page.eval("fixture.edit(function(s){s.trayIcon=true;})");
        QVERIFY(PageFixture::waitFor(
            [&] { return log.contains("tray visibility change failed, keeping false"); }));
        QVERIFY(!page.bridge().trayIconEnabled());
        // The page's switch returns, and the stored document keeps the value.
        QVERIFY(PageFixture::waitFor([&] { return lastApplied(page).value("trayIcon") == false; }));
        QCOMPARE(page.storedDocument().value("trayIcon"), QJsonValue(false));
        return;
    }
    LogCapture log;
    PageFixture page;
    QVERIFY(page.start(document({{"trayIcon", true}})));
    QVERIFY(PageFixture::waitFor([&] { return log.contains("page snapshot channel ready"); }));
    page.eval("fixture.edit(function(s){s.trayIcon=false;})");
    QVERIFY(PageFixture::waitFor([&] { return !page.bridge().tray()->isVisible(); }));
    QVERIFY(log.contains("tray icon hidden"));
    QVERIFY(!page.mainWindow()->closeHidesToTray());   // closing now quits
    QCOMPARE(page.storedDocument().value("trayIcon"), QJsonValue(false));

    page.eval("fixture.edit(function(s){s.trayIcon=true;})");
    QVERIFY(PageFixture::waitFor([&] { return page.bridge().tray()->isVisible(); }));
    QVERIFY(log.contains("tray icon shown"));
    QVERIFY(page.mainWindow()->closeHidesToTray());
    QCOMPARE(page.storedDocument().value("trayIcon"), QJsonValue(true));
}

void TestShellServices::nativeTrayValueWinsAtFirst()
{
    PageFixture page;
    // The page's first snapshot says "on" while the stored document says "off".
    page.launch(document({{"trayIcon", false}}), PageFixture::fixturePage(),
                [](AppBridge &bridge) { bridge.onPageSnapshot(Surface::Main, R"({"trayIcon":true})"); });
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForPage());
    QTest::qWait(1200);   // a few real snapshots
    QVERIFY(!page.bridge().trayIconEnabled());
    QVERIFY(!page.bridge().tray()->isVisible());
    QCOMPARE(page.storedDocument().value("trayIcon"), QJsonValue(false));
}

void TestShellServices::pageSwitchesAutoStart()
{
    LogCapture log;
    PageFixture page;
    QVERIFY(page.start(document({{"autoStart", true}})));
    // No entry: the document was corrected before the page saw it.
    QCOMPARE(QJsonDocument::fromJson(page.received("stateLoaded").first().toString().toUtf8())
                 .object().value("autoStart"), QJsonValue(false));
    QVERIFY(PageFixture::waitFor([&] { return log.contains("page snapshot channel ready"); }));

    page.eval("fixture.edit(function(s){s.autoStart=true;})");
    QVERIFY(PageFixture::waitFor([&] { return platform::autostartRegistered(appRegistryName()); }));
    QFile entry(entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(entry.readAll())
                .contains(QStringLiteral("Exec=\"%1\" --silent\n")
                              .arg(QCoreApplication::applicationFilePath())));
    QVERIFY(page.bridge().autoStartRegistered());
    QVERIFY(PageFixture::waitFor([&] { return page.storedDocument().value("autoStart") == true; }));
    QVERIFY(log.contains("auto-start applied: true"));
    // The page is sent the document with the applied value at the next frame;
    // the user turns it off there.
    QVERIFY(PageFixture::waitFor([&] { return page.received("applyState").size() == 1; }));

    page.eval("fixture.edit(function(s){s.autoStart=false;})");
    QVERIFY(PageFixture::waitFor([&] { return !QFileInfo::exists(entryPath()); }));
    QVERIFY(PageFixture::waitFor([&] { return page.storedDocument().value("autoStart") == false; }));

    // A card that came up where it should passes the start-up check.
    QVERIFY(PageFixture::waitFor([&] { return log.contains("startup visibility ok: overlay"); }, 8000));
    QVERIFY(!log.contains("startup fallback"));
}

void TestShellServices::autoStartChangedOutside()
{
    LogCapture log;
    PageFixture page;   // its own home folder: the entry goes there
    QVERIFY(platform::setAutostartRegistered(appRegistryName(), true, "/opt/todo/todo", "Todo"));
    QVERIFY(page.start(document({{"autoStart", false}})));
    QVERIFY(page.bridge().autoStartRegistered());
    QVERIFY(PageFixture::waitFor([&] { return log.contains("page snapshot channel ready"); }));

    // Removed by another program: noticed within 4.8 s and pushed to the page.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(QFile::remove(entryPath()));
    QVERIFY(PageFixture::waitFor([&] { return log.contains("auto-start changed externally: false"); },
                                 7000));
    QVERIFY(timer.elapsed() < 6000);
    QVERIFY(PageFixture::waitFor([&] { return lastApplied(page).value("autoStart") == false; }));
    QCOMPARE(page.storedDocument().value("autoStart"), QJsonValue(false));

    // Added again from outside: the same the other way.
    QVERIFY(platform::setAutostartRegistered(appRegistryName(), true, "/opt/todo/todo", "Todo"));
    QVERIFY(PageFixture::waitFor([&] { return log.contains("auto-start changed externally: true"); },
                                 7000));
    QVERIFY(PageFixture::waitFor([&] { return lastApplied(page).value("autoStart") == true; }));
}

void TestShellServices::lostCardIsBroughtBack()
{
    LogCapture log;
    PageFixture page;
    page.launch(document({{"win", QJsonObject{{"opacity", 12}}}}), PageFixture::fixturePage(),
                [](AppBridge &bridge) {
                    // Something took the card away before it ever showed.
                    if (OverlayWindow *w = bridge.overlayWindow())
                        w->hide();
                });
    QVERIFY(PageFixture::waitFor([&] { return log.contains("startup fallback applied"); }, 8000));
    OverlayWindow *w = page.bridge().overlayWindow();
    // The default corner of the test display's 1920 x 1080 work area: the
    // 470 wide window 32 from its last pixel column, 96 from its top.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
    QCOMPARE(w->windowRect(), QRect(1417, 96, 470, 620));
    QVERIFY(w->isVisible());
    QCOMPARE(w->opacity(), 0.30);   // a stored opacity below 30 is shown at 30 %
    QVERIFY(!log.contains("startup visibility ok"));
}

void TestShellServices::cardSceneFailsToLoad()
{
    LogCapture log;
    PageFixture page;
    page.launch(document(), PageFixture::fixturePage(), {}, [](AppBridge &bridge) {
        bridge.setOverlayScene(QUrl::fromLocalFile(QStringLiteral(TODO_FIXTURES_DIR "/BrokenCard.qml")));
    });
    QVERIFY(PageFixture::waitFor([&] {
        return log.contains("tray notice: \"Interface failed to load\" \"Page resources are missing "
                            "or damaged. Reinstall the app; see todo.log for details.\"");
    }, 5000));
    QVERIFY(log.contains("QML load failed, interface may stay blank"));
    QCOMPARE(log.lines().filter("Interface failed to load").size(), 1);
}

void TestShellServices::cardSceneNeverReady()
{
    LogCapture log;
    PageFixture page;
    page.launch(document(), PageFixture::fixturePage(), {}, [](AppBridge &bridge) {
        bridge.setOverlayScene(QUrl::fromLocalFile(QStringLiteral(TODO_FIXTURES_DIR "/SilentCard.qml")));
    });
    // The card drew but never reported: revealed at 4 s without its page.
    QVERIFY(PageFixture::waitFor([&] { return log.contains("first frame revealed: \"overlay\""); }, 6000));
    QVERIFY(!log.contains("first-frame timeout without any swapped frame: \"overlay\""));
    QVERIFY(PageFixture::waitFor([&] { return log.contains("startup visibility ok: overlay"); }, 7000));
    QVERIFY(PageFixture::waitFor([&] {
        return log.contains("startup fallback: overlay page not ready in 12s, keeping main hidden");
    }, 9000));
    QVERIFY(log.contains("tray notice: \"Floating window is slow to load\" \"Wait a moment, or use "
                         "\\\"Show floating window\\\" from the tray to retry.\""));
    QCOMPARE(log.lines().filter("Floating window is slow to load").size(), 1);
    QVERIFY(!page.mainWindow());   // not even made: nothing needed it
}

TODO_WEBENGINE_TEST_MAIN(TestShellServices)
#include "tst_shellservices.moc"
