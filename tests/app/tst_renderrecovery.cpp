// Renderer crash recovery: reload, software rendering with a restart, giving
// up in software mode, the stability timers and the flag file.

#include "core/clock.h"
#include "app/renderrecovery.h"
#include "app/settings.h"
#include "common/logcapture.h"
#include "common/testfiles.h"
#include "common/testhome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A recovery whose restarts are recorded instead of run.
struct Rig
{
    // launchWorks is the answer the launcher gives, so passing false plays a restart that could
    // not be started. The clock member is handed to recovery here, which is why clock is declared
    // before it.
    explicit Rig(bool software, bool launchWorks = true)
        : recovery(clock, software, softwareRenderFlagPath())
    {
        // The arguments are recorded before the answer is given, so a failed launch shows up in
        // launches too. The lambda holds a pointer to this Rig, so the Rig has to stay where it
        // was built.
        recovery.setLauncher([this, launchWorks](const QStringList &arguments) {
            launches << arguments;
            return launchWorks;
        });
    }
    // Lets a named timer run out now rather than after its real interval.
    void expire(const char *name)
    {
        // The timer is found by its object name and must already be running, so this also checks
        // that the recovery started it. start(1) overwrites the interval, so a test that checks
        // the real length has to read it first. A failed QVERIFY returns from this helper only,
        // not from the calling test.
        auto *timer = recovery.findChild<QTimer *>(name);
        QVERIFY(timer && timer->isActive());
        timer->start(1);
        QTest::qWait(20);
    }

    // Tests move this clock with advance(), while the Qt timers run in real time, so two crashes
    // can be 11 seconds apart without any waiting. Members are destroyed in reverse order, so
    // recovery goes before the clock it was given.
    ManualClock clock{1'000'000};
    RenderRecovery recovery;
    QList<QStringList> launches;
};

} // namespace

// Qt Test takes the rows for a test from the slot of the same name plus _data. The tests share one
// home and the flag file, but they build their own Rigs, so crash counts and stopped surfaces do
// not carry over.
class TestRenderRecovery : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, because a restart test leaves the flag file behind.
    // It removes a file but not a folder, so unwritableFlagStillRestarts clears away its own
    // folder.
    void init() { QFile::remove(softwareRenderFlagPath()); }
    void firstCrashReloadsAndSettles();
    void unknownSurfaceIsIgnored_data();
    void unknownSurfaceIsIgnored();
    void secondCrashRestartsInSoftwareMode_data();
    void secondCrashRestartsInSoftwareMode();
    void crashesFarApartEachReload();
    void softwareModeStopsReloadsUntilShown_data();
    void softwareModeStopsReloadsUntilShown();
    void softwareFlagClearedAfterStableMinute();
    void failedRestartIsReportedAndRetried();
    void unwritableFlagStillRestarts();

private:
    TestHome m_home;
};

// A single crash in GPU mode takes the mild path: count 1, a delayed reload, then back to 0 after
// a stable spell, with no restart launched.
void TestRenderRecovery::firstCrashReloadsAndSettles()
{
    LogCapture log;
    Rig rig(false);
    QSignalSpy reload(&rig.recovery, &RenderRecovery::reloadRequested);
    rig.recovery.onRenderCrash("main", 2, 139);
    QVERIFY(log.contains("render process terminated: \"main\" status 2 exit 139 crashes-in-10s 1 software-render false"));
    QVERIFY(log.contains("render crash #1, reloading page: \"main\""));
    QCOMPARE(reload.count(), 0);   // not at once: 250 ms later
    QVERIFY(reload.wait(1000));
    QCOMPARE(reload.first().first().toString(), QStringLiteral("main"));

    auto *reset = rig.recovery.findChild<QTimer *>("crashResetTimer");
    // Read before expire(), which sets the interval to 1 ms.
    QCOMPARE(reset->interval(), 10000);
    rig.recovery.surfaceReady("main");
    rig.expire("crashResetTimer");
    QCOMPARE(rig.recovery.crashCount(), 0);
    QVERIFY(log.contains("render crash counter reset after 10s stable"));
    QVERIFY(rig.launches.isEmpty());
}

void TestRenderRecovery::unknownSurfaceIsIgnored_data()
{
    QTest::addColumn<bool>("software");
    QTest::addColumn<QString>("surface");
    QTest::newRow("another name") << false << "sidebar";
    QTest::newRow("names are case-sensitive") << false << "Main";
    QTest::newRow("no name") << false << "";
    QTest::newRow("in software mode") << true << "sidebar";
}

