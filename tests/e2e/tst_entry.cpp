// The real program started as a user starts it: first and second starts, the
// silent switch, the keyboard focus, the render restart's retries, brands side
// by side, signals.

#include "common/otherapplication.h"
#include "common/testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

class TestEntry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    QString logPath(const QString &brand = QStringLiteral("plintock")) const
    {
        return m_home->dataDir(brand) + "/log/todo.log";
    }

    QStringList logLines(const QString &brand = QStringLiteral("plintock")) const
    {
        QFile f(logPath(brand));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    int count(const QString &fragment, const QString &brand = QStringLiteral("plintock")) const
    {
        int n = 0;
        for (const QString &line : logLines(brand))
            n += line.contains(fragment) ? 1 : 0;
        return n;
    }

    QProcess *startTodo(const QStringList &args, const QString &lang = QStringLiteral("en"))
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = m_home->env();
        env.insert("TESSARY_LANG", lang);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(qEnvironmentVariable("TODO_PROGRAM"), args);
        QProcess *raw = process.get();
        m_processes.push_back(std::move(process));
        return raw;
    }

    QProcess *startPrimary(const QString &lang = QStringLiteral("en"))
    {
        const QString brand = lang == QLatin1String("en") ? "plintock" : "morvanta";
        const int before = count("shell started", brand);
        QProcess *p = startTodo({}, lang);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(count("shell started", brand), before + 1, 20000); }();
        return p;
    }

    // What xdotool tells of the focused window ("getwindowpid", "getwindowgeometry").
    static QByteArray aboutFocusedWindow(const QString &command)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {"getwindowfocus", command});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput().trimmed();
    }

    static void stop(QProcess *p)
    {
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(qEnvironmentVariable("TODO_PROGRAM")), "TODO_PROGRAM not built");
    }

    void init() { m_home = std::make_unique<TestHome>(); }

    void cleanup()
    {
        for (auto &p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_processes.clear();
        m_home.reset();
    }

    void firstStartThenSecondStart()
    {
        QProcess *primary = startPrimary();
        QVERIFY(count("first run: showing main window once for the welcome guide") == 1);

        QProcess *second = startTodo({});
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(count("another instance is running, activating it"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(count("activation requested by second instance"), 1, 5000);

        stop(primary);
        QCOMPARE(count("quit requested"), 1);
        QCOMPARE(count("state counters (shutdown):"), 1);

        // Every line has the log's own shape, and the start-up lines come in order.
        const QRegularExpression shape(
            R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(DEBUG|INFO|WARN|CRITICAL|FATAL)\] )");
        const QStringList lines = logLines();
        for (const QString &line : lines)
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
        QStringList order;
        for (const QString &line : lines) {
            for (const char *step : {"todo starting", "page source: qrc: qrc:/web/index.html",
                                     "single-instance mutex", "state loaded:", "shell started"}) {
                if (line.contains(QLatin1String(step)) && !order.contains(step))
                    order << step;
            }
        }
        QCOMPARE(order, (QStringList{"todo starting", "page source: qrc: qrc:/web/index.html",
                                     "single-instance mutex", "state loaded:", "shell started"}));
    }

    void silentSecondStartDoesNothing()
    {
        QProcess *primary = startPrimary();
        QProcess *silent = startTodo({"--silent"});
        QVERIFY(silent->waitForFinished(20000));
        QCOMPARE(silent->exitCode(), 0);
        QCOMPARE(count("silent start skipped: another instance is running"), 1);
        QCOMPARE(count("another instance is running, activating it"), 0);
        QTest::qWait(300);   // an activation would arrive within the hand-over's 500 ms
        QCOMPARE(count("activation requested by second instance"), 0);
        stop(primary);
    }

    // Started by the user or silently by the autostart entry, the card leaves
    // the keyboard with the program the user works in; a click on the card
    // gives it the focus, and a second start brings the main window forward,
    // focused.
    void startLeavesTheFocus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("start") << QStringList();
        QTest::newRow("silent start") << QStringList{"--silent"};
    }

    void startLeavesTheFocus()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !OtherApplication::installed())
            QSKIP("needs a display and xdotool");
        QFETCH(QStringList, args);
        QVERIFY(QDir().mkpath(m_home->dataDir("plintock")));
        QFile document(m_home->dataDir("plintock") + "/data.json");
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(R"({"lists":{"work":{"name":"Work","tasks":[]}},"_native":{"overlay":{"x":300,"y":200}}})");
        document.close();
        OtherApplication work;
        QVERIFY(work.startFocused(QRect(900, 300, 300, 120)));

        QProcess *primary = startTodo(args);
        QTRY_COMPARE_WITH_TIMEOUT(count("first frame revealed:"), 1, 20000);
        QCOMPARE(focusedWindow(), work.window());

        const QByteArray pid = QByteArray::number(primary->processId());
        QCOMPARE(QProcess::execute("xdotool", {"mousemove", "535", "520", "click", "1"}), 0);
        QTRY_COMPARE(aboutFocusedWindow("getwindowpid"), pid);
        const quint64 card = focusedWindow();

        QVERIFY(work.click());
        QTRY_COMPARE(focusedWindow(), work.window());
        QProcess *second = startTodo({});
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(focusedWindow() != work.window() && focusedWindow() != card, 20000);
        QCOMPARE(aboutFocusedWindow("getwindowpid"), pid);
        QVERIFY(aboutFocusedWindow("getwindowgeometry").contains("Geometry: 960x640"));
        stop(primary);
    }

    // A restarted process waits for the old one and takes over once it is gone.
    void restartRenderTakesOver()
    {
        QProcess *old = startPrimary();
        QProcess *restarted = startTodo({"--restart-render"});
        QTRY_VERIFY_WITH_TIMEOUT(
            count("single-instance: mutex already held by another process") >= 2, 10000);
        stop(old);
        QTRY_COMPARE_WITH_TIMEOUT(count("shell started"), 2, 20000);
        QCOMPARE(restarted->state(), QProcess::Running);
        QCOMPARE(count("another instance is running"), 0);
        stop(restarted);
    }

    // Still held after 40 attempts, at least 100 ms apart: an ordinary second start.
    void restartRenderGivesUpAfterFortyAttempts()
    {
        QProcess *primary = startPrimary();
        QElapsedTimer timer;
        timer.start();
        QProcess *restarted = startTodo({"--restart-render"});
        QVERIFY(restarted->waitForFinished(30000));
        QVERIFY(timer.elapsed() >= 39 * 100);
        QCOMPARE(restarted->exitCode(), 0);
        QCOMPARE(count("single-instance: mutex already held by another process"), 40);
        QCOMPARE(count("another instance is running, activating it"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(count("activation requested by second instance"), 1, 5000);
        stop(primary);
    }

    void brandsRunSideBySide()
    {
        QProcess *international = startPrimary("en");
        QProcess *domestic = startPrimary("zh");
        QCOMPARE(international->state(), QProcess::Running);
        QCOMPARE(domestic->state(), QProcess::Running);
        QCOMPARE(count("another instance is running", "plintock"), 0);
        QCOMPARE(count("another instance is running", "morvanta"), 0);
        stop(international);
        stop(domestic);
    }

    void killedPrimaryIsTakenOver()
    {
        QProcess *primary = startPrimary();
        primary->kill();
        QVERIFY(primary->waitForFinished(5000));
        QProcess *next = startPrimary();
        QCOMPARE(next->state(), QProcess::Running);
        QCOMPARE(count("another instance is running"), 0);
        stop(next);
    }

    // Without a writable log folder the program runs on, unlogged.
    void runsWithoutLogFolder()
    {
        QDir(m_home->documents()).removeRecursively();
        QFile blocker(m_home->documents());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess *p = startTodo({});
        QVERIFY(!p->waitForFinished(3000));   // still running
        QCOMPARE(p->state(), QProcess::Running);
        stop(p);
        QVERIFY(!QFile::exists(logPath()));
    }
};

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
