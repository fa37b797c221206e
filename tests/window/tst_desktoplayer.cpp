// The desktop layer on a real X display under a real EWMH window manager:
// mounting flips the window manager's states, "show desktop" and a destroyed
// window are answered by the watchdog. With TODO_EXPECT_NO_WM=1 the program
// runs on a private display without a window manager, and may start its own.

#include "window/desktoplayer.h"

#include "platform/windowmanager.h"

#include "common/logcapture.h"
#include "common/testdisplay.h"
#include "common/testhome.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using desktopzorder::DesktopLayer;
namespace wm = platform::wm;

namespace {

// Runs during static initialisation, before QTEST_MAIN builds the application object, because the
// platform plugin is picked when that object is constructed and cannot be switched afterwards.
Q_CONSTRUCTOR_FUNCTION(useOffscreenWithoutDisplay)

constexpr quint32 kAllDesktops = 0xFFFFFFFFu;
// Tests that wait for the watchdog shorten its interval to this; the default five seconds of a
// QTRY macro then hold about fifty ticks.
constexpr int kFastTickMs = 100;

const QString kBelow = QStringLiteral("_NET_WM_STATE_BELOW");
const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");
const QString kSkipTaskbar = QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR");
const QString kSkipPager = QStringLiteral("_NET_WM_STATE_SKIP_PAGER");

class Card : public QRasterWindow
{
public:
    Card()
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        setGeometry(120, 140, 340, 300);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(200, 120, 40));
    }
};

// A card window and its layer, bound through the hooks the way the overlay
// window binds them; counts the repaint and restyle requests.
struct Rig
{
    // Declared before the layer, so it is destroyed after it: members go in reverse order, and the
    // layer's destructor can still reach the window and the counters through its hooks.
    Card window;
    int updates = 0;
    int restyles = 0;
    // Answer for the isVisible hook: what the application wants, kept apart from whether the
    // window manager currently shows the window.
    bool meantVisible = true;
    std::unique_ptr<DesktopLayer> layer;

    // The hooks capture this, so a Rig has to stay at its address; the QWindow member already
    // rules out copying and moving it.
    Rig()
    {
        DesktopLayer::Hooks hooks;
        hooks.window = [this] { return static_cast<QWindow *>(&window); };
        hooks.geometry = [this] { return window.geometry(); };
        hooks.devicePixelRatio = [this] { return window.devicePixelRatio(); };
        hooks.update = [this] { ++updates; };
        hooks.isVisible = [this] { return meantVisible; };
        hooks.restyle = [this] { ++restyles; };
        layer = std::make_unique<DesktopLayer>(hooks);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // The timers are reached as named children of the layer; findChild() gives null when the name
    // there no longer matches.
    QTimer *watchdog() const { return layer->findChild<QTimer *>(QStringLiteral("watchdog")); }
    QTimer *focusGuard() const { return layer->findChild<QTimer *>(QStringLiteral("focusGuard")); }
    QStringList states() const { return wm::stateNames(window.winId()); }
    // Checks the whole docked state at once: below and not above, absent from taskbar and pager,
    // and on all desktops. The window manager sets these asynchronously, so after a mount it is
    // polled with a QTRY macro.
    bool docked() const
    {
        const QStringList s = states();
        return s.contains(kBelow) && !s.contains(kAbove) && s.contains(kSkipTaskbar)
            && s.contains(kSkipPager) && wm::desktopOf(window.winId()) == kAllDesktops;
    }
    // Not the negation of docked(): a window with half of its states removed satisfies neither, so
    // a partial undock is noticed.
    bool undocked() const
    {
        const QStringList s = states();
        return !s.contains(kBelow) && !s.contains(kSkipTaskbar) && !s.contains(kSkipPager)
            && wm::desktopOf(window.winId()) != kAllDesktops;
    }
};

// Leaves the window manager's show-desktop mode whatever the test did.
struct ShowDesktop
{
    bool on()
    {
        return QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("on")}) == 0;
    }
    // Also runs when a failed check returns early from the test. Show-desktop is a mode of the
    // whole display, so left on it would hide the windows of the next row or test.
    ~ShowDesktop()
    {
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("off")});
    }
};

} // namespace

