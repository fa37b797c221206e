// The window manager layer against a real X display: states as the window
// manager reports them, visibility read-backs, and the behaviour without any
// window manager (TODO_EXPECT_NO_WM=1: a private display where none runs).

#include "platform/windowmanager.h"

#include "common/testdisplay.h"
#include "common/testhome.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace wm = platform::wm;

namespace {

// Runs before main(), because the platform plugin is chosen when QTEST_MAIN builds the application
// object.
Q_CONSTRUCTOR_FUNCTION(useOffscreenWithoutDisplay)

constexpr quint32 kAllDesktops = 0xFFFFFFFFu;

// A frameless tool window like the card.
class Card : public QRasterWindow
{
public:
    Card()
    {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        setGeometry(200, 160, 340, 300);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 120, 200));
    }
};

// A tool that gives no output yields an empty string, in which windowIdIn() then finds no id and
// returns 0.
QString run(const QString &program, const QStringList &args)
{
    return QString::fromLocal8Bit(toolOutput(program, args).value_or(QByteArray()));
}

// The first hexadecimal window id in a line of xprop or xwininfo output.
quintptr windowIdIn(const QString &text, const QString &marker)
{
    // The dot does not match a line break, so the id has to stand on the marker's own line. With
    // the marker "Window id:", the text "Window id: 0x1e7 (root)" gives 0x1e7, which is 487.
    const QRegularExpression re(QRegularExpression::escape(marker) + QStringLiteral(".*?(0x[0-9a-fA-F]+)"));
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

enum class State { Above, Below, SkipTaskbarAndPager, AllDesktops };

// Returns what the layer says about sending the request. Whether the window manager acted on it is
// a separate question, which reported() answers.
bool request(State state, QWindow *window, bool on)
{
    switch (state) {
    case State::Above: return wm::setAbove(window, on);
    case State::Below: return wm::setBelow(window, on);
    case State::SkipTaskbarAndPager: return wm::setSkipTaskbarAndPager(window, on);
    case State::AllDesktops: return wm::setOnAllDesktops(window, on);
    }
    return false;
}

// The window manager reports the state: names for the layered states, the
// workspace for "all desktops" (openbox keeps no sticky state name).
bool reported(State state, QWindow *window)
{
    // Read anew on each call, so the function can be polled with QTRY_VERIFY.
    const QStringList names = wm::stateNames(window->winId());
    switch (state) {
    case State::Above: return names.contains(QLatin1String("_NET_WM_STATE_ABOVE"));
    case State::Below: return names.contains(QLatin1String("_NET_WM_STATE_BELOW"));
    case State::SkipTaskbarAndPager:
        // One request sets both states, so one name alone is not enough.
        return names.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"))
            && names.contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"));
    case State::AllDesktops: return wm::desktopOf(window->winId()) == kAllDesktops;
    }
    return false;
}

} // namespace

// Needed for State to serve as a test data column, and it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(State)

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostIsTheRootOfARunningManager();
    void statesFollowRequests_data();
    void statesFollowRequests();
    void xpropAgrees();
    void visibilityReadBack();
    void showDesktopHidesAndReshowBringsBack();
    void destroyedWindowNoLongerExists();
    void withoutWindowManager();
    void staleManagerPropertyIsNoHost();

private:
    TestHome m_home;
};

void TestWindowManager::initTestCase()
{
    // A skip or failure in initTestCase() keeps all the test functions from running, so none of
    // them has to check the platform again.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    if (expectNoWm())
        QVERIFY2(wm::desktopHost() == 0, "a window manager runs on the private display");
}

void TestWindowManager::hostIsTheRootOfARunningManager()
{
    REQUIRE_EWMH_MANAGER();
    if (!hasTool("xprop") || !hasTool("xwininfo"))
        QSKIP("xprop and xwininfo are needed");
    // Both ids are read with outside tools, so the layer is compared with a reading that does not
    // pass through its own code.
    const quintptr root = windowIdIn(run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}),
                                     QStringLiteral("Window id:"));
    const quintptr check = windowIdIn(
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}),
        QStringLiteral("window id #"));
    // A failed parse gives 0, and so does a missing host. Without this check the two zeros would
    // agree and the test would pass.
    QVERIFY(root != 0);
    QCOMPARE(wm::desktopHost(), root);
    QCOMPARE(wm::windowManagerId(), check);
}

