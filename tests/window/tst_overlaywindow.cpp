// The card's window on a real display under a real window manager: edges,
// taps and drags, stale gestures, size limits, click-through, settling,
// manual resizing and dock-mode normalisation.

#include "window/overlaywindow.h"

#include "common/logcapture.h"
#include "common/testfiles.h"
#include "platform/windowmanager.h"
#include "common/testhome.h"

#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the window manager's interactive move and resize, which would
// take the real pointer away from the synthesized input of these tests.
class ProbeWindow : public OverlayWindow
{
public:
    // True by default, so a drag counts as taken over by the window manager. The stale gesture
    // test sets it to false to reach the window's own drag handling.
    bool systemMoveResult = true;
    // False by default, so a press on an edge falls back to the card's manual resizing.
    bool systemResizeResult = false;
    int systemMoves = 0;
    // One entry per request, holding the edges asked for, so a test can check both how often and
    // with what the window manager was called.
    QList<Qt::Edges> systemResizes;

protected:
    bool systemMove() override
    {
        ++systemMoves;
        return systemMoveResult;
    }
    bool systemResize(Qt::Edges edges) override
    {
        systemResizes << edges;
        return systemResizeResult;
    }
};

// The TextInput is declared after the MouseArea and so lies above it: a click inside the field
// goes to the field, and a press elsewhere goes to the area. The area accepts all buttons, so the
// scene also sees right-button presses.
const char kScene[] = R"(import QtQuick
Item {
    property int releases: 0
    property bool held: area.pressed
    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onReleased: parent.releases++
    }
    TextInput {
        objectName: "field"
        x: 60; y: 60; width: 200; height: 24
    }
}
)";

// Sizes are those of the whole window, shadow margin included. A name other than the two checked
// here, such as "expanded", gets 400 x 400.
QSize formSize(const QString &form)
{
    if (form == QLatin1String("narrow"))
        return QSize(256, 74);
    if (form == QLatin1String("capsule"))
        return QSize(76, 76);
    return QSize(400, 400);
}

} // namespace

class TestOverlayWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this after each data row as well as after each plain test, so no row inherits
    // a window from the one before.
    void cleanup();

    void hitTestEdges_data();
    void hitTestEdges();
    void edgeHoverCursor_data();
    void edgeHoverCursor();
    void tapOrDrag_data();
    void tapOrDrag();
    void staleGestureClearedOnNextPress_data();
    void staleGestureClearedOnNextPress();
    void sizeConstraintsFollowForm();
    void inputTransparentLogsOnceAndKeepsLevel();
    void settlesAfterMove();
    void manualResize_data();
    void manualResize();
    void dockModeNormalised_data();
    void dockModeNormalised();
    void dockedTextInputTakesFocus();

private:
    // Returns null if the window is not exposed in time. The QVERIFY macros return from a void
    // function and can't be used in here, so callers must check the result themselves.
    std::unique_ptr<ProbeWindow> shownWindow(const QString &form, const QPoint &topLeft);
    int sceneReleases() const;
    bool sceneHeld() const;

    TestHome m_home;
    QUrl m_scene;
    // Held as a member so that a check that fails and returns early still leaves the window to
    // cleanup(). The scene helpers read it too, so a test must store its window here before
    // calling them.
    std::unique_ptr<ProbeWindow> m_window;
};

void TestOverlayWindow::initTestCase()
{
    // A failure here makes Qt Test skip all test functions, rather than letting them time out one
    // by one.
    QVERIFY2(platform::wm::desktopHost() != 0, "these tests need an EWMH window manager");
    const QString path = m_home.tempDir() + QStringLiteral("/Scene.qml");
    writeFile(path, kScene);
    m_scene = QUrl::fromLocalFile(path);
}

void TestOverlayWindow::cleanup()
{
    m_window.reset();
}

