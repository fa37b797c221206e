// The real program started as a user starts it: first and second starts, the
// silent switch, the keyboard focus, the render restart's retries, brands side
// by side, signals, a start from PATH in another folder, and a data.json it
// cannot use or cannot write.

#include "common/otherapplication.h"
#include "common/smalldisk.h"
#include "common/testdisplay.h"
#include "common/testfiles.h"
#include "common/testhome.h"
#include "common/unusablefile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSysInfo>
#include <QtTest>

#include <csignal>
#include <optional>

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
        return QString::fromUtf8(readAll(logPath(brand))).split('\n', Qt::SkipEmptyParts);
    }

    int count(const QString &fragment, const QString &brand = QStringLiteral("plintock")) const
    {
        int n = 0;
        for (const QString &line : logLines(brand))
            n += line.contains(fragment) ? 1 : 0;
        return n;
    }

    QProcess *startTodo(const QStringList &args, const QString &lang = QStringLiteral("en"),
                        QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = m_home->env();
        env.insert("TESSARY_LANG", lang);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(channels);
        process->start(qEnvironmentVariable("TODO_PROGRAM"), args);
        QProcess *raw = process.get();
        m_processes.push_back(std::move(process));
        return raw;
    }

    // A command line run by the shell in folder, the program on PATH as "todo"
    // (so that argv[0] is that bare name, as when a user types it).
    QProcess *startThroughShell(const QString &command, const QString &folder,
                                const QString &lang = QStringLiteral("en"))
    {
        const QString bin = m_home->path() + "/bin";
        QDir().mkpath(bin);
        QFile::link(qEnvironmentVariable("TODO_PROGRAM"), bin + "/todo");
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = m_home->env();
        env.insert("TESSARY_LANG", lang);
        env.insert("PATH", bin + ':' + env.value("PATH"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setWorkingDirectory(folder);
        process->start("/bin/sh", {"-c", command});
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
        return toolOutput(QStringLiteral("xdotool"), {"getwindowfocus", command})
            .value_or(QByteArray())
            .trimmed();
    }

    // Where the card is: the program's visible utility window.
    static std::optional<QRect> cardGeometry(qint64 pid)
    {
        const QByteArray windows =
            toolOutput("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
                .value_or(QByteArray());
        for (const QByteArray &window : windows.split('\n')) {
            const QString id = QString::fromLatin1(window);
            if (id.isEmpty()
                || !toolOutput("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).value_or("").contains("UTILITY"))
                continue;
            QMap<QString, int> g;
            const QString shell = QString::fromLatin1(
                toolOutput("xdotool", {"getwindowgeometry", "--shell", id}).value_or(""));
            for (const QString &line : shell.split('\n'))
                g.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
            return QRect(g.value("X"), g.value("Y"), g.value("WIDTH"), g.value("HEIGHT"));
        }
        return std::nullopt;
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
            for (const char *step : {"todo starting", "page source: qrc: \"qrc:/web/index.html\"",
                                     "single-instance mutex", "state loaded:", "shell started"}) {
                if (line.contains(QLatin1String(step)) && !order.contains(step))
                    order << step;
            }
        }
        QCOMPARE(order, (QStringList{"todo starting", "page source: qrc: \"qrc:/web/index.html\"",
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

    // On a later start nothing makes the main window until a second start asks
    // for it; it opens then, and a task typed into the card meanwhile is kept.
    void secondStartMakesTheMainWindow()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !OtherApplication::installed())
            QSKIP("needs a display and xdotool");
        QVERIFY(QDir().mkpath(m_home->dataDir("plintock")));
        QFile document(m_home->dataDir("plintock") + "/data.json");
        QVERIFY(document.open(QIODevice::WriteOnly));
        const qint64 yesterday = QDateTime::currentMSecsSinceEpoch() - 86400000;
        document.write(R"({"lists":{"work":{"key":"work","name":"Work","tasks":[{"id":"t1",)"
                       R"("text":"From yesterday","createdAt":)" + QByteArray::number(yesterday)
                       + R"(}]}},"welcomeDone":true,"_native":{"overlay":{"x":300,"y":200}}})");
        document.close();

        QProcess *primary = startPrimary();
        QTRY_VERIFY_WITH_TIMEOUT(count("tray visible:") >= 1, 20000);
        const std::optional<QRect> card = cardGeometry(primary->processId());
        QVERIFY(card);
        // Into the expanded card's input, 22 px above the card's bottom edge
        // (which lies 10 px inside the window, the shadow's margin).
        QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(card->center().x()),
                                               QString::number(card->y() + card->height() - 32),
                                               "click", "1"}),
                 0);

        QProcess *second = startTodo({});
        QCOMPARE(QProcess::execute("xdotool", {"type", "--delay", "5", "Typed while it opens"}), 0);
        QCOMPARE(QProcess::execute("xdotool", {"key", "Return"}), 0);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(count("first frame revealed: \"main\""), 1, 20000);
        // The web engine was made for the second start's request, once.
        const QStringList lines = logLines();
        const auto firstWith = [&lines](const char *fragment) {
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (lines.at(i).contains(QLatin1String(fragment)))
                    return i;
            return qsizetype(-1);
        };
        QCOMPARE(count("webengine profile tuned"), 1);
        QVERIFY(firstWith("activation requested by second instance") >= 0);
        QVERIFY(firstWith("webengine profile tuned") > firstWith("activation requested by second instance"));

        stop(primary);
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray stored = document.readAll();
        QVERIFY2(stored.contains("\"Typed while it opens\"") && stored.contains("From yesterday"),
                 stored.constData());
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

    // A lock left behind that nothing can read, or one naming a pid that now
    // belongs to a running program of the same name (the other brand's), does
    // not keep the program from starting; the log says what it removed.
    void staleLockDoesNotBlockStart_data()
    {
        QTest::addColumn<bool>("otherBrandHolds");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty lock file") << false << "unreadable";
        QTest::newRow("pid of the other brand's program") << true << "not answering, pid";
    }

    void staleLockDoesNotBlockStart()
    {
        QFETCH(bool, otherBrandHolds);
        QFETCH(QString, reason);
        QProcess *other = otherBrandHolds ? startPrimary("zh") : nullptr;
        QFile lock(m_home->runtimeDir() + "/todo-single-instance-plintock.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        if (other)
            lock.write(QByteArray::number(other->processId()) + "\ntodo\n"
                       + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();

        QProcess *primary = startPrimary();
        QCOMPARE(count("single-instance: stale lock removed: " + reason), 1);
        QCOMPARE(count("another instance is running"), 0);
        QProcess *second = startTodo({});
        QVERIFY(second->waitForFinished(20000));
        QTRY_COMPARE_WITH_TIMEOUT(count("activation requested by second instance"), 1, 5000);
        stop(primary);
        if (other)
            stop(other);
    }

    // Started from PATH in a folder whose path holds the other brand's word, by
    // its auto-start entry and again from PATH elsewhere: one brand, one data
    // folder, one instance, all named after the program's own file.
    void startFromPathInAnotherFolder()
    {
        const QString folder = m_home->path() + "/work/morvanta/notes";
        QVERIFY(QDir().mkpath(folder));
        QProcess *primary = startThroughShell("exec todo", folder);
        QTRY_COMPARE_WITH_TIMEOUT(count("shell started"), 1, 20000);
        QVERIFY(!QFileInfo::exists(m_home->documents() + "/morvanta"));

        // A first run's page shows auto-start on: its entry names the real file.
        const QString entryPath = m_home->path() + "/.config/autostart/PlintockTodo.desktop";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entryPath), 20000);
        QFile entry(entryPath);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString program = QFileInfo(qEnvironmentVariable("TODO_PROGRAM")).canonicalFilePath();
        QString exec;
        for (const QString &line : QString::fromUtf8(entry.readAll()).split('\n'))
            if (line.startsWith("Exec="))
                exec = line.mid(5);
        QCOMPARE(exec, QStringLiteral("\"%1\" --silent").arg(program));

        QProcess *signIn = startThroughShell(exec, "/");
        QVERIFY(signIn->waitForFinished(20000));
        QCOMPARE(signIn->exitCode(), 0);
        QCOMPARE(count("silent start skipped: another instance is running"), 1);

        QProcess *again = startThroughShell("exec todo", m_home->tempDir());
        QVERIFY(again->waitForFinished(20000));
        QCOMPARE(again->exitCode(), 0);
        QCOMPARE(count("another instance is running, activating it"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(count("activation requested by second instance"), 1, 5000);
        QCOMPARE(count("shell started"), 1);
        stop(primary);
        QVERIFY(!QFileInfo::exists(m_home->documents() + "/morvanta"));
    }

    void unusableDataFileIsTold_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::newRow("fifo") << int(Unusable::Fifo) << "en" << "Your task file was left untouched";
        QTest::newRow("link to /dev/zero") << int(Unusable::LinkToZero) << "zh" << "任务文件未被改动";
        QTest::newRow("far too large") << int(Unusable::FarTooLarge) << "en"
                                       << "Your task file was left untouched";
        QTest::newRow("unreadable") << int(Unusable::Unreadable) << "zh" << "任务文件无法读取";
    }

    // The start neither hangs nor reads what it must not; the tray says why
    // and names the file, and the run's document is written beside it.
    void unusableDataFileIsTold()
    {
        QFETCH(int, row);
        QFETCH(QString, lang);
        QFETCH(QString, title);
        const auto unusable = Unusable(row);
        const QString brand = lang == QLatin1String("en") ? "plintock" : "morvanta";
        const QString folder = m_home->dataDir(brand);
        const QString data = folder + "/data.json";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(placeUnusable(unusable, data));
        QProcess *p = startPrimary(lang);
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("tray notice: \"%1\"").arg(title), brand), 1,
                                  20000);
        const QString suffix = unusable == Unusable::Unreadable ? ".unreadable-" : ".session-";
        QString named;
        for (const QString &line : logLines(brand))
            if (line.contains("tray notice: \"" + title))
                named = line.mid(line.indexOf(data + suffix)).section('"', 0, 0);
        QVERIFY2(named.startsWith(data + suffix), qPrintable(named));
        QTRY_VERIFY_WITH_TIMEOUT(count("page surface ready: \"main\"", brand) == 1, 20000);
        QCOMPARE(count("first run: showing main window once for the welcome guide", brand), 1);
        stop(p);
        // What was there stays; an unreadable file as the copy the tray named.
        QVERIFY(unusableInPlace(unusable, unusable == Unusable::Unreadable ? named : data));
    }

    // A full disk refuses the log as well as data.json: that the changes are
    // not being saved, and that they are again once there is room, still
    // reaches standard error.
    void fullDiskReachesStandardError()
    {
        const QString folder = m_home->dataDir(QStringLiteral("plintock"));
        QVERIFY(QDir().mkpath(folder));
        SmallDisk disk(folder, 256);
        if (!disk.isOn())
            QSKIP("no right to mount a tmpfs here");
        QFile data(folder + "/data.json");
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write(R"({"lists":{"work":{"key":"work","name":"Work","tasks":[]}},"welcomeDone":true})");
        data.close();
        QVERIFY(QDir().mkpath(folder + "/log"));
        QVERIFY(SmallDisk::fill(folder + "/filler"));

        QProcess *p = startTodo({}, QStringLiteral("en"), QProcess::SeparateChannels);
        QByteArray said;
        const auto hasSaid = [&](const char *line) {
            said += p->readAllStandardError();
            return said.contains(line);
        };
        // The start stores the document at once (with the window state).
        QTRY_VERIFY_WITH_TIMEOUT(
            hasSaid("state store: changes are not being saved: No space left on device"), 20000);
        QVERIFY(!data.open(QIODevice::ReadOnly) || !data.readAll().contains("_native"));
        data.close();
        QVERIFY(QFile::remove(folder + "/filler"));
        QTRY_VERIFY_WITH_TIMEOUT(hasSaid("state store: saving again after failure"), 20000);
        stop(p);
        QVERIFY(data.open(QIODevice::ReadOnly));
        QVERIFY(data.readAll().contains("_native"));
        QVERIFY(count("state store: saving again after failure") == 1);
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

    void printOnlySwitches_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("version") << QStringList{"--version"} << "plintock-todo 1.0.2.1";
        QTest::newRow("help") << QStringList{"--help"}
                              << "Usage: plintock-todo [--silent] [--restart-render]";
        QTest::newRow("help beside a start switch")
            << QStringList{"--silent", "--help"} << "Usage: plintock-todo [--silent] [--restart-render]";
    }

    // --version and --help print and end, even while the program runs, and
    // touch neither the running instance nor any folder of the user's.
    void printOnlySwitches()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, firstLine);
        QProcess *p = startTodo(args, QStringLiteral("en"), QProcess::SeparateChannels);
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QStringList out = QString::fromLocal8Bit(p->readAllStandardOutput()).split('\n');
        QCOMPARE(out.first(), firstLine);
        if (args.contains("--help")) {
            for (const char *option : {"--silent", "--restart-render", "--version", "--help"})
                QVERIFY2(out.filter(QRegularExpression(QStringLiteral("^  %1 ").arg(option))).size() == 1,
                         option);
        }
        QVERIFY(p->readAllStandardError().isEmpty());
        QVERIFY(QDir(m_home->documents()).isEmpty());   // no data folder
        QStringList made;   // no lock, log, settings or cache anywhere
        QDirIterator it(m_home->path(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            made << it.next();
        QVERIFY2(made.isEmpty(), qPrintable(made.join(' ')));

        // The same beside a running instance: it is neither activated nor told.
        QProcess *primary = startPrimary();
        const int lines = logLines().size();
        QProcess *again = startTodo(args, QStringLiteral("en"), QProcess::SeparateChannels);
        QVERIFY(again->waitForFinished(20000));
        QCOMPARE(again->exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(again->readAllStandardOutput()).startsWith(firstLine + '\n'));
        QTest::qWait(300);   // an activation would arrive within the hand-over's 500 ms
        // The primary may still be logging its own start; none of it is a hand-over.
        const QStringList handOver = logLines().mid(lines).filter(
            QRegularExpression(QStringLiteral("single-instance|another instance|activation requested")));
        QVERIFY2(handOver.isEmpty(), qPrintable(handOver.join('\n')));
        stop(primary);
    }
};

QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