void TestWindowManager::statesFollowRequests_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("beforeMap");

    const std::pair<const char *, State> states[] = {
        {"above", State::Above},
        {"below", State::Below},
        {"skip taskbar and pager", State::SkipTaskbarAndPager},
        {"all desktops", State::AllDesktops},
    };
    // Four states with two moments each make eight rows, named for example "above, mapped window".
    for (const auto &[name, state] : states) {
        QTest::addRow("%s, mapped window", name) << state << false;
        QTest::addRow("%s, before the window is mapped", name) << state << true;
    }
}

void TestWindowManager::statesFollowRequests()
{
    REQUIRE_EWMH_MANAGER();
    QFETCH(State, state);
    QFETCH(bool, beforeMap);

    Card card;
    // The request comes before show(), so the layer has to make it count for a window that is not
    // mapped yet.
    if (beforeMap)
        QVERIFY(request(state, &card, true));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    if (!beforeMap) {
        // Shows that the state is off at first; otherwise the wait below could succeed without the
        // request having done anything.
        QVERIFY(!reported(state, &card));
        QVERIFY(request(state, &card, true));
    }
    // The window manager is another process and answers in its own time, so the state is polled.
    QTRY_VERIFY(reported(state, &card));

    QVERIFY(request(state, &card, false));
    QTRY_VERIFY(!reported(state, &card));
}

void TestWindowManager::xpropAgrees()
{
    REQUIRE_EWMH_MANAGER();
    if (!hasTool("xprop"))
        QSKIP("xprop is needed");
    Card card;
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(wm::setBelow(&card, true));
    QVERIFY(wm::setOnAllDesktops(&card, true));
    QVERIFY(wm::setSkipTaskbarAndPager(&card, true));
    // All three states have to be in place first, because xprop is run only once and is not
    // polled.
    QTRY_VERIFY(reported(State::Below, &card) && reported(State::AllDesktops, &card)
                && reported(State::SkipTaskbarAndPager, &card));

    const QString out = run(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), QString::number(card.winId()),
                             QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_WM_DESKTOP")});
    for (const QString &name : wm::stateNames(card.winId()))
        QVERIFY2(out.contains(name), qPrintable(out));
    // The loop above would pass with an empty list of names, so one state is also asked for by
    // name.
    QVERIFY2(out.contains(QLatin1String("_NET_WM_STATE_BELOW")), qPrintable(out));
    // 4294967295 is 0xFFFFFFFF in decimal, the value of kAllDesktops.
    QVERIFY2(out.contains(QLatin1String("_NET_WM_DESKTOP(CARDINAL) = 4294967295")), qPrintable(out));
}

void TestWindowManager::visibilityReadBack()
{
    REQUIRE_EWMH_MANAGER();
    Card card;
    // The order matters: card.winId() would create the native window, so these checks come before
    // anything that uses it.
    QVERIFY(!wm::isShown(&card));            // no native window yet
    QVERIFY(!wm::nativeWindowExists(&card));
    QVERIFY(!card.handle());                 // and the read-backs made none

    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(wm::isShown(&card));
    QVERIFY(!wm::isHiddenByWindowManager(&card));

    // Hidden by the program: withdrawn, which is not hidden by the manager
    // once the manager has let the window go (it unmaps before that).
    card.hide();
    QTRY_VERIFY(!wm::isShown(&card));
    QTRY_VERIFY(!wm::isHiddenByWindowManager(&card));

    card.show();
    QTRY_VERIFY(wm::isShown(&card));
    // Minimizing leaves the window in the manager's care, unlike hide(), so this time it does
    // count as hidden by the manager.
    card.showMinimized();
    QTRY_VERIFY(wm::isHiddenByWindowManager(&card));
    QVERIFY(!wm::isShown(&card));
    QVERIFY(wm::stateNames(card.winId()).contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
}

void TestWindowManager::showDesktopHidesAndReshowBringsBack()
{
    REQUIRE_EWMH_MANAGER();
    if (!hasTool("wmctrl"))
        QSKIP("wmctrl is needed");
    Card card;
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(wm::setBelow(&card, true));
    QTRY_VERIFY(reported(State::Below, &card));

    // Runs on each way out, a failed check included, so the display is not left in show-desktop
    // mode for the tests that follow.
    const auto showDesktopOff = qScopeGuard([] {
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("off")});
    });
    QCOMPARE(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-k"), QStringLiteral("on")}), 0);
    QTRY_VERIFY(wm::isHiddenByWindowManager(&card));
    QVERIFY(!wm::isShown(&card));
    QVERIFY(card.isVisible());               // Qt still means it to be shown

    QVERIFY(wm::reshow(&card));
    QTRY_VERIFY(wm::isShown(&card));
    QVERIFY(!wm::isHiddenByWindowManager(&card));
    // The window has to return in its old layer, without a new request for it.
    QVERIFY(reported(State::Below, &card));
}

