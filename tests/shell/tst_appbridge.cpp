/*
 * Drives the application bridge from construction through start() to its end, and checks what it
 * reads from data.json, what it logs and what it writes back. A test usually puts a document in
 * place, captures the log, starts a bridge and then looks at the file and the order of the log
 * lines. Edits go through the bridge's state store, which holds them back for a short while. The
 * tests therefore wait for the write, make its timer run out, or end the bridge, which has to save
 * what is pending.
 */
#include "app/settings.h"
#include "common/expire.h"
#include "common/logcapture.h"
#include "common/testfiles.h"
#include "common/testhome.h"
#include "common/webenginemain.h"
#include "shell/appbridge.h"
#include "state/statestore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSessionManager>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>

#include <csignal>
#include <unistd.h>

class TestAppBridge : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that each test and data row gets a new home folder, and with it no
    // data.json from before.
    std::unique_ptr<TestHome> m_home;

    QString dataFile() const { return dataDir() + "/data.json"; }

    void writeData(const QByteArray &bytes) { writeFile(dataFile(), bytes); }
    QByteArray readData() const { return readAll(dataFile()); }

private slots:
    void init()
    {
        // The home comes first and the cache reset second, so that settings read from now on
        // belong to the new home. cleanup() has already emptied the pointer, so two homes do not
        // exist side by side.
        m_home = std::make_unique<TestHome>();
        resetSettingsCache();
    }

    void cleanup()
    {
        m_home.reset();
        resetSettingsCache();
    }

    void constructionReadsChannelScript()
    {
        AppBridge bridge;
        // The script and the default preferences are there before start() is called.
        QVERIFY(bridge.webChannelScript().contains(QLatin1String("QWebChannel")));
        QVERIFY(!bridge.shuttingDown());
        QVERIFY(bridge.alwaysOnTop());
        QCOMPARE(bridge.overlayOpacity(), 96.0);
    }

    void firstStart()
    {
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        // indexOf() gives the position of a log line, or a negative number if there is none.
        // Comparing positions checks the order of the steps, and loaded is checked first so that a
        // missing line cannot pass as an early one.
        const int loaded = log.indexOf("state loaded: 0 bytes from \"" + dataFile()
                                       + "\" pinned: true opacity: 96");
        const int first = log.indexOf("first run: showing main window once for the welcome guide");
        const int started = log.indexOf("shell started");
        QVERIFY2(loaded >= 0, qPrintable(log.lines().join('\n')));
        QVERIFY(first > loaded);
        QVERIFY(started > first);
        QVERIFY(!QFile::exists(dataFile()));   // starting alone writes nothing
    }

    // Opacity may be stored as a fraction or as a percentage, and is kept between 30 and 100. So
    // 0.5 becomes 50, 20 is taken as a percentage and raised to 30, and 1.5 is taken as a
    // fraction, becomes 150 and is lowered to 100. The last row has a stray comma, so it is not
    // valid JSON and the defaults apply.
    void storedPreferences_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("pinned off, fraction")
            << QByteArray(R"({"win":{"pinned":false,"opacity":0.5}})") << false << 50.0 << false;
        QTest::newRow("too faint is clamped")
            << QByteArray(R"({"win":{"opacity":20}})") << true << 30.0 << false;
        QTest::newRow("1.5 is a fraction, then clamped")
            << QByteArray(R"({"win":{"opacity":1.5}})") << true << 100.0 << false;
        QTest::newRow("unreadable starts as a first run")
            << QByteArray(R"({"lists":{},})") << true << 96.0 << true;
    }

    void storedPreferences()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, pinned);
        QFETCH(double, opacity);
        QFETCH(bool, firstRun);
        writeData(document);
        LogCapture log;
        {
            // The inner scope ends the bridge, and its destructor writes the pending state that
            // the checks below read.
            AppBridge bridge;
            bridge.start();
            QCOMPARE(bridge.alwaysOnTop(), pinned);
            QCOMPARE(bridge.overlayOpacity(), opacity);
            QCOMPARE(log.contains("first run:"), firstRun);
            if (!firstRun)
                QCOMPARE(readData(), document);   // nothing is written before the debounce
        }
        if (firstRun) {
            // An unreadable file is kept aside unchanged, never rewritten.
            const QStringList kept =
                QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")});
            QCOMPARE(kept.size(), 1);
            QFile copy(dataDir() + '/' + kept.first());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), document);
            // Even the end of the bridge has not written a new data.json.
            QVERIFY(!QFile::exists(dataFile()));
            return;
        }
        // A readable document is stored back with the sign-in truth and the window state.
        const QJsonObject stored = QJsonDocument::fromJson(readData()).object();
        // The document had no such key, so the value was added by the bridge.
        QCOMPARE(stored.value("autoStart"), QJsonValue(false));
        const QJsonObject overlay = stored.value("_native").toObject().value("overlay").toObject();
        QCOMPARE(overlay.value("dockMode").toString(), pinned ? QString("top") : QString("normal"));
        QCOMPARE(overlay.value("mode").toString(), QString("expanded"));
        // The clamped opacity is used but not written back: a stored 20 is still 20 here, though
        // the bridge reported 30.
        QCOMPARE(stored.value("win").toObject(), QJsonDocument::fromJson(document).object().value("win").toObject());
    }

    void softwareRenderFlag()
    {
        writeData("{}");
        // The file stays empty, since its presence alone switches the fallback on.
        QFile flag(softwareRenderFlagPath());
        QVERIFY(flag.open(QIODevice::WriteOnly));
        flag.close();
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        QVERIFY(bridge.softwareRenderActive());
        QVERIFY(log.contains("software rendering fallback active (flag: \""
                             + softwareRenderFlagPath() + "\" )"));
    }

    void writesAreCounted()
    {
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        bridge.store()->save("{\"a\":1}");
        // Watching only after save() misses nothing, because the write starts from a timer and
        // needs the event loop, which first runs in wait().
        QSignalSpy written(bridge.store(), &core::StateStore::written);
        QVERIFY(written.wait(2000));
        QVERIFY(log.contains(
            "state counters (write): reports 0 broadcasts 0 writes 1 identical-skipped 0"));
    }

    void quitFlushesPendingState()
    {
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        bridge.store()->save("{\"edit\":1}");
        bridge.quit();
        QCOMPARE(readData(), QByteArray("{\"edit\":1}"));   // at once, not 300 ms later
        QVERIFY(bridge.shuttingDown());
        const int requested = log.indexOf("quit requested");
        // A missing line would give a negative position, and the comparison below would then pass
        // for the wrong reason.
        QVERIFY(requested >= 0);
        QVERIFY(log.indexOf("state counters (quit):") > requested);
    }

    void destructionFlushesPendingState()
    {
        LogCapture log;
        {
            AppBridge bridge;
            bridge.start();
            bridge.store()->save("{\"edit\":2}");
        }
        QCOMPARE(readData(), QByteArray("{\"edit\":2}"));
        // This path logs "shutdown" where quit() logs "quit", so the label shows that the
        // destructor did the saving.
        QVERIFY(log.contains("state counters (shutdown): reports 0 broadcasts 0 writes 1"));
    }

    // A quit while writes fail tries once more and says the changes could not
    // be saved, once, though the end of the program tries again.
    void quitWhileWritesFailSaysSo()
    {
        // Fixes the language, since the notice is compared word for word; the cache is reset so
        // that the new value is read.
        qputenv("TESSARY_LANG", "en");
        resetSettingsCache();
        writeData("{}");
        LogCapture log;
        {
            AppBridge bridge;
            bridge.start();
            // Gets the write caused by the start out of the way while the path is still usable, so
            // that only the edit below meets the obstacle.
            QVERIFY(bridge.store()->flush());
            QVERIFY(QFile::remove(dataFile()));
            // A folder with something in it now has the file's name, so the commit fails with
            // EISDIR.
            QVERIFY(QDir().mkpath(dataFile() + "/in-the-way"));
            QSignalSpy told(&bridge, &AppBridge::saveNoticeChanged);
            bridge.store()->save("{\"edit\":1}");
            bridge.quit();
            QCOMPARE(told.count(), 1);
            QCOMPARE(bridge.saveNotice(),
                     "changes are not being saved: " + qt_error_string(EISDIR));
            // The failed edit stays pending, which is why the destructor makes another attempt at
            // the end of this scope.
            QVERIFY(bridge.store()->isDirty());
        }
        qunsetenv("TESSARY_LANG");
        const QString unsaved = QStringLiteral("state store: changes could not be saved \"%1\" \"%2\"")
                                    .arg(dataFile(), qt_error_string(EISDIR));
        // Counted after the bridge is gone, so a second message from the destructor's attempt
        // would be noticed.
        QCOMPARE(log.lines().filter(unsaved).size(), 1);
        QVERIFY(log.indexOf(unsaved) > log.indexOf("quit requested"));
        QCOMPARE(log.lines().filter("state store: commit failed").size(), 1);
    }

    void tasksNotInAListAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("lists");   // the document's "lists" value
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("language");
        // A sound list that goes beside the damaged one, so the test can see that its task
        // survives.
        const QByteArray home(R"("home":{"name":"Home","tasks":[{"id":"t9","text":"Keep me"}]})");
        QTest::newRow("tasks an object map")
            << R"({"work":{"tasks":{"t1":{"text":"Old"}}},)" + home + '}' << true << "en";
        QTest::newRow("tasks a string, Chinese")
            << R"({"work":{"tasks":"Old"},)" + home + '}' << true << "zh";
        QTest::newRow("a list that is an array")
            << R"({"work":[{"id":"t1","text":"Old"}],)" + home + '}' << true << "en";
        QTest::newRow("lists an array") << QByteArray(R"([{"tasks":[]}])") << true << "en";
        // A null or missing tasks value holds nothing that could be lost, so no copy is made.
        QTest::newRow("tasks null") << R"({"work":{"tasks":null},)" + home + '}' << false << "en";
        QTest::newRow("no tasks") << R"({"work":{"name":"Work"},)" + home + '}' << false << "en";
        QTest::newRow("sound") << R"({"work":{"tasks":[]},)" + home + '}' << false << "en";
    }

    // Tasks the card cannot read are kept in a copy of the whole file before
    // the start's write drops them, the log and the tray say so, and the rest
    // of the document is used.
    void tasksNotInAListAreKeptAside()
    {
        QFETCH(QByteArray, lists);
        QFETCH(bool, kept);
        QFETCH(QString, language);
        qputenv("TESSARY_LANG", language.toUtf8());
        resetSettingsCache();
        // With welcomeDone set, a first-run line in the log could only mean that the whole
        // document was thrown away.
        const QByteArray original = R"({"welcomeDone":true,"lists":)" + lists + '}';
        writeData(original);
        LogCapture log;
        {
            AppBridge bridge;
            bridge.start();
            const QStringList copies =
                QDir(dataDir()).entryList({QStringLiteral("data.json.unreadable-*")});
            // Checked right after start(), since the copy has to exist before the original is
            // overwritten.
            QCOMPARE(copies.size(), kept ? 1 : 0);
            const QString title = language == "zh" ? QStringLiteral("任务文件有一部分无法读取")
                                                   : QStringLiteral("Part of your task file could not be read");
            // The tray tells once it is there.
            QTRY_VERIFY(log.contains("tray visible:"));
            const int told = log.indexOf(QStringLiteral("tray notice: \"%1\"").arg(title));
            QCOMPARE(told >= 0, kept);
            if (kept) {
                const QString copy = dataDir() + '/' + copies.first();
                QFile file(copy);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), original);
                QVERIFY(log.contains("state store: kept a copy of partly unreadable file as \"" + copy));
                // The notice itself has to name the copy, so that the user can find it.
                QVERIFY(log.lines().at(told).contains(copy));
            }
            QVERIFY(bridge.store()->flush());
        }
        qunsetenv("TESSARY_LANG");
        QVERIFY(!log.contains("first run:"));
        // The rest is used and stored.
        const QJsonObject stored = QJsonDocument::fromJson(readData()).object();
        QCOMPARE(stored.value("welcomeDone"), QJsonValue(true));
        // The row whose lists value is an array has no home list, so there is no task to look for.
        if (lists.startsWith('{'))
            QVERIFY(readData().contains("Keep me"));
    }

    void terminationSignalsSaveAndQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void terminationSignalsSaveAndQuit()
    {
        QFETCH(int, signalNumber);
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        // Still pending when the signal arrives, so the file can only hold this edit if the
        // signal's handling saved it.
        bridge.store()->save("{\"edit\":3}");
        ::kill(::getpid(), signalNumber);
        // Polling runs the event loop, where the signal is dealt with. Without a handler these
        // signals would end the test process.
        QTRY_COMPARE(readData(), QByteArray("{\"edit\":3}"));
        QVERIFY(log.contains(QStringLiteral("termination signal received: %1").arg(signalNumber)));
        QVERIFY(log.contains("quit requested"));
        QVERIFY(bridge.shuttingDown());
    }

    void writeInFlightAtQuitLands_data()
    {
        QTest::addColumn<int>("signalNumber");   // 0: the tray's Quit
        QTest::newRow("quit") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    // The end of the program waits for the write under way on the writer
    // thread, then writes the edit made meanwhile, in that order.
    void writeInFlightAtQuitLands()
    {
        QFETCH(int, signalNumber);
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        core::StateStore *store = bridge.store();
        // Clears the write that the start may have left pending, so that the next one carries the
        // large document.
        QVERIFY(store->flush());
        // The document is 1048587 bytes long, 1048576 letters and 11 bytes around them, so that
        // its write takes long enough to be caught under way.
        const QByteArray first = "{\"edit\":\"" + QByteArray(1 << 20, 'a') + "\"}";
        store->save(first);
        // Runs out the delay at once, which hands the document to the writer thread. The timer is
        // found by its object name, so that name has to stay.
        QVERIFY(expire(store->findChild<QTimer *>(QStringLiteral("writeTimer"))));
        QVERIFY(store->isWriting());
        store->save("{\"edit\":2}");
        if (signalNumber == 0)
            bridge.quit();
        else
            ::kill(::getpid(), signalNumber);
        // quit() has set this by the time it returns, but a signal takes effect only once the
        // event loop runs.
        QTRY_VERIFY(bridge.shuttingDown());
        QVERIFY(!store->isDirty());
        QCOMPARE(readData(), QByteArray("{\"edit\":2}"));
        const int firstSaved = log.indexOf(QStringLiteral("state store: saved %1 bytes").arg(first.size()));
        // The second document, {"edit":2}, is exactly 10 bytes long, which tells its log line from
        // that of the first.
        const int lastSaved = log.indexOf("state store: saved 10 bytes");
        QVERIFY(firstSaved >= 0);
        // In the opposite order the older document would overwrite the newer one.
        QVERIFY(lastSaved > firstSaved);
        QVERIFY(lastSaved > log.indexOf("quit requested"));
    }

#if QT_CONFIG(sessionmanager)
    // At the session's end the desktop asks for the state through the
    // application's own session manager and may end the process right after:
    // the write under way lands, then the edit made meanwhile; the program goes on.
    void sessionEndWaitsForTheLastDocument()
    {
        LogCapture log;
        AppBridge bridge;
        bridge.start();
        core::StateStore *store = bridge.store();
        QVERIFY(store->flush());
        // Qt's own session manager is a child of the application object, and the signal needs it
        // as its argument.
        auto *manager = qApp->findChild<QSessionManager *>();
        QVERIFY(manager);
        const QByteArray first = "{\"edit\":\"" + QByteArray(1 << 20, 'a') + "\"}";
        store->save(first);
        QVERIFY(expire(store->findChild<QTimer *>(QStringLiteral("writeTimer"))));
        QVERIFY(store->isWriting());
        store->save("{\"edit\":2}");
        // The signal is emitted directly and the checks follow without polling, so both documents
        // have to be on disk by the time the handler returns.
        emit qApp->commitDataRequest(*manager);
        QVERIFY(!store->isDirty());
        QCOMPARE(readData(), QByteArray("{\"edit\":2}"));
        const int firstSaved = log.indexOf(QStringLiteral("state store: saved %1 bytes").arg(first.size()));
        const int lastSaved = log.indexOf("state store: saved 10 bytes");
        QVERIFY(log.indexOf("session ending: saving state") >= 0);
        QVERIFY(firstSaved >= 0);
        QVERIFY(lastSaved > firstSaved);
        // A request to save is not a request to quit, since the session's end may still be called
        // off.
        QVERIFY(!bridge.shuttingDown());
    }
#endif
};

TODO_WEBENGINE_TEST_MAIN(TestAppBridge)
#include "tst_appbridge.moc"