std::unique_ptr<ProbeWindow> TestOverlayWindow::shownWindow(const QString &form,
                                                           const QPoint &topLeft)
{
    auto window = std::make_unique<ProbeWindow>();
    window->setSource(m_scene);
    window->setShadowMargin(10);
    // Form, margin and geometry are set before show(), so the window is first exposed with its
    // final size limits. The form comes before the geometry because the limits depend on it.
    window->setOverlayMode(form);
    window->setWindowGeometry(QRect(topLeft, formSize(form)));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

int TestOverlayWindow::sceneReleases() const
{
    // Goes through the root item's property, so it counts releases the QML scene has really
    // handled, not events sent to the window.
    return m_window->rootObject()->property("releases").toInt();
}

bool TestOverlayWindow::sceneHeld() const
{
    return m_window->rootObject()->property("held").toBool();
}

void TestOverlayWindow::hitTestEdges_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QPoint>("point");
    // The bits are left 1, right 2, top 4 and bottom 8, and a corner is the sum of its two sides.
    // These are not the values of Qt::Edges, which manualResize() compares.
    QTest::addColumn<int>("mask");

    // A 400 x 400 window, margin 10: the card spans 10..389 in both directions.
    QTest::newRow("shadow margin is no edge") << "expanded" << QPoint(5, 200) << 0;
    QTest::newRow("outside the card on the right") << "expanded" << QPoint(392, 200) << 0;
    // The band is 5 pixels wide and starts at the card, not at the window: 10..14 on the left,
    // 385..389 on the right.
    QTest::newRow("left band, last pixel") << "expanded" << QPoint(14, 200) << 1;
    QTest::newRow("left band ends at 5") << "expanded" << QPoint(15, 200) << 0;
    QTest::newRow("right band") << "expanded" << QPoint(385, 200) << 2;
    QTest::newRow("right band ends at 5") << "expanded" << QPoint(384, 200) << 0;
    QTest::newRow("top band") << "expanded" << QPoint(200, 14) << 4;
    QTest::newRow("bottom band") << "expanded" << QPoint(200, 385) << 8;
    QTest::newRow("card interior") << "expanded" << QPoint(200, 200) << 0;
    // Near a corner both bands widen to 8 pixels, here 10..17. At (17, 17) each distance is 7, so
    // left 1 plus top 4 gives 5, although the plain 5-pixel bands would miss the point.
    QTest::newRow("top-left widened to 8") << "expanded" << QPoint(17, 17) << 5;
    QTest::newRow("top-right") << "expanded" << QPoint(382, 12) << 6;
    QTest::newRow("bottom-left") << "expanded" << QPoint(12, 387) << 9;
    QTest::newRow("bottom-right outermost pixel") << "expanded" << QPoint(389, 389) << 10;
    // x = 17 lies in the wide left band, but y = 30 is 20 pixels below the card's top, so this is
    // no corner and the 5-pixel band applies, which ends at 14.
    QTest::newRow("8 wide only near a corner") << "expanded" << QPoint(17, 30) << 0;
    // x = 18 is one pixel past the wide band, so the corner is lost, and y = 17 is outside the
    // 5-pixel top band.
    QTest::newRow("corner band stops at 8") << "expanded" << QPoint(18, 17) << 0;
    // The same point gives 1 in the expanded form, so the 0 comes from the form and not from the
    // position.
    QTest::newRow("narrow bar has no edges") << "narrow" << QPoint(14, 200) << 0;
    QTest::newRow("capsule has no edges") << "capsule" << QPoint(12, 12) << 0;
}

void TestOverlayWindow::hitTestEdges()
{
    QFETCH(QString, form);
    QFETCH(QPoint, point);
    QFETCH(int, mask);

    // The window is never shown, and no margin is set, so the expected masks rely on the default
    // shadow margin being 10.
    OverlayWindow window;
    window.setOverlayMode(form);
    // All forms get the same size here, unlike in shownWindow(), so that the rows differ in form
    // and point alone.
    window.resize(400, 400);
    QCOMPARE(window.hitTestEdges(point), mask);
}

void TestOverlayWindow::edgeHoverCursor_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("shape");

    QTest::newRow("left edge") << QPoint(12, 200) << int(Qt::SizeHorCursor);
    QTest::newRow("bottom edge") << QPoint(200, 386) << int(Qt::SizeVerCursor);
    QTest::newRow("top-left corner") << QPoint(12, 12) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-left corner") << QPoint(12, 387) << int(Qt::SizeBDiagCursor);
}

