// Renderer crashes of the real program, caused for real by ending its page's
// render process: the first reloads the page, a second within 10 s restarts
// the program with software rendering, and the new process takes over the
// single instance; in software mode a crash stops reloads until the user
// shows the window again.

#include "common/processtree.h"
#include "common/testfiles.h"
#include "common/testhome.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using processtree::processes;
using processtree::readProc;
using processtree::renderersOf;

class TestRenderRestart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QProcess> m_first;
    QList<qint64> m_detached;

    QString log() const
    {
        const QString path = m_home->dataDir(QStringLiteral("plintock")) + "/log/todo.log";
        return QString::fromUtf8(readAll(path));
    }
    int count(const QString &fragment) const { return log().count(fragment); }

    // Ends one render process of owner and waits for the program to see it.
    bool crashRenderer(qint64 owner, int seenBefore)
    {
        QList<qint64> renderers;
        if (!QTest::qWaitFor([&] { return !(renderers = renderersOf(owner)).isEmpty(); }, 20000))
            return false;
        for (qint64 pid : renderers)
            ::kill(pid_t(pid), SIGKILL);
        return QTest::qWaitFor(
            [&] { return count("render process terminated: \"main\"") > seenBefore; }, 20000);
    }

    qint64 restartedProcess() const
    {
        const QString program = qEnvironmentVariable("TODO_PROGRAM");
        const QList<qint64> found = processes([&](qint64, const QString &cmdline) {
            return cmdline.startsWith(program + QLatin1String(" --restart-render"));
        });
        return found.isEmpty() ? 0 : found.first();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(qEnvironmentVariable("TODO_PROGRAM")), "TODO_PROGRAM not built");
        m_home = std::make_unique<TestHome>();
    }

    void cleanupTestCase()
    {
        if (m_first && m_first->state() != QProcess::NotRunning) {
            m_first->kill();
            m_first->waitForFinished(5000);
        }
        // The replacement runs detached: it must not outlive the test.
        if (const qint64 restarted = restartedProcess())
            m_detached << restarted;
        for (qint64 pid : m_detached)
            ::kill(pid_t(pid), SIGKILL);
        m_home.reset();
    }

    void crashesReloadThenRestartInSoftwareMode()
    {
        // A first run shows the main window, so its page and render process exist.
        m_first = std::make_unique<QProcess>();
        QProcessEnvironment env = m_home->env();
        env.insert(QStringLiteral("TESSARY_LANG"), QStringLiteral("en"));
        m_first->setProcessEnvironment(env);
        m_first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_first->start(qEnvironmentVariable("TODO_PROGRAM"), {QStringLiteral("--silent")});
        QVERIFY(m_first->waitForStarted());
        const qint64 owner = m_first->processId();
        QTRY_VERIFY_WITH_TIMEOUT(count("page surface ready: \"main\"") == 1, 30000);

        // The first crash reloads the page 250 ms later.
        QVERIFY(crashRenderer(owner, 0));
        QTRY_VERIFY_WITH_TIMEOUT(count("render crash #1, reloading page: \"main\"") == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(count("page surface ready: \"main\"") == 2, 30000);
        QCOMPARE(m_first->state(), QProcess::Running);

        // A second within 10 s: the flag file, a new process, this one ends.
        QVERIFY(crashRenderer(owner, 1));
        QTRY_VERIFY_WITH_TIMEOUT(
            count("consecutive render crashes, switching to software rendering and restarting") == 1,
            5000);
        const QString restartLine = log().section(QStringLiteral("restarting with software rendering:"), 1)
                                        .section(u'\n', 0, 0);
        QVERIFY(restartLine.contains(qEnvironmentVariable("TODO_PROGRAM")));
        QVERIFY(restartLine.contains(QLatin1String("--restart-render")));
        QVERIFY(restartLine.contains(QLatin1String("--silent")));
        QVERIFY(m_first->waitForFinished(20000));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first->exitCode(), 0);
        QFile flag(m_home->dataDir(QStringLiteral("plintock")) + "/render-software.flag");
        QVERIFY(flag.open(QIODevice::ReadOnly));
        QCOMPARE(flag.readAll(), QByteArray("1"));

        // The replacement takes the instance over and renders in software.
        qint64 restarted = 0;
        QTRY_VERIFY_WITH_TIMEOUT((restarted = restartedProcess()) != 0, 10000);
        m_detached << restarted;
        QTRY_VERIFY_WITH_TIMEOUT(count("shell started") == 2, 30000);
        QVERIFY(log().contains("software rendering fallback active"));
        QTRY_VERIFY_WITH_TIMEOUT(
            log().contains("render mode class injected at DocumentReady. flag: true"), 10000);

        // In software mode a crash stops reloading; showing the window again reloads it.
        QTRY_VERIFY_WITH_TIMEOUT(count("page surface ready: \"main\"") == 3, 30000);
        QVERIFY(crashRenderer(restarted, 2));
        QTRY_VERIFY_WITH_TIMEOUT(
            log().contains("software rendering also crashed, auto reload stopped for \"main\""), 5000);
        QTest::qWait(1000);
        QCOMPARE(count("page surface ready: \"main\""), 3);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(qEnvironmentVariable("TODO_PROGRAM"), {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("manual reload requested for \"main\" after render crash"),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(count("page surface ready: \"main\"") == 4, 30000);

        ::kill(pid_t(restarted), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1/stat").arg(restarted))
                                     || readProc(restarted, "stat").contains(QLatin1String(") Z ")),
                                 20000);
    }
};

QTEST_GUILESS_MAIN(TestRenderRestart)
#include "tst_renderrestart.moc"