// Each test that mounts builds its own Rig, so no mounted state passes from one to the next. Qt
// Test runs the slots in declaration order: withoutWindowManager() looks at the private display
// before replacedWindowManagerGetsTheStatesAgain() starts managers there. Tests whose display or
// tools do not fit skip themselves.
class TestDesktopLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mountAndUnmountFlipStates();
    void flagChangesKeepTheCardBelow();
    void destroyingTheLayerUndocks();
    void geometryWhileMounted_data();
    void geometryWhileMounted();
    void showDesktop_data();
    void showDesktop();
    void destroyedWindowIsLost();
    void withoutWindowManager();
    void replacedWindowManagerGetsTheStatesAgain();

private:
    TestHome m_home;
};

void TestDesktopLayer::initTestCase()
{
    // A skip or a failure in initTestCase() keeps Qt Test from running the other test functions,
    // so this one check covers them.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    if (expectNoWm())
        QVERIFY2(wm::desktopHost() == 0, "a window manager runs on the private display");
}

void TestDesktopLayer::mountAndUnmountFlipStates()
{
    REQUIRE_EWMH_MANAGER();
    Rig rig;
    QVERIFY(rig.show());
    QVERIFY(wm::setAbove(&rig.window, true));   // pinned on top before docking
    // Above has to be in place first, otherwise docked() could not show that mounting removes it.
    QTRY_VERIFY(rig.states().contains(kAbove));

    LogCapture log;
    QSignalSpy mounted(rig.layer.get(), &DesktopLayer::mountedChanged);
    QSignalSpy host(rig.layer.get(), &DesktopLayer::hostChanged);
    QVERIFY(rig.layer->mount());
    QVERIFY(rig.layer->isMounted());
    QCOMPARE(mounted.count(), 1);
    QCOMPARE(mounted.at(0).at(0).toBool(), true);
    QCOMPARE(host.count(), 1);
    QCOMPARE(host.at(0).at(0).value<quintptr>(), wm::desktopHost());
    QVERIFY(log.contains(QStringLiteral("desktop layer mounted at")));
    QVERIFY(log.lines().at(log.indexOf(QStringLiteral("desktop layer mounted at")))
                .contains(QStringLiteral("host %1").arg(wm::desktopHost())));
    QVERIFY(rig.restyles >= 1);
    QVERIFY(rig.watchdog()->isActive());
    QCOMPARE(rig.watchdog()->interval(), DesktopLayer::kWatchdogMs);
    // The layer's own state flips inside mount(), but the X properties follow once the window
    // manager has handled the requests, hence the polling; on timeout the message lists the states
    // found.
    QTRY_VERIFY2(rig.docked(), qPrintable(rig.states().join(u' ')));
    QCOMPARE(rig.layer->mountedRect(), rig.window.geometry());

    rig.layer->unmount();
    QVERIFY(!rig.layer->isMounted());
    QCOMPARE(mounted.count(), 2);
    QCOMPARE(mounted.at(1).at(0).toBool(), false);
    QVERIFY(log.contains(QStringLiteral("desktop layer unmounted at")));
    QVERIFY(!rig.watchdog()->isActive());
    QVERIFY(rig.layer->mountedRect().isEmpty());
    // Qt's flag is checked as well as the X state: left set, it would ask for the bottom layer
    // again when Qt next applies the window flags.
    QVERIFY(!(rig.window.flags() & Qt::WindowStaysOnBottomHint));
    QTRY_VERIFY2(rig.undocked(), qPrintable(rig.states().join(u' ')));

    rig.layer->unmount();                         // not mounted: nothing to say
    QCOMPARE(mounted.count(), 2);
}

// Qt re-sends above/below with every flag change (click-through, focus): the
// docked card must stay below through them.
void TestDesktopLayer::flagChangesKeepTheCardBelow()
{
    REQUIRE_EWMH_MANAGER();
    Rig rig;
    QVERIFY(rig.show());
    QVERIFY(rig.layer->mount());
    QTRY_VERIFY(rig.docked());

    rig.window.setFlag(Qt::WindowTransparentForInput, true);
    // The window manager answers in order: once this later request shows, the
    // flag change has been dealt with too.
    QVERIFY(wm::setOnAllDesktops(&rig.window, false));
    QTRY_VERIFY(wm::desktopOf(rig.window.winId()) != kAllDesktops);
    // docked() cannot be used here, because the request above has taken the window off all
    // desktops.
    QVERIFY2(rig.states().contains(kBelow), qPrintable(rig.states().join(u' ')));
}

