// The controller with the real card window under a real window manager: first
// placement and reveal, forms and their places, dock levels and workspaces,
// restarts, screens, a native window lost behind the program's back, real
// pointer input and the keyboard focus, with and without a compositing
// manager. With
// TODO_EXPECT_NO_WM=1 it runs on a private display where no window manager
// runs, and checks the fallbacks instead.

#include "app/settings.h"
#include "common/compositingmanager.h"
#include "common/logcapture.h"
#include "common/otherapplication.h"
#include "common/screenprobe.h"
#include "common/testdisplay.h"
#include "common/testfiles.h"
#include "common/testhome.h"
#include "model/overlaycontroller.h"
#include "platform/windowmanager.h"
#include "shell/appbridge.h"
#include "state/statestore.h"
#include "window/overlaywindow.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

void writeDocument(const QByteArray &bytes)
{
    writeFile(dataDir() + "/data.json", bytes);
}

QJsonObject storedOverlay()
{
    return QJsonDocument::fromJson(readAll(dataDir() + "/data.json"))
        .object()
        .value("_native")
        .toObject()
        .value("overlay")
        .toObject();
}

bool hasState(OverlayWindow *w, const char *name)
{
    return platform::wm::stateNames(w->winId()).contains(QLatin1String(name));
}

bool hasXdotool()
{
    return hasTool("xdotool");
}

// Destroys windows, moves the pointer, presses buttons.
bool xdotool(const QStringList &args)
{
    return runClient(QStringLiteral("xdotool"), args).has_value();
}

bool movePointer(const QPoint &p)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

// The window's opacity as the display holds it, in hundredths (1 when it
// sets none, -1 when the window cannot be read).
double serverOpacity(WId id)
{
    const auto out = runClient(QStringLiteral("xprop"),
                               {"-id", QString::number(id), "_NET_WM_WINDOW_OPACITY"});
    if (!out)
        return -1;
    const int eq = out->indexOf('=');
    if (eq < 0)
        return 1;
    return qRound(out->mid(eq + 1).trimmed().toDouble() / 0xFFFFFFFFu * 100) / 100.0;
}

// Whether the window stands at the rectangle with the pointer at the end of
// its gesture. A window manager takes the pointer over some time after the
// gesture began and gives no sign of it: while the window has not followed,
// the last step is made anew (from one pixel short) for the next look.
bool pointerSettlesWindowAt(const QPoint &end, OverlayWindow *w, const QRect &expected)
{
    if (serverGeometry(w->winId()) == expected)
        return true;
    movePointer(end - QPoint(1, 0));
    movePointer(end);
    return false;
}

// The display shows the white card face inside the window rectangle (read
// back from the screen, away from the centred form name).
bool cardDrawnAt(const QRect &windowRect)
{
    const QColor inside = screenPixel(windowRect.topLeft() + QPoint(40, 40));
    return inside.isValid() && qGray(inside.rgb()) > 240;
}

// Points 14 pixels inside the card's four corners (clear of the resize band).
QList<QPoint> farCorners(const QRect &windowRect)
{
    const QRect inner = windowRect.adjusted(24, 24, -24, -24);
    return {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()};
}

// The workspace shown, through the window manager (wmctrl).
bool switchWorkspace(int index)
{
    return runClient(QStringLiteral("wmctrl"), {"-s", QString::number(index)}).has_value();
}

int workspaceCount()
{
    const auto out = runClient(QStringLiteral("wmctrl"), {"-d"});
    return out ? int(out->trimmed().split('\n').size()) : 0;
}

const QColor kBackdropColour(30, 150, 70);

// The left button held down on the display; released at the latest when the
// guard goes, so that a failed check leaves no button pressed for later tests.
class HeldButton
{
public:
    bool press() { return m_held = xdotool({"mousedown", "1"}); }
    bool release()
    {
        m_held = false;
        return xdotool({"mouseup", "1"});
    }
    ~HeldButton()
    {
        if (m_held)
            release();
    }

private:
    bool m_held = false;
};

QTimer *watchdogOf(OverlayWindow *w)
{
    return w->findChild<QTimer *>(QStringLiteral("watchdog"));
}

constexpr int kFastTickMs = 100;

} // namespace

// The cases that need the window manager, and those for a display without one.
#define REQUIRE_MANAGER()                                                          \
    do {                                                                           \
        if (expectNoWm())                                                          \
            QSKIP("needs a window manager");                                       \
    } while (false)