void TestOverlayWindow::edgeHoverCursor()
{
    QFETCH(QPoint, point);
    QFETCH(int, shape);

    m_window = shownWindow(QStringLiteral("expanded"), QPoint(200, 150));
    QVERIFY(m_window);
    QTest::mouseMove(m_window.get(), point);
    QCOMPARE(int(m_window->cursor().shape()), shape);
    // Leaving the band must restore the arrow, or the resize cursor would stay over the card's
    // content.
    QTest::mouseMove(m_window.get(), QPoint(200, 200));
    QCOMPARE(int(m_window->cursor().shape()), int(Qt::ArrowCursor));
}

void TestOverlayWindow::tapOrDrag_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("offset");      // of the move and the release
    QTest::addColumn<int>("elapsedMs");      // press to release
    QTest::addColumn<bool>("tap");
    QTest::addColumn<bool>("drag");

    // Distance is the sum of both axes: (2, 2) is 4 and still a tap, (3, -2) is 5 and a drag. Time
    // has its own limit: 799 ms taps, 800 ms does not.
    QTest::newRow("capsule 4 px in 799 ms taps") << "capsule" << int(Qt::LeftButton)
                                                 << QPoint(2, 2) << 799 << true << false;
    QTest::newRow("narrow still click taps") << "narrow" << int(Qt::LeftButton)
                                             << QPoint(0, 0) << 120 << true << false;
    QTest::newRow("capsule 5 px drags") << "capsule" << int(Qt::LeftButton)
                                        << QPoint(3, -2) << 120 << false << true;
    // Too slow for a tap and, at 2 pixels, too short for a drag, so neither signal may come.
    QTest::newRow("capsule 800 ms is no tap") << "capsule" << int(Qt::LeftButton)
                                              << QPoint(1, 1) << 800 << false << false;
    QTest::newRow("narrow right button is no tap") << "narrow" << int(Qt::RightButton)
                                                   << QPoint(0, 0) << 120 << false << false;
    QTest::newRow("expanded card is no tap") << "expanded" << int(Qt::LeftButton)
                                             << QPoint(0, 0) << 120 << false << false;
}

void TestOverlayWindow::tapOrDrag()
{
    QFETCH(QString, form);
    QFETCH(int, button);
    QFETCH(QPoint, offset);
    QFETCH(int, elapsedMs);
    QFETCH(bool, tap);
    QFETCH(bool, drag);

    m_window = shownWindow(form, QPoint(300, 200));
    QVERIFY(m_window);
    QSignalSpy taps(m_window.get(), &OverlayWindow::tapped);
    QSignalSpy dragStarts(m_window.get(), &OverlayWindow::nativeDragStarted);
    // Stays at -1 if no tap arrives, which keeps that case apart from a tap that came before the
    // scene had seen a release.
    int releasesSeenAtTap = -1;
    // Reads the scene's counter at the very moment of the signal. The value 1 checked at the end
    // proves that the scene got its release before tapped() was emitted.
    connect(m_window.get(), &OverlayWindow::tapped, this,
            [&] { releasesSeenAtTap = sceneReleases(); });

    const auto mouseButton = Qt::MouseButton(button);
    // Inside the card for all the forms used: with the margin of 10, the capsule's card spans
    // 10..65 and the narrow one is 10..63 high.
    const QPoint press(30, 30);
    // QTest advances the events' time stamps by the given delays without
    // sleeping: press at t, move at t + 1, release at t + elapsedMs.
    QTest::mousePress(m_window.get(), mouseButton, {}, press);
    QTest::mouseMove(m_window.get(), press + offset, 1);
    // Must be checked before the release below, because that release would clear the scene's
    // pressed state anyway and hide a press that was never let go.
    if (drag) {
        QCOMPARE(m_window->systemMoves, 1);
        QTRY_VERIFY2(!sceneHeld(), "the scene lets go of the press the window manager took");
    }
    // The move has already used 1 ms, so for 799 the release adds 798.
    QTest::mouseRelease(m_window.get(), mouseButton, {}, press + offset, elapsedMs - 1);

    QCOMPARE(taps.count(), tap ? 1 : 0);
    QCOMPARE(dragStarts.count(), drag ? 1 : 0);
    if (tap)
        QCOMPARE(releasesSeenAtTap, 1);
}