// Nothing to reload, and not counted: the next real crash is a first one.
void TestRenderRecovery::unknownSurfaceIsIgnored()
{
    QFETCH(bool, software);
    QFETCH(QString, surface);
    LogCapture log;
    Rig rig(software);
    QSignalSpy reload(&rig.recovery, &RenderRecovery::reloadRequested);
    rig.recovery.onRenderCrash(surface, 2, 139);
    QCOMPARE(rig.recovery.crashCount(), 0);
    // The whole log is compared, so the ignored report must add this one line and not the usual
    // crash lines as well.
    QCOMPARE(log.lines(), QStringList{QStringLiteral(
                              "render crash report for unknown surface ignored: \"%1\"").arg(surface)});
    QVERIFY(!rig.recovery.autoReloadStopped("main"));
    QVERIFY(!rig.recovery.autoReloadStopped("overlay"));

    rig.recovery.onRenderCrash("main", 2, 139);
    QCOMPARE(rig.recovery.crashCount(), 1);
    if (software)
        return;   // a crash in software mode stops reloads; the unknown one did not
    // A reload queued for the unknown surface would have been due first, so the first signal
    // naming "main" shows there was none.
    QVERIFY(reload.wait(1000));
    QCOMPARE(reload.size(), 1);
    QCOMPARE(reload.first().first().toString(), QStringLiteral("main"));
    QVERIFY(rig.launches.isEmpty());
}

void TestRenderRecovery::secondCrashRestartsInSoftwareMode_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << false << QStringList{"--restart-render"};
    QTest::newRow("silent") << true << QStringList{"--restart-render", "--silent"};
}

// The crashes fall at clock times 1,000,000 and 1,003,000, which is 3 s apart and inside the 10 s
// window. They come from different surfaces, so this also shows that one count covers both.
void TestRenderRecovery::secondCrashRestartsInSoftwareMode()
{
    QFETCH(bool, silent);
    QFETCH(QStringList, arguments);
    LogCapture log;
    Rig rig(false);
    // Set before the crashes, because the second one hands the arguments to the launcher at once.
    rig.recovery.setSilentStart(silent);
    QSignalSpy launched(&rig.recovery, &RenderRecovery::restartLaunched);
    QSignalSpy reload(&rig.recovery, &RenderRecovery::reloadRequested);

    rig.recovery.onRenderCrash("overlay", 2, 1);
    rig.clock.advance(3000);
    rig.recovery.onRenderCrash("main", 2, 1);
    QCOMPARE(readAll(softwareRenderFlagPath()), QByteArray("1"));
    QVERIFY(log.contains("consecutive render crashes, switching to software rendering and restarting"));
    QCOMPARE(rig.launches, QList<QStringList>{arguments});
    QCOMPARE(launched.count(), 1);
    QVERIFY(rig.recovery.shuttingDown());

    // Once the replacement runs, later reports (and the pending reload) do nothing.
    rig.recovery.onRenderCrash("main", 2, 1);
    QCOMPARE(rig.launches.size(), 1);
    // The first crash queued a reload for 250 ms later, so after 400 ms it would have shown up if
    // the restart had not dropped it.
    QTest::qWait(400);
    QCOMPARE(reload.count(), 0);
}

void TestRenderRecovery::crashesFarApartEachReload()
{
    Rig rig(false);
    QSignalSpy reload(&rig.recovery, &RenderRecovery::reloadRequested);
    rig.recovery.onRenderCrash("main", 2, 1);
    rig.clock.advance(11000);
    rig.recovery.onRenderCrash("main", 2, 1);
    // The second crash comes at 1,011,000, 11 s after the first, so the first has left the 10 s
    // window and the count is 1 again, not 2.
    QCOMPARE(rig.recovery.crashCount(), 1);
    // In real time the two crashes are almost simultaneous, yet both reloads must arrive; one does
    // not replace the other.
    QTRY_COMPARE(reload.count(), 2);
    QVERIFY(rig.launches.isEmpty());
    QVERIFY(!QFile::exists(softwareRenderFlagPath()));
}

void TestRenderRecovery::softwareModeStopsReloadsUntilShown_data()
{
    QTest::addColumn<bool>("trayVisible");
    QTest::newRow("tray shown") << true;
    QTest::newRow("tray hidden") << false;
}