#define REQUIRE_NO_MANAGER()                                                       \
    do {                                                                           \
        if (!expectNoWm())                                                         \
            QSKIP("only on a display without a window manager");                   \
    } while (false)
#define REQUIRE_XDOTOOL()                                                          \
    do {                                                                           \
        if (!hasXdotool())                                                         \
            QSKIP("xdotool is needed");                                            \
    } while (false)

class TestOverlaySurface : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<AppBridge> m_bridge;

    OverlayWindow *startBridge()
    {
        m_bridge = std::make_unique<AppBridge>();
        m_bridge->setMainSurfaceEnabled(false);   // the card window alone
        m_bridge->start();
        OverlayWindow *w = m_bridge->overlayWindow();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(w && w->opacity() > 0.9, 8000); }();
        return w;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
        if (expectNoWm())
            QVERIFY2(platform::wm::desktopHost() == 0, "a window manager runs on the private display");
        else
            REQUIRE_EWMH_MANAGER();
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        qputenv("TESSARY_LANG", "en");
        resetSettingsCache();
    }

    void cleanup()
    {
        m_bridge.reset();
        m_home.reset();
        qunsetenv("TESSARY_LANG");
        resetSettingsCache();
    }

    void firstStartPlacesAndRevealsTheCard()
    {
        REQUIRE_MANAGER();
        LogCapture log;
        OverlayWindow *w = startBridge();
        // The default corner of the test display's 1920 x 1080 work area.
        QCOMPARE(area(), QRect(0, 0, 1920, 1080));
        QCOMPARE(w->windowRect(), QRect(1417, 96, 470, 620));
        QVERIFY(log.indexOf("first-frame reveal armed: \"overlay\"") >= 0);
        QVERIFY(log.contains("first frame revealed: \"overlay\" opacity: 96 topmost: true dock: \"top\""));
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_ABOVE"));
        QVERIFY(!(w->flags() & Qt::WindowTransparentForInput));
    }

    // Collapse from a known place and back: each form reopens where it was.
    void formsKeepTheirPlaces()
    {
        REQUIRE_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "win":{"mode":"expanded"},"_native":{"overlay":{"x":100,"y":100}}})");
        OverlayWindow *w = startBridge();
        QCOMPARE(w->windowRect().topLeft(), QPoint(100, 100));

        m_bridge->model()->collapse();   // capsule is the collapse target by default
        QCOMPARE(m_bridge->overlayMode(), QString("capsule"));
        QCOMPARE(w->windowRect(), QRect(100, 100, 76, 76));
        QCOMPARE(m_bridge->overlayCardRadius(), 28.0);

        m_bridge->model()->expand();
        QCOMPARE(w->windowRect(), QRect(100, 100, 470, 620));

        m_bridge->model()->collapseToNarrow();
        QCOMPARE(w->windowRect(), QRect(100, 100, 256, 74));
        m_bridge->store()->flush();
        QCOMPARE(storedOverlay().value("mode").toString(), QString("narrow"));
        QCOMPARE(storedOverlay().value("w").toInt(), 256);
        QCOMPARE(storedOverlay().value("h").toInt(), 74);

        // A restart brings the form back at its place.
        w = startBridge();
        QCOMPARE(m_bridge->overlayMode(), QString("narrow"));
        QCOMPARE(w->windowRect(), QRect(100, 100, 256, 74));
    }

    void dockLevelsAsTheWindowManagerKeepsThem()
    {
        REQUIRE_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}}})");
        OverlayWindow *w = startBridge();
        m_bridge->model()->setDockMode("desktop");
        // Each state is its own request to the window manager: wait for all of them.
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_BELOW"));
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_SKIP_TASKBAR"));
        QTRY_COMPARE(platform::wm::desktopOf(w->winId()), 0xFFFFFFFFu);
        QVERIFY(!hasState(w, "_NET_WM_STATE_ABOVE"));

        m_bridge->model()->setDockMode("normal");
        QTRY_VERIFY(!hasState(w, "_NET_WM_STATE_BELOW"));
        QVERIFY(!hasState(w, "_NET_WM_STATE_ABOVE"));

        m_bridge->setAlwaysOnTop(true);
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_ABOVE"));
        QCOMPARE(m_bridge->dockMode(), QString("top"));
    }

    // A screen change brings a card that is off its work area back inside.
    void screenChangeClampsTheCard()
    {
        REQUIRE_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}}})");
        OverlayWindow *w = startBridge();
        const QRect a = area();
        w->moveTo(QPoint(a.right() - 100, a.top() + 50));   // the card sticks out on the right
        QTRY_COMPARE(w->windowRect().topLeft(), QPoint(a.right() - 100, a.top() + 50));
        QScreen *screen = QGuiApplication::primaryScreen();
        emit screen->availableGeometryChanged(screen->availableGeometry());
        const QRect card = w->windowRect().adjusted(10, 10, -10, -10);
        QCOMPARE(card.right(), a.right() - 8);
        QCOMPARE(w->windowRect().size(), QSize(470, 620));
    }

    // Destroyed behind the program's back, the card comes back on the next show
    // at its form's size and place, drawn, at its opacity and its level.
    void lostWindowIsRecreatedOnShow_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("below");
        QTest::newRow("top") << "top" << true << false;
        QTest::newRow("normal") << "normal" << false << false;
        QTest::newRow("desktop") << "desktop" << false << true;
    }

    void lostWindowIsRecreatedOnShow()
    {
        REQUIRE_MANAGER();
        REQUIRE_XDOTOOL();
        QFETCH(QString, dock);
        QFETCH(bool, above);
        QFETCH(bool, below);
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":200,"y":150}}})");
        OverlayWindow *w = startBridge();
        m_bridge->model()->setDockMode(dock);
        QTRY_COMPARE(hasState(w, "_NET_WM_STATE_ABOVE"), above);
        QTRY_COMPARE(hasState(w, "_NET_WM_STATE_BELOW"), below);
        QTimer *watchdog = watchdogOf(w);
        QVERIFY(watchdog);
        watchdog->stop();   // the show finds the loss, not the watchdog
        const WId lost = w->winId();
        QCOMPARE(serverOpacity(lost), 0.96);

        LogCapture log;
        QVERIFY(xdotool({"windowclose", QString::number(lost)}));
        QTRY_VERIFY(!platform::wm::nativeWindowExists(w));
        m_bridge->showOverlay();

        QVERIFY(log.contains("overlay native window was destroyed, recreating"));
        QVERIFY(w->winId() != lost);
        QTRY_VERIFY(platform::wm::isShown(w));
        const QRect expected(m_bridge->windowMemory().anchor.point, QSize(470, 620));
        QCOMPARE(expected.topLeft(), QPoint(200, 150));
        QTRY_COMPARE(serverGeometry(w->winId()), expected);
        QCOMPARE(w->windowRect(), expected);
        QTRY_COMPARE(hasState(w, "_NET_WM_STATE_ABOVE"), above);
        QTRY_COMPARE(hasState(w, "_NET_WM_STATE_BELOW"), below);
        QCOMPARE(w->isDesktopMounted(), below);
        QCOMPARE(platform::wm::desktopOf(w->winId()) == 0xFFFFFFFFu, dock != QLatin1String("normal"));
        QCOMPARE(serverOpacity(w->winId()), 0.96);
        QTRY_VERIFY(cardDrawnAt(expected));
    }

    // Docked on the desktop, the watchdog notices the loss and docks a new window.
    void lostWindowIsRecreatedWhileDocked()
    {
        REQUIRE_MANAGER();
        REQUIRE_XDOTOOL();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":200,"y":150}}})");
        OverlayWindow *w = startBridge();
        m_bridge->model()->setDockMode("desktop");
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_BELOW"));
        QVERIFY(w->isDesktopMounted());
        QTimer *watchdog = watchdogOf(w);
        QVERIFY(watchdog);
        QVERIFY(watchdog->isActive());
        watchdog->setInterval(kFastTickMs);
        const WId lost = w->winId();
        const QRect place = w->windowRect();

        LogCapture log;
        QVERIFY(xdotool({"windowclose", QString::number(lost)}));
        QTRY_VERIFY(log.contains("desktop layer window lost while mounted"));
        QTRY_VERIFY(log.contains("overlay window lost while docked, recreating"));
        QTRY_VERIFY(w->winId() != lost && platform::wm::nativeWindowExists(w));
        QTRY_VERIFY(w->isDesktopMounted());
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_BELOW"));
        QVERIFY(!hasState(w, "_NET_WM_STATE_ABOVE"));
        QCOMPARE(platform::wm::desktopOf(w->winId()), 0xFFFFFFFFu);
        QTRY_VERIFY(platform::wm::isShown(w));
        QTRY_COMPARE(serverGeometry(w->winId()), place);
        QTRY_VERIFY(cardDrawnAt(place));
        QCOMPARE(serverOpacity(w->winId()), 0.96);
        QCOMPARE(w->dockMode(), QString("desktop"));
        QCOMPARE(m_bridge->dockMode(), QString("desktop"));
        QVERIFY(watchdog->isActive());
    }

    // A short click on the capsule, through the X server and the window manager.
    void clickOnTheCapsuleExpandsTheCard()
    {
        REQUIRE_XDOTOOL();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},"win":{"mode":"capsule"},
            "_native":{"overlay":{"x":300,"y":300,"capsuleX":300,"capsuleY":300}}})");
        OverlayWindow *w = startBridge();
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(300, 300, 76, 76));

        LogCapture log;
        QVERIFY(movePointer(QPoint(338, 338)));
        QVERIFY(xdotool({"click", "1"}));
        QTRY_COMPARE(m_bridge->overlayMode(), QString("expanded"));
        QVERIFY(log.contains("native tap expands overlay from \"capsule\""));
        QTRY_COMPARE(serverGeometry(w->winId()).size(), QSize(470, 620));
    }

    // Press, move 60 pixels, release: the window manager's move (docked or
    // without one, the window's own) takes the capsule along, and the new place
    // is stored once the window has come to rest.
    void dragOnTheCapsuleMovesAndStoresIt_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::newRow("top") << "top";
        QTest::newRow("desktop") << "desktop";   // docked: the window moves itself
    }

    void dragOnTheCapsuleMovesAndStoresIt()
    {
        REQUIRE_XDOTOOL();
        QFETCH(QString, dock);
        if (dock == QLatin1String("desktop"))
            REQUIRE_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},"win":{"mode":"capsule"},
            "_native":{"overlay":{"x":300,"y":100,"capsuleX":300,"capsuleY":100}}})");
        OverlayWindow *w = startBridge();
        m_bridge->model()->setDockMode(dock);
        QCOMPARE(w->isDesktopMounted(), dock == QLatin1String("desktop"));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(300, 100, 76, 76));

        LogCapture log;
        QSignalSpy started(w, &OverlayWindow::nativeDragStarted);
        const QPoint press(338, 138);
        QVERIFY(movePointer(press));
        HeldButton button;
        QVERIFY(button.press());
        const QPoint threshold = press + QPoint(6, 0);
        QVERIFY(movePointer(threshold));
        QVERIFY(started.wait());
        // The move follows the pointer from where the drag began.
        const QPoint end = press + QPoint(60, 0);
        for (int dx = 12; dx <= 60; dx += 6)
            QVERIFY(movePointer(press + QPoint(dx, 0)));
        const QPoint moved = QPoint(300, 100) + (end - threshold);
        QTRY_VERIFY(pointerSettlesWindowAt(end, w, QRect(moved, QSize(76, 76))));
        QVERIFY(button.release());

        QTRY_COMPARE_WITH_TIMEOUT(m_bridge->windowMemory().capsulePos.point, moved, 8000);
        QCOMPARE(m_bridge->windowMemory().anchor.point, moved);
        QCOMPARE(m_bridge->overlayMode(), QString("capsule"));
        QCOMPARE(log.contains("native drag: startSystemMove failed"), expectNoWm());
        m_bridge->store()->flush();
        QCOMPARE(storedOverlay().value("capsuleX").toInt(), moved.x());
        QCOMPARE(storedOverlay().value("capsuleY").toInt(), moved.y());
        QCOMPARE(storedOverlay().value("mode").toString(), QString("capsule"));

        // After the move, the next click is a tap again.
        QVERIFY(movePointer(moved + QPoint(38, 38)));
        QVERIFY(xdotool({"click", "1"}));
        QTRY_COMPARE(m_bridge->overlayMode(), QString("expanded"));
        // With no place of its own yet, the card grows from the capsule's new one.
        QCOMPARE(w->windowRect(), QRect(moved, QSize(470, 620)));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(moved, QSize(470, 620)));
        QCOMPARE(w->isDesktopMounted(), dock == QLatin1String("desktop"));
    }

    // Wherever the card is drawn it takes the pointer, whatever form it
    // started in and whatever size it took since: real clicks through the X
    // server and the window manager on the card's far corners.
    void wholeCardTakesClicks_data()
    {
        QTest::addColumn<QString>("startForm");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("capsule start, tap") << "capsule" << "tap" << QSize(470, 620);
        QTest::newRow("bar start, tap") << "narrow" << "tap" << QSize(470, 620);
        QTest::newRow("capsule start, bar, expanded") << "capsule" << "forms" << QSize(470, 620);
        QTest::newRow("resized bigger by the user") << "expanded" << "resize" << QSize(590, 720);
    }

    void wholeCardTakesClicks()
    {
        REQUIRE_MANAGER();
        REQUIRE_XDOTOOL();
        QFETCH(QString, startForm);
        QFETCH(QString, change);
        QFETCH(QSize, windowSize);
        writeDocument(QStringLiteral(R"({"lists":{"work":{"name":"Work","tasks":[]}},"win":{"mode":"%1"},
            "_native":{"overlay":{"x":300,"y":200,"capsuleX":300,"capsuleY":200,"narrowX":300,"narrowY":200}}})")
                          .arg(startForm)
                          .toUtf8());
        OverlayWindow *w = startBridge();
        QCOMPARE(m_bridge->overlayMode(), startForm);
        QTRY_COMPARE(serverGeometry(w->winId()).topLeft(), QPoint(300, 200));

        if (change == QLatin1String("tap")) {
            QVERIFY(movePointer(QPoint(300, 200) + (startForm == QLatin1String("capsule")
                                                        ? QPoint(38, 38) : QPoint(60, 37))));
            QVERIFY(xdotool({"click", "1"}));
        } else if (change == QLatin1String("forms")) {
            m_bridge->requestOverlayMode(Surface::Overlay, QStringLiteral("narrow"));
            QCOMPARE(m_bridge->overlayMode(), QString("narrow"));
            m_bridge->model()->expand();
        } else {
            // The card's bottom-right corner dragged by 120 x 100, from inside
            // its rounded corner.
            const QPoint press(300 + 470 - 18, 200 + 620 - 18);   // 7 inside either edge
            QSignalSpy started(w, &OverlayWindow::resizeStarted);
            QVERIFY(movePointer(press));
            HeldButton button;
            QVERIFY(button.press());
            QVERIFY(started.wait());
            for (int step = 1; step <= 10; ++step)
                QVERIFY(movePointer(press + QPoint(12, 10) * step));
            QTRY_VERIFY(pointerSettlesWindowAt(press + QPoint(120, 100), w,
                                               QRect(QPoint(300, 200), windowSize)));
            QVERIFY(button.release());
            QTRY_COMPARE_WITH_TIMEOUT(m_bridge->windowMemory().expandedCardSize,
                                      windowSize - QSize(20, 20), 8000);
        }
        QTRY_COMPARE(m_bridge->overlayMode(), QString("expanded"));
        const QRect place(QPoint(300, 200), windowSize);
        QTRY_COMPARE(serverGeometry(w->winId()), place);
        QCOMPARE(w->windowRect(), place);

        PressRecorder recorder(w);
        for (const QPoint &corner : farCorners(place))
            QVERIFY2(recorder.clickReaches(corner),
                     qPrintable(QStringLiteral("click through at %1,%2").arg(corner.x()).arg(corner.y())));
    }

    // Without a compositing manager the card takes its own shape over an
    // opaque background: no black frame, what lies below shows in the margin
    // and past the cut corners. A compositing manager that starts gets the
    // see-through margin with its shadow; one that stops takes it away again.
    // The card stays where it is, on screen and in the document.
    void compositingManagerIsFollowed()
    {
        REQUIRE_MANAGER();
        if (!CompositingManager::installed())
            QSKIP("xcompmgr is needed");
        if (platform::wm::compositingManagerRunning())
            QSKIP("another compositing manager runs on the display");
        Backdrop backdrop(QRect(250, 150, 600, 750), kBackdropColour);
        QVERIFY(backdrop.showAndWait());
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":300,"y":200}}})");
        OverlayWindow *w = startBridge();
        const QRect place(300, 200, 470, 620);
        QTRY_COMPARE(serverGeometry(w->winId()), place);
        const QPoint margin = place.topLeft() + QPoint(3, 3);
        const QPoint cutCorner = place.topLeft() + QPoint(11, 11);   // the card's corner pixel
        const auto showsBelow = [&](const QPoint &p) { return similarColour(screenPixel(p), kBackdropColour); };
        // The light card face (see-through a little with a compositing manager).
        const auto cardFace = [&] { return qGray(screenPixel(place.center()).rgb()) > 200; };

        QVERIFY(!w->compositing());
        QTRY_VERIFY(showsBelow(margin));
        QVERIFY(showsBelow(cutCorner));
        QTRY_VERIFY(cardFace());

        LogCapture log;
        CompositingManager compositor;
        QVERIFY(compositor.start());
        QTRY_VERIFY(w->compositing());
        QVERIFY(log.contains("compositing manager running: true"));
        QVERIFY(w->mask().isEmpty());
        QCOMPARE(w->color(), QColor(Qt::transparent));
        QTRY_VERIFY(showsBelow(margin));   // now through the see-through margin
        QTRY_VERIFY(cardFace());

        compositor.stop();
        QTRY_VERIFY(!w->compositing());
        QVERIFY(log.contains("compositing manager running: false"));
        QTRY_VERIFY(showsBelow(margin));
        QTRY_VERIFY(showsBelow(cutCorner));
        QTRY_VERIFY(cardFace());

        QCOMPARE(serverGeometry(w->winId()), place);
        QCOMPARE(w->windowRect(), place);
        m_bridge->store()->flush();
        const QJsonObject stored = storedOverlay();
        QCOMPARE(QRect(stored.value("x").toInt(), stored.value("y").toInt(),
                       stored.value("w").toInt(), stored.value("h").toInt()),
                 place);
    }

    // The card shows without taking the keyboard from the window the user
    // works in; a click on it, or showing it again (the tray's way back),
    // gives it the focus.
    void cardTakesTheFocusOnlyWhenAsked()
    {
        REQUIRE_MANAGER();
        if (!OtherApplication::installed())
            QSKIP("xdotool is needed");
        OtherApplication work;
        QVERIFY(work.startFocused(QRect(900, 300, 300, 120)));

        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":300,"y":200}}})");
        OverlayWindow *w = startBridge();
        QTRY_VERIFY(cardDrawnAt(w->windowRect()));
        QCOMPARE(focusedWindow(), work.window());
        QVERIFY(!w->isActive());

        // A click on the card, again after working elsewhere.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(movePointer(QPoint(300 + 235, 200 + 320)));   // the empty list
            QVERIFY(xdotool({"click", "1"}));
            QTRY_COMPARE(focusedWindow(), quint64(w->winId()));
            QTRY_VERIFY(w->isActive());
            QVERIFY(work.click());
            QTRY_COMPARE(focusedWindow(), work.window());
        }
        m_bridge->hideOverlay();
        m_bridge->showOverlay();
        QTRY_COMPARE(focusedWindow(), quint64(w->winId()));
    }

    // Above all windows and docked on the desktop the card is on every
    // workspace; at the normal level it stays on its own like any window.
    void workspacesFollowTheDockLevel_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("always on top") << "top" << true;
        QTest::newRow("desktop") << "desktop" << true;
        QTest::newRow("normal, after always on top") << "normal" << false;
    }

    void workspacesFollowTheDockLevel()
    {
        REQUIRE_MANAGER();
        if (!hasTool("wmctrl"))
            QSKIP("wmctrl is needed");
        if (workspaceCount() < 2)
            QSKIP("the window manager keeps a single workspace");
        QFETCH(QString, dock);
        QFETCH(bool, everywhere);
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},"win":{"dock":"top"}})");
        OverlayWindow *w = startBridge();
        QCOMPARE(m_bridge->dockMode(), QString("top"));
        m_bridge->model()->setDockMode(dock);
        QTRY_COMPARE(platform::wm::isOnAllDesktops(w), everywhere);

        // An ordinary window of the first workspace: once the window manager
        // has put it away, it has put away all the workspace keeps.
        Backdrop ordinary(QRect(1500, 900, 60, 60), kBackdropColour);
        QVERIFY(ordinary.showAndWait());
        const auto backHome = qScopeGuard([] { switchWorkspace(0); });
        QVERIFY(switchWorkspace(1));
        QTRY_VERIFY(!platform::wm::isShown(&ordinary));
        QTRY_COMPARE(platform::wm::isShown(w), everywhere);
        QVERIFY(switchWorkspace(0));
        QTRY_VERIFY(platform::wm::isShown(&ordinary));
        QTRY_VERIFY(platform::wm::isShown(w));
    }

    // The user's expanded card size survives a restart.
    void restartRestoresTheCardSize()
    {
        REQUIRE_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":200,"y":100}}})");
        OverlayWindow *w = startBridge();
        LogCapture log;
        w->resizeTo(QSize(520, 660));
        QTRY_COMPARE_WITH_TIMEOUT(m_bridge->windowMemory().expandedCardSize, QSize(500, 640), 8000);
        QVERIFY(log.contains("overlay resized by user, card: QSize(500, 640)"));
        m_bridge->store()->flush();
        QCOMPARE(storedOverlay().value("cardW").toInt(), 500);
        QCOMPARE(storedOverlay().value("cardH").toInt(), 640);

        m_bridge.reset();
        w = startBridge();
        QCOMPARE(w->windowRect(), QRect(200, 100, 520, 660));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(200, 100, 520, 660));
    }

    // The card's right edge dragged, through the window manager's resize or,
    // without one, the window's own: the new size is the user's card size.
    void edgeDragResizesTheCard_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::newRow("top") << "top";
        QTest::newRow("desktop") << "desktop";   // docked: the window resizes itself
    }

    void edgeDragResizesTheCard()
    {
        REQUIRE_XDOTOOL();
        QFETCH(QString, dock);
        if (dock == QLatin1String("desktop"))
            REQUIRE_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":200,"y":100}}})");
        OverlayWindow *w = startBridge();
        m_bridge->model()->setDockMode(dock);
        QCOMPARE(w->isDesktopMounted(), dock == QLatin1String("desktop"));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(200, 100, 470, 620));

        LogCapture log;
        QSignalSpy started(w, &OverlayWindow::resizeStarted);
        QSignalSpy resized(w, &OverlayWindow::userResized);
        const QPoint press(200 + 457, 400);   // 2 pixels inside the card's right border
        QVERIFY(movePointer(press));
        HeldButton button;
        QVERIFY(button.press());
        QVERIFY(started.wait());   // the resize starts where the pointer is now
        for (int dx = 5; dx <= 50; dx += 5)
            QVERIFY(movePointer(press + QPoint(dx, 0)));
        QTRY_VERIFY(pointerSettlesWindowAt(press + QPoint(50, 0), w, QRect(200, 100, 520, 620)));
        QVERIFY(button.release());

        QTRY_COMPARE_WITH_TIMEOUT(m_bridge->windowMemory().expandedCardSize, QSize(500, 600), 8000);
        QCOMPARE(resized.count(), 1);
        QVERIFY(log.contains("overlay resized by user, card: QSize(500, 600)"));
        QCOMPARE(w->windowRect(), QRect(200, 100, 520, 620));
    }

    // No window manager: the desktop layer cannot be had; the card stays an
    // ordinary window that the program keeps where it is.
    void withoutManagerDesktopDockStaysNormal()
    {
        REQUIRE_NO_MANAGER();
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}},
            "_native":{"overlay":{"x":200,"y":100}}})");
        OverlayWindow *w = startBridge();
        LogCapture log;
        m_bridge->model()->setDockMode("desktop");
        QVERIFY(log.contains("desktop host not found, keep normal layer"));
        QVERIFY(!w->isDesktopMounted());
        QCOMPARE(w->dockMode(), QString("normal"));
        QVERIFY(!w->alwaysOnTop());
        QCOMPARE(m_bridge->dockMode(), QString("desktop"));
        QVERIFY(!(w->flags() & Qt::WindowStaysOnBottomHint));
        QVERIFY(!(w->flags() & Qt::WindowDoesNotAcceptFocus));
        QVERIFY(watchdogOf(w) && !watchdogOf(w)->isActive());
        QVERIFY(platform::wm::isShown(w));
        QCOMPARE(w->windowRect(), QRect(200, 100, 470, 620));
        QCOMPARE(serverGeometry(w->winId()), QRect(200, 100, 470, 620));
    }
};

QTEST_MAIN(TestOverlaySurface)
#include "tst_overlaysurface.moc"