void TestOverlayWindow::staleGestureClearedOnNextPress_data()
{
    QTest::addColumn<bool>("systemMove");
    QTest::addColumn<QString>("line");

    QTest::newRow("system move lost its release")
        << true << "stale drag state cleared on next press";
    QTest::newRow("manual drag lost its release")
        << false << "stale manual gesture state cleared on next press";
}

void TestOverlayWindow::staleGestureClearedOnNextPress()
{
    QFETCH(bool, systemMove);
    QFETCH(QString, line);

    m_window = shownWindow(QStringLiteral("narrow"), QPoint(300, 200));
    QVERIFY(m_window);
    // Has to be set before the move below, since that move is what asks for the system move and so
    // decides which kind of gesture goes stale.
    m_window->systemMoveResult = systemMove;
    QSignalSpy taps(m_window.get(), &OverlayWindow::tapped);

    // A drag whose release went elsewhere.
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(40, 30));
    // 10 pixels is well over the 5 that start a drag. No release follows, which leaves the gesture
    // open.
    QTest::mouseMove(m_window.get(), QPoint(50, 30));

    // Created after the unfinished drag, so a matching line can only stem from the second press.
    LogCapture log;
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(60, 30));
    QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
    // The new press is handled normally: it is a tap candidate again.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(60, 30));
    QCOMPARE(taps.count(), 1);
}

void TestOverlayWindow::sizeConstraintsFollowForm()
{
    OverlayWindow window;
    // Gives the window a position on a screen, which the lookup by its centre further down needs.
    window.setGeometry(QRect(100, 100, 400, 400));

    window.setOverlayMode(QStringLiteral("narrow"));
    QCOMPARE(window.minimumSize(), QSize(0, 0));
    // 16777215 is the largest window size Qt allows, so together with a minimum of 0 it means no
    // limit at all.
    QCOMPARE(window.maximumSize(), QSize(16777215, 16777215));

    window.setOverlayMode(QStringLiteral("expanded"));
    // The card's own minimum is 320 x 280, and the margin of 10 is added on both sides: 340 x 300.
    QCOMPARE(window.minimumSize(), QSize(340, 300));
    QScreen *screen = QGuiApplication::screenAt(window.windowRect().center());
    QVERIFY(screen);
    QCOMPARE(window.maximumSize(), screen->availableGeometry().size());

    // A negative margin is clamped to 0, and the minimum follows at once without the form being
    // set again.
    window.setShadowMargin(-4);
    QCOMPARE(window.shadowMargin(), 0);
    QCOMPARE(window.minimumSize(), QSize(320, 280));

    // Leaving the expanded form must lift the limits again, or a 76 x 76 capsule would be below
    // the minimum.
    window.setOverlayMode(QStringLiteral("capsule"));
    QCOMPARE(window.minimumSize(), QSize(0, 0));
    QCOMPARE(window.maximumSize(), QSize(16777215, 16777215));
}

void TestOverlayWindow::inputTransparentLogsOnceAndKeepsLevel()
{
    m_window = shownWindow(QStringLiteral("expanded"), QPoint(200, 150));
    QVERIFY(m_window);
    m_window->setAlwaysOnTop(true);
    const quintptr id = m_window->winId();
    // The window manager sets the state asynchronously. Waiting for it here makes sure the level
    // was really there before the flags change.
    QTRY_VERIFY(platform::wm::stateNames(id).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));

    LogCapture log;
    m_window->setInputTransparent(true);
    // The repeated call changes nothing and must not log, hence the count of 1 below.
    m_window->setInputTransparent(true);
    QVERIFY(m_window->flags().testFlag(Qt::WindowTransparentForInput));
    QCOMPARE(log.lines().filter(QStringLiteral("overlay input transparent: true")).size(), 1);

    m_window->setInputTransparent(false);
    QVERIFY(!m_window->flags().testFlag(Qt::WindowTransparentForInput));
    // This filter leaves out the value, so it counts the one "true" line and the one "false" line
    // together.
    QCOMPARE(log.lines().filter(QStringLiteral("overlay input transparent:")).size(), 2);
    QVERIFY(log.contains(QStringLiteral("overlay input transparent: false")));

    // Changing the window's flags must not cost the card its level. The window
    // manager handles requests in order: once a later one shows, the earlier
    // ones have been applied.
    platform::wm::setOnAllDesktops(m_window.get(), true);
    // 0xFFFFFFFF is the EWMH desktop number for a window shown on all desktops.
    QTRY_COMPARE(platform::wm::desktopOf(id), 0xFFFFFFFFu);
    QVERIFY(platform::wm::stateNames(id).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
}