// In software mode there is no further fallback, so the first crash already stops reloads, and
// only for the surface that crashed. The notice depends on the tray being visible; the stop does
// not.
void TestRenderRecovery::softwareModeStopsReloadsUntilShown()
{
    QFETCH(bool, trayVisible);
    LogCapture log;
    Rig rig(true);
    rig.recovery.setNoticesVisible([trayVisible] { return trayVisible; });
    QSignalSpy reload(&rig.recovery, &RenderRecovery::reloadRequested);
    QSignalSpy notice(&rig.recovery, &RenderRecovery::noticeRequested);

    rig.recovery.onRenderCrash("overlay", 2, 1);
    QVERIFY(log.contains("software rendering also crashed, auto reload stopped for \"overlay\""));
    QVERIFY(rig.recovery.autoReloadStopped("overlay"));
    QVERIFY(!rig.recovery.autoReloadStopped("main"));
    QCOMPARE(notice.count(), trayVisible ? 1 : 0);
    if (trayVisible)
        QCOMPARE(notice.first().at(0).toString(), pickText("界面渲染异常", "Interface rendering error"));
    QTest::qWait(400);
    QCOMPARE(reload.count(), 0);
    QVERIFY(rig.launches.isEmpty());

    // Showing it from the tray reloads it once; a ready page ends the stop too.
    QVERIFY(rig.recovery.takeManualReload("overlay"));
    QVERIFY(log.contains("manual reload requested for \"overlay\" after render crash"));
    // The first call used up the stop, so a second one finds nothing to take and returns false.
    QVERIFY(!rig.recovery.takeManualReload("overlay"));
    rig.recovery.onRenderCrash("main", 2, 1);
    QVERIFY(rig.recovery.autoReloadStopped("main"));
    rig.recovery.surfaceReady("main");
    QVERIFY(!rig.recovery.autoReloadStopped("main"));
}

void TestRenderRecovery::softwareFlagClearedAfterStableMinute()
{
    LogCapture log;
    Rig rig(true);
    // The flag is written by hand because this Rig starts in software mode without the crashes
    // that would have created it.
    QVERIFY(rig.recovery.writeSoftwareRenderFlag());
    auto *clear = rig.recovery.findChild<QTimer *>("softwareFlagClearTimer");
    QCOMPARE(clear->interval(), 60000);
    rig.recovery.surfaceReady("main");
    rig.expire("softwareFlagClearTimer");
    QVERIFY(!QFile::exists(softwareRenderFlagPath()));
    QVERIFY(log.contains("software render fallback cleared after 60s stable (next launch uses GPU):"));
    QVERIFY(rig.recovery.softwareRenderActive());   // this process stays in software mode

    // In GPU mode the minute timer never runs.
    Rig gpu(false);
    gpu.recovery.surfaceReady("main");
    QVERIFY(!gpu.recovery.findChild<QTimer *>("softwareFlagClearTimer")->isActive());
}

// The launcher refuses, so the recovery must stay in service: no restartLaunched, no shutdown, and
// one notice asking the user to act. Both crashes carry the same clock time and still count as
// two.
void TestRenderRecovery::failedRestartIsReportedAndRetried()
{
    LogCapture log;
    Rig rig(false, false);
    QSignalSpy notice(&rig.recovery, &RenderRecovery::noticeRequested);
    QSignalSpy launched(&rig.recovery, &RenderRecovery::restartLaunched);
    rig.recovery.onRenderCrash("main", 2, 1);
    rig.recovery.onRenderCrash("main", 2, 1);
    QVERIFY(log.contains("software-render restart failed"));
    QCOMPARE(launched.count(), 0);
    QVERIFY(!rig.recovery.shuttingDown());
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.first().at(1).toString(),
             pickText("自动重启失败，请手动重新打开应用。",
                      "Automatic restart failed. Please open the app again manually."));
    // The next pair of crashes may try again.
    rig.recovery.onRenderCrash("main", 2, 1);
    // One further crash inside the window was enough for a second attempt. Both attempts are in
    // the list because the Rig records refused launches too.
    QCOMPARE(rig.launches.size(), 2);
}

void TestRenderRecovery::unwritableFlagStillRestarts()
{
    LogCapture log;
    // The flag's place is taken by a folder, so the file cannot be opened.
    QDir().mkpath(softwareRenderFlagPath());
    Rig rig(false);
    rig.recovery.onRenderCrash("main", 2, 1);
    rig.recovery.onRenderCrash("main", 2, 1);
    QVERIFY(log.contains("cannot write software render flag:"));
    // The restart does not depend on the flag; a failed write is logged and the launch goes ahead.
    QCOMPARE(rig.launches.size(), 1);
    QDir(softwareRenderFlagPath()).removeRecursively();
}

// Supplies the application object whose event loop the timers and the signal waits need.
QTEST_MAIN(TestRenderRecovery)
#include "tst_renderrecovery.moc"
