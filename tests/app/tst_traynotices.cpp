// Tray notices on a desktop whose notification side runs on D-Bus (played by
// the notificationdesktop helper on a private session bus): a notice's text
// reaches the notification service so that it shows as written, whether the
// service reads markup in a body or not.

#include "app/traycontroller.h"
#include "common/testhome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QtTest>

class TestTrayNotices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noticeShowsAsWritten_data();
    void noticeShowsAsWritten();

private:
    TestHome m_home;
};

// A QSKIP here skips the whole class, so the helper is not started on a bus where another service
// already owns the name.
void TestTrayNotices::initTestCase()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        QSKIP("no session bus");
    // Never in the way of a real desktop's notifications.
    if (bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        QSKIP("the session bus has a notification service: run through ctest (a private bus)");
}

// The text column goes into showNotice() and the body column is what the service must receive:
// escaped where it reads markup, unchanged where it does not.
void TestTrayNotices::noticeShowsAsWritten_data()
{
    QTest::addColumn<bool>("readsMarkup");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");

    const QString tags = QStringLiteral("a <b>b</b> &amp;");
    const QString image = QStringLiteral("Call <img src=\"http://127.0.0.1:9/x.png\"> & Ann");
    // An entity already in the text is escaped again: &amp; becomes &amp;amp;, so a markup reader
    // shows the five characters as they were written.
    QTest::newRow("markup read: tags and entities escaped")
        << true << tags << QStringLiteral("a &lt;b&gt;b&lt;/b&gt; &amp;amp;");
    QTest::newRow("markup read: an image tag escaped")
        << true << image
        << QStringLiteral("Call &lt;img src=&quot;http://127.0.0.1:9/x.png&quot;&gt; &amp; Ann");
    QTest::newRow("markup read: a file path on its own line")
        << true << QStringLiteral("Kept as:\n/home/a&b/<x>.json")
        << QStringLiteral("Kept as:\n/home/a&amp;b/&lt;x&gt;.json");
    QTest::newRow("plain body: as written") << false << tags << tags;
    QTest::newRow("plain body: plain text") << false << QStringLiteral("Call Ann")
                                            << QStringLiteral("Call Ann");
}

// Each row starts its own helper, waits for its ready line, sends one notice and compares the JSON
// line the helper prints for it.
void TestTrayNotices::noticeShowsAsWritten()
{
    QFETCH(bool, readsMarkup);
    QFETCH(QString, text);
    QFETCH(QString, body);

    QProcess desktop;
    desktop.start(QStringLiteral(NOTIFICATIONDESKTOP_PATH),
                  readsMarkup ? QStringList{"--markup"} : QStringList{});
    QVERIFY(desktop.waitForStarted());
    // Set up right after the start, so that a failed check, which returns early, still ends the
    // helper. Waiting for its exit keeps it from overlapping the next row's helper on the bus.
    const auto stop = qScopeGuard([&desktop] {
        desktop.terminate();
        desktop.waitForFinished();
    });
    QTRY_VERIFY_WITH_TIMEOUT(desktop.canReadLine(), 5000);
    // This line has to be read off here, or the later readLine() would return it in place of the
    // notice.
    QCOMPARE(desktop.readLine().trimmed(), QByteArray("ready"));

    {
        // The inner scope keeps the controller alive until the helper has printed the notice, then
        // destroys it while the helper is still running.
        TrayController tray;
        tray.showAtStart();
        QTRY_VERIFY_WITH_TIMEOUT(tray.isVisible(), 5000);
        tray.showNotice(QStringLiteral("Task reminder"), text);
        QTRY_VERIFY_WITH_TIMEOUT(desktop.canReadLine(), 5000);
    }
    const QJsonObject notice = QJsonDocument::fromJson(desktop.readLine()).object();
    QCOMPARE(notice.value("summary").toString(), QStringLiteral("Task reminder"));
    QCOMPARE(notice.value("body").toString(), body);
}

QTEST_MAIN(TestTrayNotices)
#include "tst_traynotices.moc"
