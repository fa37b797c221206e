// The main window on its own, on the test display under its window manager:
// made hidden and centred by the main-window rule, shown through its reveal,
// closed into the tray or to quit, minimised and brought back, kept inside
// the work area.

#include "shell/mainsurface.h"

#include "common/logcapture.h"
#include "common/screenprobe.h"
#include "platform/windowmanager.h"
#include "common/testdisplay.h"
#include "surfacetest.h"
#include "shell/mainwindowview.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

const char kScene[] = TODO_FIXTURES_DIR "/PlainScene.qml";

struct MainRig
{
    explicit MainRig(bool closeHidesToTray = true)
    {
        main.create(QUrl::fromLocalFile(QString::fromLatin1(kScene)), {},
                    platform::wm::compositingManagerRunning(), closeHidesToTray);
    }

    MainWindowView *window() const { return main.window(); }
    bool passesInput() const { return window()->flags().testFlag(Qt::WindowTransparentForInput); }
    // Shown and revealed as on the first show: its frame, its page's ready report, the delay.
    bool showRevealed()
    {
        main.show();
        main.setReady();
        return surfacetest::revealNow(main);
    }

    MainSurface main{[] { return false; }};
};

} // namespace

class TestMainSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_EWMH_MANAGER();
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
    }

    // Made hidden at opacity 0, 960 x 640 in the middle of the work area.
    void madeHiddenAndCentred()
    {
        LogCapture log;
        MainRig rig;
        MainWindowView *w = rig.window();
        QCOMPARE(w->geometry(), QRect(480, 220, 960, 640));
        QCOMPARE(w->minimumSize(), QSize(760, 520));
        QVERIFY(!w->isVisible());
        QCOMPARE(w->opacity(), 0.0);
        QVERIFY(log.contains("main window kept hidden at startup"));
        QVERIFY(!log.contains("first-frame reveal armed"));
    }

    // The first show keeps it invisible and click-through until its first
    // frame and its page's ready report; then it is opaque and takes clicks.
    void firstShowRevealsAfterItsFrame()
    {
        LogCapture log;
        MainRig rig;
        MainWindowView *w = rig.window();
        rig.main.show();
        QVERIFY(w->isVisible());
        QCOMPARE(w->opacity(), 0.0);
        QVERIFY(rig.passesInput());
        QVERIFY(log.contains("first-frame reveal armed: \"main\""));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(480, 220, 960, 640));

        rig.main.setReady();
        QVERIFY(surfacetest::revealNow(rig.main));
        QCOMPARE(w->opacity(), 1.0);
        QVERIFY(!rig.passesInput());
        QVERIFY(log.contains("first frame revealed: \"main\" opacity: 100 topmost: false dock: \"-\""));

        // Closed into the tray and shown again: opaque at once.
        rig.main.close();
        QVERIFY(!w->isVisible());
        rig.main.show();
        QVERIFY(w->isVisible());
        QCOMPARE(w->opacity(), 1.0);
        QVERIFY(!rig.passesInput());
    }

    // Someone typing on another window while the main window opens keeps the
    // keyboard until the main window is revealed; then the main window has it.
    void keyboardStaysUntilRevealed()
    {
        QQuickView typing(QUrl::fromLocalFile(QString::fromLatin1(kScene)));
        typing.setGeometry(20, 20, 300, 200);
        typing.show();
        typing.requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), &typing);

        MainRig rig;
        MainWindowView *w = rig.window();
        rig.main.show();
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(480, 220, 960, 640));
        // Mapping is where a window manager hands over the keyboard: give it the time.
        QTest::qWait(300);
        QCOMPARE(QGuiApplication::focusWindow(), &typing);

        rig.main.setReady();
        QVERIFY(surfacetest::revealNow(rig.main));
        QTRY_COMPARE(QGuiApplication::focusWindow(), w);
    }

    // Closing hides it while the tray can bring it back, and quits otherwise;
    // the tray's switch is followed after the window was made.
    void closeFollowsTheTray_data()
    {
        QTest::addColumn<bool>("trayAtStart");
        QTest::addColumn<bool>("trayNow");
        QTest::newRow("tray icon") << true << true;
        QTest::newRow("no tray icon") << false << false;
        QTest::newRow("tray icon switched off") << true << false;
        QTest::newRow("tray icon switched on") << false << true;
    }

    void closeFollowsTheTray()
    {
        QFETCH(bool, trayAtStart);
        QFETCH(bool, trayNow);
        LogCapture log;
        MainRig rig(trayAtStart);
        if (trayNow != trayAtStart)
            rig.main.setCloseHidesToTray(trayNow);
        QVERIFY(rig.showRevealed());
        QSignalSpy quits(&rig.main, &MainSurface::closeToQuit);
        rig.main.close();
        QCOMPARE(quits.count(), trayNow ? 0 : 1);
        QCOMPARE(log.contains("main window hidden to tray"), trayNow);
        if (trayNow)
            QVERIFY(!rig.window()->isVisible());
    }

    // Minimised from the page's title area and brought back to the front.
    void minimisedAndBroughtBack()
    {
        MainRig rig;
        QVERIFY(rig.showRevealed());
        MainWindowView *w = rig.window();
        QTRY_VERIFY(platform::wm::isShown(w));
        rig.main.minimize();
        QTRY_VERIFY(w->windowStates().testFlag(Qt::WindowMinimized));
        // Qt marks it minimised at once; the window manager hides it a moment later.
        QTRY_VERIFY(!platform::wm::isShown(w));
        rig.main.bringToFront();
        QVERIFY(!w->windowStates().testFlag(Qt::WindowMinimized));
        QTRY_VERIFY(platform::wm::isShown(w));
    }

    // A window that no longer fits the work area (after a screen change) is
    // moved back in no further than needed.
    void clampedIntoTheWorkArea()
    {
        MainRig rig;
        QVERIFY(rig.showRevealed());
        MainWindowView *w = rig.window();
        w->setPosition(1500, 900);
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(1500, 900, 960, 640));
        LogCapture log;
        rig.main.clampToScreens();
        QCOMPARE(w->geometry(), QRect(960, 440, 960, 640));
        QVERIFY(log.contains("main window clamped to QRect(960,440 960x640) in QRect(0,0 1920x1080)"));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(960, 440, 960, 640));

        log.clear();
        rig.main.clampToScreens();   // fits now: left where it is
        QVERIFY(!log.contains("main window clamped"));
    }
};

QTEST_MAIN(TestMainSurface)
#include "tst_mainsurface.moc"
