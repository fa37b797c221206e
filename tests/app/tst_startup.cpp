/*
 * Checks the steps a program start takes before its main work: extending flag lists, preparing
 * environment variables, adding an instance name to the arguments and acquiring the
 * single-instance guard. The environment tests change this process's real variables, so each first
 * sets or clears those it compares. The acquisition test passes in its own factory and sleep
 * function, which lets it count tries, skip the real waiting and release the holder at a chosen
 * moment.
 */
#include "app/singleinstance.h"
#include "app/startup.h"
#include "common/testhome.h"

#include <QtTest>

#include <unistd.h>

// There is no init() or cleanup() here, so a variable left set by one test is still set in the
// next.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void extendFlags_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray("--a --b");
        QTest::newRow("user flags stay in front")
            << QByteArray("--user-flag") << QByteArray("--user-flag --a --b");
        QTest::newRow("marker present") << QByteArray("--x --a") << QByteArray("--x --a");
        // The marker is searched as plain text: "--a-longer" contains "--a", so nothing is
        // appended.
        QTest::newRow("marker inside a longer flag still counts")
            << QByteArray("--a-longer") << QByteArray("--a-longer");
    }

    void extendFlags()
    {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, expected);
        // The second argument is the marker whose presence stops the change, the third the text to
        // append. An empty current value gets no leading space.
        QCOMPARE(startup::extendFlags(current, "--a", "--a --b"), expected);
    }

    // A restarted process inherits the variable: nothing is appended twice, and
    // a user's --disable-gpu counts as the software set.
    void environmentPreparedOnce()
    {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--user-flag");
        startup::prepareEnvironment(true, {});
        const QByteArray once = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        // The order is the user's flags, then the software set, then the base flags.
        QVERIFY(once.startsWith("--user-flag --disable-gpu --disable-gpu-compositing"));
        QVERIFY(once.endsWith(QByteArray(startup::kBaseFlags)));
        // Stands for the restarted process, which finds the result of the first call in its
        // environment and must leave it as it is.
        startup::prepareEnvironment(true, {});
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), once);

        // The user's flag alone marks the software set as present, so --disable-gpu-compositing is
        // not added and only the base flags follow.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        startup::prepareEnvironment(true, {});
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
                 QByteArray("--disable-gpu ") + startup::kBaseFlags);

        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        startup::prepareEnvironment(false, {});
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray(startup::kBaseFlags));
    }

    void sandboxOffOnlyForRoot()
    {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        startup::prepareEnvironment(false, {});
        // Compares both directions: root must get the variable, and any other user must not.
        QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), ::geteuid() == 0);
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }

    void waylandAsksForXcb_data()
    {
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("wayland session") << QByteArray("wayland") << QByteArray() << QByteArray()
                                         << QStringList() << QByteArray("xcb");
        QTest::newRow("wayland display only") << QByteArray() << QByteArray("wayland-0")
                                              << QByteArray() << QStringList() << QByteArray("xcb");
        QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray()
                                            << QByteArray("wayland") << QStringList()
                                            << QByteArray("wayland");
        // The choice made by argument leaves the variable unset, which the test sees as an empty
        // value.
        QTest::newRow("user chose by argument")
            << QByteArray("wayland") << QByteArray() << QByteArray()
            << QStringList{"todo", "-platform", "offscreen"} << QByteArray();
        QTest::newRow("x11 session") << QByteArray("x11") << QByteArray() << QByteArray()
                                     << QStringList() << QByteArray();
    }

    void waylandAsksForXcb()
    {
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, platform);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, expected);
        // An empty value removes the variable, because a variable set to nothing is a different
        // state from one that is not set.
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("XDG_SESSION_TYPE", sessionType);
        set("WAYLAND_DISPLAY", waylandDisplay);
        set("QT_QPA_PLATFORM", platform);
        startup::prepareEnvironment(false, args);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), expected);
        // Cleared so that the values of the last row do not leak into later tests.
        for (const char *name : {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            qunsetenv(name);
    }

    // A held instance is retried 100 ms apart up to the limit; when the holder
    // goes away between tries, the next try takes over.
    void instanceName_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        // The pair goes directly behind the program name, ahead of the other arguments.
        QTest::newRow("after the program") << QStringList{"todo", "--silent"}
                                           << QStringList{"todo", "-name", "id", "--silent"};
        // Without a program name there is no place to insert after, so the list stays empty.
        QTest::newRow("no arguments at all") << QStringList{} << QStringList{};
        QTest::newRow("the user's -name is kept") << QStringList{"todo", "-name", "mine"}
                                                  << QStringList{"todo", "-name", "mine"};
        QTest::newRow("the user's --name is kept") << QStringList{"todo", "--name", "mine"}
                                                   << QStringList{"todo", "--name", "mine"};
    }

    void instanceName()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        // Owns the characters that argv points to, so it must stay alive and unchanged until the
        // result has been read.
        std::vector<QByteArray> bytes;
        for (const QString &a : args)
            bytes.push_back(a.toLatin1());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        char name[] = "id";
        const std::vector<char *> out =
            startup::withInstanceName(static_cast<int>(argv.size()), argv.data(), name);
        // The result ends with a null pointer, as argv does. The loop below stops one short of it;
        // for an empty list that null is the sole element and got stays empty.
        QCOMPARE(out.back(), nullptr);
        QStringList got;
        for (std::size_t i = 0; i + 1 < out.size(); ++i)
            got << QString::fromLatin1(out[i]);
        QCOMPARE(got, expected);
    }

    void acquisitionRetries()
    {
        // Gives the guards a runtime folder of their own, so the test does not meet an instance
        // running in the user's session.
        TestHome home;
        const QString key = QStringLiteral("todo-single-instance-test");
        auto holder = std::make_unique<SingleInstance>(key);
        QVERIFY(holder->tryBecomePrimary());

        QList<int> sleeps;
        int made = 0;
        // Each try makes a new guard, so the number made must equal the number of attempts.
        const auto factory = [&] {
            ++made;
            return std::make_unique<SingleInstance>(key);
        };
        startup::Acquisition blocked = startup::acquireInstance(
            startup::kRestartAttempts, factory, [&](int ms) { sleeps << ms; });
        QVERIFY(!blocked.primary);
        QCOMPARE(blocked.attempts, 40);
        QCOMPARE(made, 40);
        // Sleeps come between tries and not after the last: 40 tries give 39 sleeps of 100 ms, 3.9
        // seconds if they were real.
        QCOMPARE(sleeps, QList<int>(39, 100));
        QVERIFY(blocked.guard);   // kept for the hand-over to the running instance

        sleeps.clear();
        // Tries 1 to 3 fail and are each followed by a sleep. The third sleep releases the holder,
        // so try 4 succeeds.
        startup::Acquisition taken = startup::acquireInstance(
            startup::kRestartAttempts, factory, [&](int ms) {
                sleeps << ms;
                if (sleeps.size() == 3)
                    holder.reset();
            });
        QVERIFY(taken.primary);
        QCOMPARE(taken.attempts, 4);
        QCOMPARE(sleeps.size(), 3);

        // The guard in taken is still alive and holds the key, so this one try fails, and it must
        // return without sleeping.
        startup::Acquisition single = startup::acquireInstance(1, factory, [&](int) {
            QFAIL("a single attempt never sleeps");
        });
        QVERIFY(!single.primary);
        QCOMPARE(single.attempts, 1);
    }
};

// No platform plugin is loaded for a program without a GUI, so the changes to QT_QPA_PLATFORM do
// not affect this test itself.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
