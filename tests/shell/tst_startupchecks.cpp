// The start-up checks over a real card window on the test display: a card on
// screen passes; one that is hidden, too faint or never revealed is forced
// into the default corner of the work area; one whose scene is not ready is
// left to the slow notice, which is told once in either language; a scene
// that cannot load is told about.

#include "shell/startupchecks.h"

#include "app/settings.h"
#include "common/logcapture.h"
#include "common/screenprobe.h"
#include "common/testhome.h"
#include "platform/windowmanager.h"
#include "common/testdisplay.h"
#include "surfacetest.h"
#include "shell/cardsurface.h"
#include "window/overlaywindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

QUrl fixture(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(TODO_FIXTURES_DIR "/") + QLatin1String(name));
}

// The card and the main surface as the controller owns them, the checks over
// them, and the tray notices they would show.
struct ChecksRig
{
    // The body runs once all members exist. The remembered form and place are restored before the
    // window is created, and the checks are scheduled last, over a card that already has its
    // window.
    explicit ChecksRig(const char *form = geometry::kExpanded, const char *scene = "PlainScene.qml")
    {
        geometry::WindowMemory memory;
        memory.form = QString::fromLatin1(form);
        // The tests recognise an untouched card by this point: at the expanded size its rectangle
        // is 200,150 470x620.
        memory.saved = {QPoint(200, 150), true};
        card.restore(memory);
        card.create(fixture(scene), {}, platform::wm::compositingManagerRunning());
        checks.schedule();
    }

    OverlayWindow *window() const { return card.window(); }
    bool reveal()
    {
        // Readiness comes before the reveal; the tests that need a ready but unrevealed card call
        // setReady() themselves and stop there.
        card.setReady();
        return surfacetest::revealNow(card);
    }
    // The timers are looked up by object name and expired by hand, so no test waits out the real
    // delays. Renaming a timer in StartupChecks breaks these two helpers.
    bool runVisibilityCheck() { return expire(checks.findChild<QTimer *>(QStringLiteral("visibilityCheck"))); }
    bool runSlowNotice() { return expire(checks.findChild<QTimer *>(QStringLiteral("slowNotice"))); }

    // In percent, and read through the card's callback at each call, so a test may change it after
    // the rig is built. The plain values stand before the card and the checks because the
    // callbacks reach them through this, and members are built in order of declaration.
    double opacity = 96;
    int saves = 0;
    QList<QStringList> notices;
    CardSurface card{{[this] { return opacity; }, [] { return false; }, [this] { ++saves; },
                      [](const QString &) {}}};
    int mainShown = 0;
    // Declared after the card it refers to, so it is destroyed first and does not outlive it.
    StartupChecks checks{card, [this] { ++mainShown; }, [] { return false; },
                         [this](const QString &title, const QString &text) { notices << QStringList{title, text}; }};
};

} // namespace

class TestStartupChecks : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;

