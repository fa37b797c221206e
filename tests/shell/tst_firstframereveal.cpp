// The first-frame reveal of one real window on the test display: it stays
// invisible and passes input through until both its first frame and its ready
// report are in, in either order; the timeout reveals a window that drew and
// only warns about one that never did; the forced reveal and a second ready
// report or show reveal nothing again; a program shutting down reveals nothing.

#include "shell/firstframereveal.h"

#include "common/expire.h"
#include "common/logcapture.h"
#include "shell/mainwindowview.h"

#include <QGuiApplication>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A plain window and its reveal, with the window's owner played by the test:
// the reveal makes the window opaque.
struct Rig
{
    // stalled: the window's scene is driven by a render control that never
    // renders, so the window, shown and exposed, presents no frame.
    explicit Rig(bool stalled = false)
        : window(stalled ? std::make_unique<QQuickWindow>(&control) : std::make_unique<QQuickWindow>())
    {
        window->setColor(Qt::white);
        window->setGeometry(200, 150, 240, 160);
        QObject::connect(&reveal, &FirstFrameReveal::revealed, window.get(), [this] { window->setOpacity(1); });
    }

    bool passesInput() const { return window->flags().testFlag(Qt::WindowTransparentForInput); }
    QTimer *timer(const char *name) const { return reveal.findChild<QTimer *>(QLatin1String(name)); }
    QTimer *revealTimer() const { return timer("revealTimer"); }
    QTimer *timeoutTimer() const { return timer("firstFrameTimeout"); }

    QQuickRenderControl control;
    std::unique_ptr<QQuickWindow> window;
    bool stopped = false;
    FirstFrameReveal reveal{Surface::Main,
                            {[this](bool on) { setMainInputTransparent(window.get(), on); },
                             [this] { return stopped; }}};
    QSignalSpy revealed{&reveal, &FirstFrameReveal::revealed};
};

const char kTimeoutWarning[] = "first-frame timeout without any swapped frame: \"main\"";

} // namespace