void TestOverlayWindow::settlesAfterMove()
{
    m_window = shownWindow(QStringLiteral("narrow"), QPoint(300, 200));
    QVERIFY(m_window);
    QSignalSpy settled(m_window.get(), &OverlayWindow::settled);
    // The result is ignored on purpose, as there may be no signal left to come. Clearing the spy
    // then ties the next one to moveTo().
    settled.wait(1000);   // whatever the first placement caused
    settled.clear();

    m_window->moveTo(QPoint(340, 260));
    QVERIFY(settled.wait(2000));
    QCOMPARE(m_window->windowRect().topLeft(), QPoint(340, 260));
}

void TestOverlayWindow::manualResize_data()
{
    QTest::addColumn<QPoint>("press");        // window-local, on the edge band
    QTest::addColumn<QPoint>("delta");        // of the pointer while held
    QTest::addColumn<int>("edges");           // what the window manager was asked for
    QTest::addColumn<QRect>("expected");      // from (100, 100, 400, 400)

    // The left edge moves from 100 to 70 and the width grows by the same 30, so the right side
    // stays at 500.
    QTest::newRow("left edge out keeps the right edge")
        << QPoint(12, 200) << QPoint(-30, 0) << int(Qt::LeftEdge) << QRect(70, 100, 430, 400);
    // Following the pointer by 200 would leave a width of 200. The minimum of 340 wins, and since
    // the right side stays at 500, the left one stops at 160.
    QTest::newRow("left edge stops at width 340")
        << QPoint(12, 200) << QPoint(200, 0) << int(Qt::LeftEdge) << QRect(160, 100, 340, 400);
    QTest::newRow("top edge out keeps the bottom edge")
        << QPoint(200, 12) << QPoint(0, -25) << int(Qt::TopEdge) << QRect(100, 75, 400, 425);
    QTest::newRow("bottom-right corner in")
        << QPoint(387, 387) << QPoint(-30, -20) << int(Qt::BottomEdge | Qt::RightEdge)
        << QRect(100, 100, 370, 380);
}

void TestOverlayWindow::manualResize()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(int, edges);
    QFETCH(QRect, expected);

    m_window = shownWindow(QStringLiteral("expanded"), QPoint(100, 100));
    QVERIFY(m_window);
    QTRY_COMPARE(m_window->geometry(), QRect(100, 100, 400, 400));
    m_window->systemResizeResult = false;   // no interactive resize on offer
    // Found by object name, so renaming the timer in the window breaks this test.
    auto *settleTimer = m_window->findChild<QTimer *>(QStringLiteral("settleTimer"));
    QVERIFY(settleTimer);
    // Without this wait, a timer still running from the first placement would spoil the checks on
    // it below.
    QTRY_VERIFY(!settleTimer->isActive());   // the placement has settled
    QSignalSpy started(m_window.get(), &OverlayWindow::resizeStarted);
    QSignalSpy resized(m_window.get(), &OverlayWindow::userResized);

    // Kept in global coordinates because pulling the left or top edge moves the window, and with
    // it the origin of local points.
    const QPoint globalPress = m_window->mapToGlobal(press);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, press);
    QCOMPARE(m_window->systemResizes.size(), 1);
    QCOMPARE(int(m_window->systemResizes.at(0)), edges);
    // The start is announced even though the window manager refused, as the manual resize takes
    // over at once.
    QCOMPARE(started.count(), 1);
    QVERIFY(m_window->isManualResizing());

    QTest::mouseMove(m_window.get(), m_window->mapFromGlobal(globalPress + delta));
    QTRY_COMPARE(m_window->geometry(), expected);
    QVERIFY2(!settleTimer->isActive(), "no settling while the resize runs");

    // The point is mapped anew, since the window may have moved. In the first row the pointer is
    // at global x = 82 and the window now at 70, so the local x is 12 again.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {},
                        m_window->mapFromGlobal(globalPress + delta));
    QVERIFY(!m_window->isManualResizing());
    QCOMPARE(resized.count(), 1);
    // The signal carries the card's size without the margin of 10 on each side: a window of 430 x
    // 400 reports 410 x 380.
    QCOMPARE(resized.at(0).at(0).toSize(), expected.size() - QSize(20, 20));
    QVERIFY(settleTimer->isActive());
}