private slots:
    void initTestCase()
    {
        REQUIRE_EWMH_MANAGER();
        // The expected rectangles below hold only for this work area.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
    }

    void init()
    {
        // The home and the language are in place before the cache is dropped, so the next read of
        // the settings sees both.
        m_home = std::make_unique<TestHome>();
        qputenv("TESSARY_LANG", "en");
        resetSettingsCache();
    }

    void cleanup()
    {
        m_home.reset();
        qunsetenv("TESSARY_LANG");
        // Dropped last, so that no setting of this test's home or language is carried into the
        // next test.
        resetSettingsCache();
    }

    void cardOnScreenPasses()
    {
        ChecksRig rig;
        QVERIFY(rig.reveal());
        // Capturing starts after the reveal, so the lines checked below come from the check
        // itself.
        LogCapture log;
        QVERIFY(rig.runVisibilityCheck());
        QVERIFY(log.contains("startup visibility ok: overlay QRect(200,150 470x620) opacity 0.96"));
        QVERIFY(!log.contains("startup fallback"));
        QCOMPARE(rig.window()->windowRect(), QRect(200, 150, 470, 620));
        // A passing check must not write a new place for the card.
        QCOMPARE(rig.saves, 0);
    }

    // A card that cannot be seen is put in the default corner of the work
    // area at its form's size, revealed, shown and taken as its place.
    void lostCardIsForcedIntoTheCorner_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("loss");
        QTest::addColumn<double>("opacity");     // the card's opacity in percent
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<double>("shown");       // the window's opacity afterwards
        // Each expected right edge is x = 1887 and each top 96, whatever the form: 1417 + 470,
        // 1631 + 256 and 1811 + 76 all give 1887. Only the size follows the form.
        QTest::newRow("hidden before its reveal") << "expanded" << "hidden" << 96.0
                                                  << QRect(1417, 96, 470, 620) << 0.96;
        QTest::newRow("hidden after its reveal") << "expanded" << "hidden later" << 96.0
                                                 << QRect(1417, 96, 470, 620) << 0.96;
        // The raised opacity applies to the window: 12 percent becomes 0.30, while the capsule's
        // 50 percent below is kept as 0.50.
        QTest::newRow("too faint, shown at 30 %") << "expanded" << "faint" << 12.0
                                                  << QRect(1417, 96, 470, 620) << 0.30;
        QTest::newRow("narrow bar never revealed") << "narrow" << "unrevealed" << 96.0
                                                   << QRect(1631, 96, 256, 74) << 0.96;
        QTest::newRow("capsule hidden") << "capsule" << "hidden" << 50.0
                                        << QRect(1811, 96, 76, 76) << 0.50;
    }

    void lostCardIsForcedIntoTheCorner()
    {
        QFETCH(QString, form);
        QFETCH(QString, loss);
        QFETCH(double, opacity);
        QFETCH(QRect, expected);
        QFETCH(double, shown);
        ChecksRig rig(qPrintable(form));
        // Set before any reveal, so the card takes this value and not the rig's 96.
        rig.opacity = opacity;
        OverlayWindow *w = rig.window();
        if (loss == QLatin1String("hidden")) {
            w->hide();
            // Without readiness the check would be deferred and the hidden card left alone, as
            // cardNotReadyIsDeferred shows.
            rig.card.setReady();
        } else if (loss == QLatin1String("unrevealed")) {
            rig.card.setReady();   // ready, but the delay never ran out
        } else {
            // The faint card takes this branch too and stays on screen, so its opacity is the only
            // reason for the fallback.
            QVERIFY(rig.reveal());
            if (loss == QLatin1String("hidden later"))
                w->hide();
        }

        LogCapture log;
        QVERIFY(rig.runVisibilityCheck());
        QCOMPARE(w->windowRect(), expected);
        QVERIFY(w->isVisible());
        QCOMPARE(w->opacity(), shown);
        QVERIFY(rig.card.reveal().isRevealed());
        // A card that still let input through would be visible but could not be clicked.
        QVERIFY(!w->flags().testFlag(Qt::WindowTransparentForInput));
        // The forced corner replaces the remembered 200,150, and the save checked next keeps it
        // from being only a move of the window.
        QCOMPARE(rig.card.memory().anchor.point, expected.topLeft());
        QVERIFY(rig.saves > 0);
        QVERIFY(log.contains("startup fallback applied: revealed"));
        QVERIFY(!log.contains("main window forced visible"));
        // Rescuing the card must not bring up the main window in its stead.
        QCOMPARE(rig.mainShown, 0);
        // The window manager handles moves and mapping asynchronously, so the server's view is
        // polled, whereas windowRect() above could be compared at once.
        QTRY_COMPARE(serverGeometry(w->winId()), expected);
        QTRY_VERIFY(platform::wm::isShown(w));
    }

    // Not ready at 5 s: left alone for the slow notice.
    void cardNotReadyIsDeferred()
    {
        ChecksRig rig;
        // Hidden as well as not ready, so the card would be forced into the corner if readiness
        // were not considered first.
        rig.window()->hide();
        LogCapture log;
        QVERIFY(rig.runVisibilityCheck());
        QVERIFY(log.contains("startup visibility check deferred: overlay page not ready"));
        QVERIFY(!rig.window()->isVisible());
        QCOMPARE(rig.window()->windowRect(), QRect(200, 150, 470, 620));
        QVERIFY(!rig.card.reveal().isRevealed());
    }

    void slowNotice_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QStringList>("notice");
        // An empty list stands for no notice at all; the test turns it into an empty list of
        // notices.
        QTest::newRow("ready: nothing") << "en" << true << QStringList();
        QTest::newRow("English") << "en" << false
            << QStringList{"Floating window is slow to load",
                           "Wait a moment, or use \"Show floating window\" from the tray to retry."};
        QTest::newRow("Chinese") << "zh" << false
            << QStringList{QStringLiteral("悬浮窗加载较慢"), QStringLiteral("可稍候，或从托盘「显示悬浮窗」重试。")};
    }

    void slowNotice()
    {
        QFETCH(QString, language);
        QFETCH(bool, ready);
        QFETCH(QStringList, notice);
        // Replaces the English that init() set. The cache is dropped again before the rig is
        // built, so that the notice is made in this row's language.
        qputenv("TESSARY_LANG", language.toUtf8());
        resetSettingsCache();
        ChecksRig rig;
        if (ready)
            rig.card.setReady();
        LogCapture log;
        QVERIFY(rig.runSlowNotice());
        // The whole list is compared, so a notice told twice fails as surely as a missing one.
        QCOMPARE(rig.notices, notice.isEmpty() ? QList<QStringList>() : QList<QStringList>{notice});
        // The log line is the same in both languages and must appear exactly when the card is not
        // ready.
        QCOMPARE(log.contains("startup fallback: overlay page not ready in 12s, keeping main hidden"), !ready);
        QCOMPARE(rig.mainShown, 0);
    }

    void sceneThatCannotLoadIsTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("notice");
        QTest::newRow("English") << "en"
            << QStringList{"Interface failed to load",
                           "Page resources are missing or damaged. Reinstall the app; see todo.log for details."};
        QTest::newRow("Chinese") << "zh"
            << QStringList{QStringLiteral("界面加载失败"),
                           QStringLiteral("页面资源缺失或损坏，请重新安装应用；详细原因见 todo.log。")};
    }

    void sceneThatCannotLoadIsTold()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, notice);
        qputenv("TESSARY_LANG", language.toUtf8());
        resetSettingsCache();
        ChecksRig rig(geometry::kExpanded, "BrokenCard.qml");
        // The scene is a local file, so loading has already failed by the time the rig is built.
        QCOMPARE(rig.window()->status(), QQuickView::Error);
        QVERIFY(rig.notices.isEmpty());   // after the start has made the tray
        // The notice arrives only once the event loop runs, which this wait allows; exactly one is
        // expected, with no timer expired by hand.
        QTRY_COMPARE(rig.notices, QList<QStringList>{notice});
    }
};

// Real windows and a screen are used here, so the test needs a full GUI application.
QTEST_MAIN(TestStartupChecks)
#include "tst_startupchecks.moc"