class TestFirstFrameReveal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display");
    }

    // Shown invisible and click-through; revealed one delay after the later
    // of its first frame and its ready report.
    void frameThenReady()
    {
        LogCapture log;
        Rig rig;
        rig.reveal.show(*rig.window);
        QVERIFY(rig.window->isVisible());
        QCOMPARE(rig.window->opacity(), 0.0);
        QVERIFY(rig.passesInput());
        QVERIFY(rig.reveal.isArmed());
        QVERIFY(log.contains("first-frame reveal armed: \"main\""));

        QTRY_VERIFY(rig.reveal.hasSwappedFrame());
        QVERIFY(!rig.revealTimer()->isActive());   // its content is not ready yet
        rig.reveal.setReady();
        QVERIFY(rig.revealTimer()->isActive());
        QCOMPARE(rig.revealed.count(), 0);         // not before the delay

        QVERIFY(expire(rig.revealTimer()));
        QCOMPARE(rig.revealed.count(), 1);
        QVERIFY(rig.reveal.isRevealed());
        QVERIFY(!rig.passesInput());
        QCOMPARE(rig.window->opacity(), 1.0);
    }

    void readyThenFrame()
    {
        Rig rig;
        rig.reveal.show(*rig.window);
        rig.reveal.setReady();
        QVERIFY(!rig.reveal.hasSwappedFrame());    // nothing is drawn before the event loop runs
        QVERIFY(!rig.revealTimer()->isActive());

        QTRY_VERIFY(rig.revealTimer()->isActive());   // started by the first frame
        QVERIFY(rig.reveal.hasSwappedFrame());
        QCOMPARE(rig.revealed.count(), 0);
        QVERIFY(expire(rig.revealTimer()));
        QCOMPARE(rig.revealed.count(), 1);
        QVERIFY(!rig.passesInput());
    }

    // A window that drew but never reported ready is revealed at the timeout.
    void timeoutRevealsAWindowThatDrew()
    {
        LogCapture log;
        Rig rig;
        rig.reveal.show(*rig.window);
        QTRY_VERIFY(rig.reveal.hasSwappedFrame());
        QVERIFY(expire(rig.timeoutTimer()));
        QCOMPARE(rig.revealed.count(), 1);
        QVERIFY(!rig.passesInput());
        QVERIFY(!rig.reveal.isReady());
        QVERIFY(!log.contains("first-frame timeout"));
    }

    // One that never drew stays hidden with a warning, and is still revealed
    // once it draws, its page being ready.
    void timeoutWarnsAboutAWindowThatNeverDrew()
    {
        LogCapture log;
        Rig rig(true);
        rig.reveal.show(*rig.window);
        rig.reveal.setReady();
        QTRY_VERIFY(rig.window->isExposed());
        QVERIFY(expire(rig.timeoutTimer()));
        QVERIFY(log.contains(kTimeoutWarning));
        QCOMPARE(rig.revealed.count(), 0);
        QVERIFY(!rig.reveal.hasSwappedFrame());
        QVERIFY(rig.passesInput());
        QCOMPARE(rig.window->opacity(), 0.0);

        emit rig.window->frameSwapped();   // as the render loop does
        QTRY_VERIFY(rig.revealTimer()->isActive());
        QVERIFY(expire(rig.revealTimer()));
        QCOMPARE(rig.revealed.count(), 1);
        QVERIFY(!rig.passesInput());
    }

    // The start-up fallback reveals at once and takes input again, without
    // the owner's reveal; neither the timeout nor a later frame and ready
    // report reveal it a second time.
    void forcedReveal()
    {
        LogCapture log;
        Rig rig(true);
        rig.reveal.show(*rig.window);
        QVERIFY(rig.passesInput());
        rig.reveal.forceReveal();
        QVERIFY(rig.reveal.isRevealed());
        QVERIFY(!rig.passesInput());
        QCOMPARE(rig.revealed.count(), 0);

        QVERIFY(expire(rig.timeoutTimer()));
        QVERIFY(!log.contains(kTimeoutWarning));
        emit rig.window->frameSwapped();
        rig.reveal.setReady();
        QCoreApplication::processEvents();
        QVERIFY(!rig.revealTimer()->isActive());
        QCOMPARE(rig.revealed.count(), 0);
    }

    // Once revealed, a window is never hidden or revealed again by this: a
    // page that reports ready again, the timeout, showing it again.
    void noSecondReveal()
    {
        LogCapture log;
        Rig rig;
        rig.reveal.show(*rig.window);
        rig.reveal.setReady();
        QTRY_VERIFY(rig.revealTimer()->isActive());
        QVERIFY(expire(rig.revealTimer()));
        QCOMPARE(rig.revealed.count(), 1);

        rig.reveal.setReady();
        QVERIFY(!rig.revealTimer()->isActive());
        QVERIFY(expire(rig.timeoutTimer()));
        QCOMPARE(rig.revealed.count(), 1);

        rig.window->hide();
        rig.reveal.show(*rig.window);
        QVERIFY(rig.window->isVisible());
        QCOMPARE(rig.window->opacity(), 1.0);
        QTRY_VERIFY(rig.window->isExposed());
        QVERIFY(!rig.passesInput());
        QCOMPARE(log.lines().filter("first-frame reveal armed:").size(), 1);
        QCOMPARE(rig.revealed.count(), 1);
    }

    // A program that is shutting down reveals nothing, by delay or timeout.
    void nothingIsRevealedWhileStopping()
    {
        LogCapture log;
        Rig rig;
        rig.reveal.show(*rig.window);
        rig.reveal.setReady();
        QTRY_VERIFY(rig.revealTimer()->isActive());
        rig.stopped = true;
        QVERIFY(expire(rig.revealTimer()));
        QVERIFY(expire(rig.timeoutTimer()));
        QCOMPARE(rig.revealed.count(), 0);
        QVERIFY(!rig.reveal.isRevealed());
        QVERIFY(rig.passesInput());
        QVERIFY(!log.contains("first-frame timeout"));
    }
};

QTEST_MAIN(TestFirstFrameReveal)
#include "tst_firstframereveal.moc"
