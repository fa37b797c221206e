// The tray icon on the test desktop's notification area (trayer), and, with
// TODO_EXPECT_NO_TRAY=1, on a display where none exists.

#include "app/settings.h"
#include "app/traycontroller.h"
#include "common/logcapture.h"
#include "common/testdisplay.h"
#include "common/testhome.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

// Each slot builds its own TrayController, so no menu, signal count or visibility carries over
// from one test to the next. Where a result depends on the notification area, the expected value
// comes from expectNoTray(), so the same checks serve both kinds of display.
class TestTrayController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void menuInBothLanguages_data();
    void menuInBothLanguages();
    void clicksShowTheMainWindow_data();
    void clicksShowTheMainWindow();
    void visibilityFollowsTheNotificationArea();
    void noticesOnlyWhileShown();

private:
    TestHome m_home;
};

// Runs before each test and each data row. When the wait for a notification area runs out, Qt Test
// does not enter the test body.
void TestTrayController::init()
{
    if (!expectNoTray())
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
}

void TestTrayController::menuInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("en") << "en" << QStringList{"Show main window", "Show floating window", "Settings", "",
                                               "Quit"};
    QTest::newRow("zh") << "zh" << QStringList{"显示主窗口", "显示悬浮窗", "基本设置", "", "退出"};
}

void TestTrayController::menuInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QStringList, entries);
    // The variable has to be set and the cached settings dropped before the controller is built,
    // because the menu texts are read right after construction.
    qputenv("TESSARY_LANG", language.toUtf8());
    resetSettingsCache();
    TrayController tray;
    QStringList texts;
    for (QAction *action : tray.menu()->actions())
        texts << (action->isSeparator() ? QString() : action->text());
    QCOMPARE(texts, entries);
    QCOMPARE(tray.icon()->toolTip(), appDisplayName());
    QVERIFY(!tray.icon()->icon().isNull());

    // Each entry asks for its own thing.
    QSignalSpy main(&tray, &TrayController::showMainRequested);
    QSignalSpy overlay(&tray, &TrayController::showOverlayRequested);
    QSignalSpy settings(&tray, &TrayController::settingsRequested);
    QSignalSpy quit(&tray, &TrayController::quitRequested);
    // The indexes follow the order just compared with entries. The separator is an action too and
    // takes up index 3, so Quit, the fifth, is at 4.
    const QList<QAction *> actions = tray.menu()->actions();
    actions.at(0)->trigger();
    actions.at(1)->trigger();
    actions.at(2)->trigger();
    actions.at(4)->trigger();
    // The counts are read after all four triggers: two entries sharing one signal would show up as
    // 2 on it and 0 on the other.
    QCOMPARE(main.count(), 1);
    QCOMPARE(overlay.count(), 1);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(quit.count(), 1);
    qunsetenv("TESSARY_LANG");
    resetSettingsCache();
}

void TestTrayController::clicksShowTheMainWindow_data()
{
    // The enum travels as int, which a test column holds without registering a type, and is cast
    // back before the signal is emitted.
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("shows");
    QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << 1;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 1;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << 0;
    QTest::newRow("context") << int(QSystemTrayIcon::Context) << 0;
}

void TestTrayController::clicksShowTheMainWindow()
{
    QFETCH(int, reason);
    QFETCH(int, shows);
    TrayController tray;
    QSignalSpy main(&tray, &TrayController::showMainRequested);
    // Emitting the icon's own signal stands in for the mouse, so this runs without a notification
    // area. The count is read before the event loop turns, so the request must come from within
    // this call.
    emit tray.icon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(main.count(), shows);
}

void TestTrayController::visibilityFollowsTheNotificationArea()
{
    LogCapture log;
    TrayController tray;
    tray.showAtStart();
    const bool available = !expectNoTray();
    QCOMPARE(tray.isVisible(), available);
    QVERIFY(log.contains(QStringLiteral("system tray available: %1").arg(available ? "true" : "false")));

    // Hiding has to succeed on both displays; only showing depends on the notification area.
    QVERIFY(tray.setVisibleChecked(false));
    QVERIFY(!tray.isVisible());
    // Showing it again works only where a notification area holds it.
    QCOMPARE(tray.setVisibleChecked(true), available);
    QVERIFY(log.contains(QStringLiteral("tray setVisible: true actual: %1").arg(available ? "true" : "false")));
    tray.hide();
    QVERIFY(!tray.isVisible());
}

void TestTrayController::noticesOnlyWhileShown()
{
    LogCapture log;
    TrayController tray;
    tray.showAtStart();
    tray.showNotice("Interface failed to load", "Reinstall the app");
    QVERIFY(log.contains("tray notice: \"Interface failed to load\" \"Reinstall the app\""));
    QCOMPARE(log.contains("tray notice skipped (tray hidden)"), expectNoTray());

    tray.setVisibleChecked(false);
    // Without this, the skip line that the first notice leaves on a display without a tray would
    // satisfy the last check.
    log.clear();
    tray.showNotice("Reminder", "Call Ann");
    QVERIFY(log.contains("tray notice: \"Reminder\" \"Call Ann\""));
    QVERIFY(log.contains("tray notice skipped (tray hidden)"));
}

QTEST_MAIN(TestTrayController)
#include "tst_traycontroller.moc"