void TestDesktopLayer::destroyingTheLayerUndocks()
{
    REQUIRE_EWMH_MANAGER();
    Rig rig;
    QVERIFY(rig.show());
    QVERIFY(rig.layer->mount());
    QTRY_VERIFY(rig.docked());

    QSignalSpy mounted(rig.layer.get(), &DesktopLayer::mountedChanged);
    // The spy keeps its records after the sender is gone, so a signal emitted during destruction
    // can still be counted. The window outlives the layer here, which lets the test see the states
    // being withdrawn.
    rig.layer.reset();
    QCOMPARE(mounted.count(), 1);
    QCOMPARE(mounted.at(0).at(0).toBool(), false);
    QTRY_VERIFY(rig.undocked());
}

void TestDesktopLayer::geometryWhileMounted_data()
{
    QTest::addColumn<bool>("mount");
    QTest::addRow("mounted") << true;
    QTest::addRow("not mounted") << false;
}

void TestDesktopLayer::geometryWhileMounted()
{
    REQUIRE_EWMH_MANAGER();
    QFETCH(bool, mount);
    Rig rig;
    QVERIFY(rig.show());
    if (mount)
        QVERIFY(rig.layer->mount());
    const QRect start = rig.window.geometry();

    const QPoint to(300, 260);
    // moveTo() returns whether it acted, so the row's flag is the expected result: true when
    // mounted, false otherwise.
    QCOMPARE(rig.layer->moveTo(to), mount);
    const QRect rect(260, 220, 380, 320);
    if (mount) {
        QTRY_COMPARE(rig.window.position(), to);
        QVERIFY(rig.layer->setGeometry(rect));
        QTRY_COMPARE(rig.window.geometry(), rect);
        QCOMPARE(rig.layer->mountedRect(), rect);
        QVERIFY(rig.layer->resize(QSize(360, 310)));
        QTRY_COMPARE(rig.window.geometry(), QRect(rect.topLeft(), QSize(360, 310)));
    } else {
        QVERIFY(!rig.layer->setGeometry(rect));
        QVERIFY(!rig.layer->resize(QSize(360, 310)));
        QCOMPARE(rig.window.geometry(), start);
        QVERIFY(rig.layer->mountedRect().isEmpty());
    }
}

void TestDesktopLayer::showDesktop_data()
{
    QTest::addColumn<bool>("meantVisible");
    QTest::addRow("card meant to be visible comes back") << true;
    QTest::addRow("card meant to be hidden stays away") << false;
}