void TestOverlayWindow::dockModeNormalised_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("changed");

    QTest::newRow("top again") << "top" << "top" << "top" << false;
    QTest::newRow("unknown is top") << "top" << "floating" << "top" << false;
    // Names are compared with case, so "Normal" is unknown and becomes "top", which is a real
    // change from "normal".
    QTest::newRow("case matters") << "normal" << "Normal" << "top" << true;
    QTest::newRow("empty is top") << "normal" << "" << "top" << true;
    QTest::newRow("normal") << "top" << "normal" << "normal" << true;
    QTest::newRow("normal again") << "normal" << "normal" << "normal" << false;
    QTest::newRow("desktop") << "top" << "desktop" << "desktop" << true;
    QTest::newRow("desktop to top") << "desktop" << "top" << "top" << true;
}

void TestOverlayWindow::dockModeNormalised()
{
    QFETCH(QString, initial);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, changed);

    m_window = shownWindow(QStringLiteral("expanded"), QPoint(200, 150));
    QVERIFY(m_window);
    // Done before the spies exist, so that the signals of this first call are not counted.
    m_window->setDockMode(initial);
    QCOMPARE(m_window->dockMode(), initial);
    QSignalSpy modeChanges(m_window.get(), &OverlayWindow::dockModeChanged);
    QSignalSpy levelApplied(m_window.get(), &OverlayWindow::alwaysOnTopChanged);

    m_window->setDockMode(input);
    QCOMPARE(m_window->dockMode(), expected);
    QCOMPARE(modeChanges.count(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(modeChanges.at(0).at(0).toString(), expected);
    QCOMPARE(levelApplied.count(), 1);   // the level is applied every time
    QCOMPARE(m_window->alwaysOnTop(), expected == QLatin1String("top"));
    // In "normal" mode this and the check above both expect false: the card is neither on top nor
    // mounted on the desktop.
    QCOMPARE(m_window->isDesktopMounted(), expected == QLatin1String("desktop"));
}

void TestOverlayWindow::dockedTextInputTakesFocus()
{
    m_window = shownWindow(QStringLiteral("expanded"), QPoint(200, 150));
    QVERIFY(m_window);
    m_window->setDockMode(QStringLiteral("desktop"));
    QVERIFY(m_window->isDesktopMounted());
    // A card mounted on the desktop refuses the focus, so typing needs this flag to be lifted for
    // a while.
    QVERIFY(m_window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    auto *field = m_window->rootObject()->findChild<QQuickItem *>(QStringLiteral("field"));
    QVERIFY(field);
    LogCapture log;
    // A click into the field, as the user does it.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(100, 72));
    QVERIFY(field->hasActiveFocus());
    // The flag must go before the window manager can give the card the keyboard focus, which the
    // check on isActive() then waits for.
    QTRY_VERIFY(!m_window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(log.contains(QStringLiteral("desktop passive: false (text input)")));
    QTRY_VERIFY(m_window->isActive());

    // Another window takes the focus: the field lets go, the passive style is back.
    QWindow other;
    // Placed to the right of the card, which ends at x = 599, so the two windows don't overlap.
    other.setGeometry(QRect(900, 150, 200, 200));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    other.requestActivate();
    QTRY_VERIFY(!m_window->isActive());
    QTRY_VERIFY(m_window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // hasFocus() is the stricter check: an item loses its active focus whenever its window is
    // inactive, but keeps hasFocus() unless the focus is really taken from it.
    QVERIFY(!field->hasFocus());
}

// The test class is declared in this source file, so the .moc include below has to stay for its
// meta-object, and with it the test slots, to be built in.
QTEST_MAIN(TestOverlayWindow)
#include "tst_overlaywindow.moc"
