// The controller with the real card window under a real window manager: first
// placement and reveal, forms and their places, dock levels, restarts, screens.

#include "app/settings.h"
#include "common/logcapture.h"
#include "common/testhome.h"
#include "model/overlaycontroller.h"
#include "platform/windowmanager.h"
#include "shell/appbridge.h"
#include "state/statestore.h"
#include "window/overlaywindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QtTest>

namespace {

QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Must run before startBridge so that the controller finds the document when it starts. The
// directory is made first, as a fresh test home may not have it, and the file is closed when the
// helper returns.
void writeDocument(const QByteArray &bytes)
{
    QDir().mkpath(dataDir());
    QFile f(dataDir() + "/data.json");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the file itself and not the controller's state, so callers flush the store first. A file
// that cannot be opened or a missing level gives an empty object, whose values then fail the
// comparison.
QJsonObject storedOverlay()
{
    QFile f(dataDir() + "/data.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll())
        .object()
        .value("_native")
        .toObject()
        .value("overlay")
        .toObject();
}

// Asks for the states set on the native window. The window manager changes them in its own time,
// so a state just requested has to be waited for with QTRY_VERIFY.
bool hasState(OverlayWindow *w, const char *name)
{
    return platform::wm::stateNames(w->winId()).contains(QLatin1String(name));
}

} // namespace

class TestOverlaySurface : public QObject
{
    Q_OBJECT

private:
    // Declared before the bridge so that it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<AppBridge> m_bridge;

    // Starts the controller and returns once the card is revealed. Called again within a test it
    // acts as a restart: the new bridge is constructed, the assignment destroys the old one, and
    // then start() runs. Window pointers from the earlier call are stale after that.
    OverlayWindow *startBridge()
    {
        m_bridge = std::make_unique<AppBridge>();
        m_bridge->start();
        OverlayWindow *w = m_bridge->overlayWindow();
        // The QTRY macros return without a value on failure, which this function cannot do, so the
        // wait sits in a void lambda. After a timeout the test is marked as failed, but w is still
        // returned.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(w && w->opacity() > 0.9, 8000); }();
        return w;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (platform::wm::desktopHost() == 0)
            QSKIP("needs an EWMH window manager (the test command starts openbox)");
    }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        qputenv("TESSARY_LANG", "en");
        // Settings are cached for the process, so the cache is dropped once the new home and
        // language are in place; otherwise a test could see values of the one before.
        resetSettingsCache();
    }

    void cleanup()
    {
        // The bridge goes first, while the home it was started in still exists.
        m_bridge.reset();
        m_home.reset();
        qunsetenv("TESSARY_LANG");
        resetSettingsCache();
    }

    void firstStartPlacesAndRevealsTheCard()
    {
        // Capturing begins before the controller starts, as the reveal is armed during the start.
        LogCapture log;
        OverlayWindow *w = startBridge();
        const QRect a = area();
        QCOMPARE(w->windowRect().size(), QSize(470, 620));
        // QRect::right() is the last pixel inside, left + width - 1. In a 1920 wide area at 0,0 it
        // is 1919, so the card window starts at x = 1919 - 470 - 32 = 1417 and y = 96.
        QCOMPARE(w->windowRect().topLeft(), QPoint(a.right() - 470 - 32, a.top() + 96));
        QVERIFY(log.indexOf("first-frame reveal armed: overlay") >= 0);
        QVERIFY(log.contains("first frame revealed: overlay opacity: 96 topmost: true dock: \"top\""));
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_ABOVE"));
        QVERIFY(!(w->flags() & Qt::WindowTransparentForInput));
    }

    // Collapse from a known place and back: each form reopens where it was.
    void formsKeepTheirPlaces()
    {
        // The stored place differs from the default one, so finding the window at 100,100 shows
        // that it was read from the document.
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
        // Forces the pending state into the file, which storedOverlay() reads next.
        m_bridge->store()->flush();
        QCOMPARE(storedOverlay().value("mode").toString(), QString("narrow"));
        QCOMPARE(storedOverlay().value("w").toInt(), 256);
        QCOMPARE(storedOverlay().value("h").toInt(), 74);

        // A restart brings the form back at its place.
        w = startBridge();
        // These values come from the new controller, so the form and its place have passed through
        // the stored document.
        QCOMPARE(m_bridge->overlayMode(), QString("narrow"));
        QCOMPARE(w->windowRect(), QRect(100, 100, 256, 74));
    }

    void dockLevelsAsTheWindowManagerKeepsThem()
    {
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}}})");
        OverlayWindow *w = startBridge();
        m_bridge->model()->setDockMode("desktop");
        // Waiting for this state first lets the checks below read the others directly.
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_BELOW"));
        QVERIFY(!hasState(w, "_NET_WM_STATE_ABOVE"));
        QVERIFY(hasState(w, "_NET_WM_STATE_SKIP_TASKBAR"));
        QCOMPARE(platform::wm::desktopOf(w->winId()), 0xFFFFFFFFu);

        m_bridge->model()->setDockMode("normal");
        QTRY_VERIFY(!hasState(w, "_NET_WM_STATE_BELOW"));
        QVERIFY(!hasState(w, "_NET_WM_STATE_ABOVE"));

        // The older on/off switch and the dock mode must stay in step: switching it on from
        // "normal" has to give "top".
        m_bridge->setAlwaysOnTop(true);
        QTRY_VERIFY(hasState(w, "_NET_WM_STATE_ABOVE"));
        QCOMPARE(m_bridge->dockMode(), QString("top"));
    }

    // A screen change brings a card that is off its work area back inside.
    void screenChangeClampsTheCard()
    {
        writeDocument(R"({"lists":{"work":{"name":"Work","tasks":[]}}})");
        OverlayWindow *w = startBridge();
        const QRect a = area();
        // With the right edge at 1919 the window starts at 1819 and reaches 2288, so 369 of its
        // 470 pixels are outside.
        w->moveTo(QPoint(a.right() - 100, a.top() + 50));   // the card sticks out on the right
        // The move goes through the window manager, so the test waits until it has arrived before
        // it announces a screen change.
        QTRY_COMPARE(w->windowRect().topLeft(), QPoint(a.right() - 100, a.top() + 50));
        QScreen *screen = QGuiApplication::primaryScreen();
        // The signal is sent by hand with the geometry unchanged, so it is the card's position
        // alone that calls for a correction.
        emit screen->availableGeometryChanged(screen->availableGeometry());
        // The window is 10 pixels larger than the card on each side, and the limit applies to the
        // card. With the area ending at 1919 the card must end at 1911, so the window itself ends
        // at 1921, slightly past the area.
        const QRect card = w->windowRect().adjusted(10, 10, -10, -10);
        QCOMPARE(card.right(), a.right() - 8);
        QCOMPARE(w->windowRect().size(), QSize(470, 620));
    }
};

QTEST_MAIN(TestOverlaySurface)
#include "tst_overlaysurface.moc"