void TestDesktopLayer::showDesktop()
{
    REQUIRE_EWMH_MANAGER();
    if (!hasTool("wmctrl"))
        QSKIP("wmctrl is needed");
    QFETCH(bool, meantVisible);
    Rig rig;
    QVERIFY(rig.show());
    QVERIFY(rig.layer->mount());
    QTRY_VERIFY(rig.docked());
    // Changing the interval of a running timer restarts it, so the fast ticks apply from here on.
    rig.watchdog()->setInterval(kFastTickMs);
    rig.meantVisible = meantVisible;
    const int updatesBefore = rig.updates;

    LogCapture log;
    // Declared after the Rig and thus destroyed first: the mode ends while the window still
    // exists.
    ShowDesktop showDesktop;
    QVERIFY(showDesktop.on());
    const QString reshown = QStringLiteral("desktop layer window re-shown (hidden by host or shell)");
    if (meantVisible) {
        QTRY_VERIFY(log.contains(reshown));
        QTRY_VERIFY(wm::isShown(&rig.window));
        QVERIFY(rig.updates > updatesBefore);
        // Back without taking the focus, and able to take it again later.
        QTRY_VERIFY(!rig.focusGuard()->isActive());
        QVERIFY(!(rig.window.flags() & Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!rig.window.isActive());
        QVERIFY(rig.docked());
    } else {
        QTRY_VERIFY(wm::isHiddenByWindowManager(&rig.window));
        // The spy starts after the window is known to be hidden, so the three counted ticks met a
        // hidden window and left it alone.
        QSignalSpy ticks(rig.watchdog(), &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 3);
        QVERIFY(!log.contains(reshown));
        QVERIFY(!wm::isShown(&rig.window));
        QVERIFY(rig.layer->isMounted());
    }
}

void TestDesktopLayer::destroyedWindowIsLost()
{
    REQUIRE_EWMH_MANAGER();
    if (!hasTool("xdotool"))
        QSKIP("xdotool is needed");
    Rig rig;
    QVERIFY(rig.show());
    QVERIFY(rig.layer->mount());
    rig.watchdog()->setInterval(kFastTickMs);

    LogCapture log;
    QSignalSpy mounted(rig.layer.get(), &DesktopLayer::mountedChanged);
    QSignalSpy lost(rig.layer.get(), &DesktopLayer::hostLost);
    // xdotool destroys the X window behind Qt's back. execute() blocks without running this
    // thread's timers, so the watchdog cannot report the loss before wait() starts listening for
    // it.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("windowclose"), QString::number(rig.window.winId())}), 0);
    QVERIFY(lost.wait());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(mounted.count(), 1);
    QCOMPARE(mounted.at(0).at(0).toBool(), false);
    QVERIFY(log.contains(QStringLiteral("desktop layer window lost while mounted")));
    QVERIFY(!rig.layer->isMounted());
    QVERIFY(!rig.watchdog()->isActive());
    QVERIFY(rig.layer->mountedRect().isEmpty());
    // A native window made anew must not start on the desktop layer.
    QVERIFY(!(rig.window.flags() & Qt::WindowStaysOnBottomHint));
    // Qt still holds its handle to the X window that is gone; this releases it before the Rig is
    // torn down.
    rig.window.destroy();
}

void TestDesktopLayer::withoutWindowManager()
{
    if (wm::desktopHost() != 0)
        QSKIP("a window manager runs on this display");
    Rig rig;
    QVERIFY(rig.show());

    LogCapture log;
    QSignalSpy mounted(rig.layer.get(), &DesktopLayer::mountedChanged);
    QSignalSpy host(rig.layer.get(), &DesktopLayer::hostChanged);
    QVERIFY(!rig.layer->mount());
    QVERIFY(log.contains(QStringLiteral("desktop host not found, keep normal layer")));
    // A refused mount reports false even though nothing was mounted, unlike a repeated unmount(),
    // which stays silent.
    QCOMPARE(mounted.count(), 1);
    QCOMPARE(mounted.at(0).at(0).toBool(), false);
    QCOMPARE(host.count(), 0);
    QVERIFY(!rig.layer->isMounted());
    QVERIFY(!rig.watchdog()->isActive());
    QVERIFY(!rig.layer->moveTo(QPoint(10, 10)));
    QVERIFY(!rig.layer->ensureShown());
    QVERIFY(!(rig.window.flags() & Qt::WindowStaysOnBottomHint));
    QVERIFY(wm::isShown(&rig.window));           // still an ordinary window
}

// A new window manager knows nothing of the last one's promises: the next
// tick hands it the states again.
void TestDesktopLayer::replacedWindowManagerGetsTheStatesAgain()
{
    if (!expectNoWm())
        QSKIP("starts its own window managers: only on a private display");
    if (!hasTool("openbox"))
        QSKIP("openbox is needed");

    OwnWindowManager first;
    QVERIFY(first.start());
    QTRY_VERIFY(first.isReady());
    QVERIFY(wm::desktopHost() != 0);
    // Kept to prove later that the manager really changed: a non-zero id alone would also fit the
    // first one.
    const quintptr firstManager = wm::windowManagerId();

    Rig rig;
    QVERIFY(rig.show());
    QVERIFY(rig.layer->mount());
    QTRY_VERIFY(rig.docked());

    // The states are dropped behind the layer's back, then the manager changes.
    rig.watchdog()->stop();
    // With the watchdog stopped, no tick can put the state back before the manager is replaced, so
    // its return at the end comes from the re-attach.
    QVERIFY(wm::setBelow(&rig.window, false));
    QTRY_VERIFY(!rig.states().contains(kBelow));

    LogCapture log;
    QSignalSpy host(rig.layer.get(), &DesktopLayer::hostChanged);
    OwnWindowManager second;
    QVERIFY(second.start({QStringLiteral("--replace")}));
    QTRY_VERIFY(second.isReady());
    QVERIFY(wm::windowManagerId() != 0 && wm::windowManagerId() != firstManager);

    rig.watchdog()->setInterval(kFastTickMs);
    // Restarted once the second manager is ready, so that the tick meets a changed and working
    // manager.
    rig.watchdog()->start();
    QTRY_VERIFY(log.contains(QStringLiteral("desktop host changed, re-attach window")));
    QCOMPARE(host.count(), 1);
    QCOMPARE(host.at(0).at(0).value<quintptr>(), wm::desktopHost());
    QVERIFY(rig.layer->isMounted());
    QTRY_VERIFY2(rig.docked(), qPrintable(rig.states().join(u' ')));
}

QTEST_MAIN(TestDesktopLayer)
#include "tst_desktoplayer.moc"