void TestWindowManager::destroyedWindowNoLongerExists()
{
    REQUIRE_EWMH_MANAGER();
    if (!hasTool("xdotool"))
        QSKIP("xdotool is needed");
    auto card = std::make_unique<Card>();
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    QVERIFY(wm::nativeWindowExists(card.get()));

    // The X window is destroyed from outside while the QWindow object lives on, so its stored id
    // now names nothing.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("windowclose"), QString::number(card->winId())}), 0);
    QTRY_VERIFY(!wm::nativeWindowExists(card.get()));
    QVERIFY(!wm::isShown(card.get()));
    QVERIFY(!wm::isHiddenByWindowManager(card.get()));
    // Requests to a window that is gone report failure, so a caller can tell that nothing was
    // sent.
    QVERIFY(!wm::setBelow(card.get(), true));
    QVERIFY(!wm::reshow(card.get()));
}

void TestWindowManager::withoutWindowManager()
{
    // Asks the display itself and not the environment variable, so the test runs wherever no
    // manager is found.
    if (wm::windowManagerId() != 0)
        QSKIP("a window manager runs on this display");
    QCOMPARE(wm::desktopHost(), quintptr(0));

    Card card;
    QVERIFY(!wm::setBelow(&card, true));     // also before the window is mapped
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(wm::nativeWindowExists(&card));
    QVERIFY(wm::isShown(&card));             // mapped by itself
    QVERIFY(!wm::isHiddenByWindowManager(&card));
    // With the window mapped the answers stay the same: there is no manager to carry out a
    // request, so each one is refused.
    QVERIFY(!wm::setAbove(&card, true));
    QVERIFY(!wm::setBelow(&card, true));
    QVERIFY(!wm::setOnAllDesktops(&card, true));
    QVERIFY(!wm::setSkipTaskbarAndPager(&card, true));
    QVERIFY(!wm::reshow(&card));
    QVERIFY(wm::stateNames(card.winId()).isEmpty());
    QCOMPARE(wm::desktopOf(card.winId()), quint32(0));
}

// A window manager that died leaves its root property behind, naming a window
// that is gone: that is no host.
void TestWindowManager::staleManagerPropertyIsNoHost()
{
    if (!expectNoWm())
        QSKIP("starts its own window manager: only on a private display");
    if (!hasTool("openbox") || !hasTool("xprop"))
        QSKIP("openbox and xprop are needed");

    OwnWindowManager manager;
    QVERIFY(manager.start());
    // The manager needs time to announce itself after its start.
    QTRY_VERIFY(wm::desktopHost() != 0);
    // Kept for the last check, which needs the id after the manager is gone.
    const quintptr check = wm::windowManagerId();
    QVERIFY(check != 0);

    manager.kill();
    QTRY_COMPARE(wm::desktopHost(), quintptr(0));
    QCOMPARE(wm::windowManagerId(), quintptr(0));
    const QString root = run(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // The root property still names the dead manager's window. The zeros above therefore come from
    // noticing that the window is gone, not from a missing property.
    QCOMPARE(windowIdIn(root, QStringLiteral("window id #")), check);
}

QTEST_MAIN(TestWindowManager)
#include "tst_windowmanager.moc"
