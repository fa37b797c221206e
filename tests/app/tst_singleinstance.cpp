/*
 * Runs the single-instance guard and the choice of its runtime folder against real lock files,
 * sockets and processes. In the typical test a guard in this process or a "primary" probe holds
 * the key, then further probes start and the outcome is read from their stdout, exit code, log or
 * the guard's activation signal. A guard in this process answers only while the event loop here
 * runs, so such tests wait through finishes() or the QTRY macros; blocking waits such as
 * nextLine() are used where another process answers, or to keep the local guard idle on purpose.
 * The environment and planted files must be in place before a guard or probe is made.
 */
#include "app/singleinstance.h"
#include "common/testhome.h"
#include "platform/runtimedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The key is also the socket's file name in the runtime folder, and the lock file is that name
// plus ".lock"; tests rebuild both paths from it.
const QString kKey = QStringLiteral("todo-single-instance-morvanta");
const QString kOtherKey = QStringLiteral("todo-single-instance-plintock");
// The build has to define INSTANCEPROBE_PATH as a string literal.
const QString kProbe = QStringLiteral(INSTANCEPROBE_PATH);
// Clearing the supplementary groups matters as much as the two ids: without it the process would
// keep root's groups and the access they give.
const QStringList kAsNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// State of XDG_RUNTIME_DIR when the folder is chosen; all but Private must make the choice fall
// through to the next candidate.
enum class Xdg { Private, OpenToGroup, Missing, Unset, TooLong };
// NoTempFolder plants nothing: it points TMPDIR at a path that does not exist.
enum class Plant { None, OpenFolder, Symlink, File, NoTempFolder };
// The candidates in order of preference; None stands for an empty path.
enum class Expect { Xdg, Temp, Cache, None };
// Whose pid a planted lock names: nobody's, a live process's that never listens
// on our socket (a reused pid), or this test process's; or no planted file but
// a real lock, held here by a guard that never listens.
enum class Holder { None, OtherProcess, ThisProcess, SilentGuard };

// lstat() does not follow links, so a link to a folder fails S_ISDIR instead of passing for its
// target. A path that cannot be examined gives 0, which fails S_ISDIR as well.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

// Probe processes of one test; each is ended by closing its stdin, killed if it lingers.
class Probes
{
public:
    // The environment is copied here, so a later qputenv() or qunsetenv() in this process does not
    // reach the probes; change env() before starting them instead.
    explicit Probes(const QProcessEnvironment &env) : m_env(env) {}
    ~Probes()
    {
        // Stops the probes one after the other, each with up to five seconds to end by itself. The
        // wait after kill() lets the process be reaped before its QProcess is destroyed.
        for (auto &p : m_procs) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->closeWriteChannel();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    QProcess *start(const QStringList &args) { return launch(kProbe, args); }
    QProcess *startAsNobody(const QString &program, const QStringList &args)
    {
        // setpriv takes its own options first, then the program and its arguments. It replaces
        // itself with that program, so the exit code and output read later are the program's.
        return launch(QStringLiteral("setpriv"), kAsNobody + QStringList{program} + args);
    }
    QProcessEnvironment &env() { return m_env; }

private:
    // A program that does not start only causes a warning here; the caller still gets the QProcess
    // and fails at its next wait or comparison.
    QProcess *launch(const QString &program, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(program, args);
        if (!p->waitForStarted())
            qWarning() << "could not start" << program << args;
        m_procs.push_back(std::move(p));
        return m_procs.back().get();
    }

    QProcessEnvironment m_env;
    // Owns the processes. The raw pointers handed out survive growth of the vector, because only
    // the unique_ptrs move, and end with this object.
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

// Next stdout line of a probe, without its line break; empty when none comes.
QByteArray nextLine(QProcess *p)
{
    // The ten seconds apply to each wait for more data, not to the whole line. waitForReadyRead()
    // does not run the event loop, so a guard in this process cannot answer meanwhile.
    while (!p->canReadLine()) {
        if (!p->waitForReadyRead(10000))
            return {};
    }
    return p->readLine().trimmed();
}

// What the probe logged (stderr) up to the first line holding fragment, or up
// to its end when no such line comes.
QByteArray logUntil(QProcess *p, const QByteArray &fragment)
{
    QByteArray log;
    // waitForReadyRead() watches the current read channel only, hence the switch to stderr, and
    // the switch back so that nextLine() reads stdout again.
    p->setReadChannel(QProcess::StandardError);
    // The search covers all text gathered so far, so a fragment split over two reads is still
    // found. What is read here is consumed: a caller that wants the full log must append the rest
    // to this result.
    while (!log.contains(fragment) && p->waitForReadyRead(10000))
        log += p->readAllStandardError();
    p->setReadChannel(QProcess::StandardOutput);
    return log;
}

// Whether the other end has ended this connection, seen without reading from it.
bool peerClosed(const QLocalSocket &socket)
{
    if (socket.state() == QLocalSocket::UnconnectedState)
        return true;
    // Asks the kernel directly, because the socket object learns of a hangup only when its events
    // are handled. The timeout of 0 makes the poll return at once, and the mask keeps waiting data
    // (POLLIN alone) from counting as closed.
    pollfd fd{int(socket.socketDescriptor()), POLLIN | POLLRDHUP, 0};
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// The listing may count its own descriptor too, so use the result only as a difference between two
// calls.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).count());
}

// Runs the event loop (an in-process guard may have to answer) until the probe ends.
bool finishes(QProcess *p)
{
    // An ended process does not emit finished() again, so waiting for it would run into the
    // timeout. The state changes only in this thread, which leaves no gap between this check and
    // the spy.
    if (p->state() == QProcess::NotRunning)
        return true;
    QSignalSpy finished(p, &QProcess::finished);
    return finished.wait(10000);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // Set between init() and cleanup(); the path helpers below dereference it unchecked.
    std::unique_ptr<TestHome> m_home;

    QString cacheRuntime() const { return m_home->path() + "/.cache/todo-runtime"; }
    QString tempRuntime() const
    {
        return m_home->tempDir() + "/todo-runtime-" + QString::number(::geteuid());
    }

private slots:
    // Runs before each data row, not just once per test function, so nothing planted by one row is
    // met by the next.
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void runtimeDirChoice_data()
    {
        QTest::addColumn<Xdg>("xdg");
        QTest::addColumn<Plant>("plant");   // what already sits at the temp folder's name
        QTest::addColumn<bool>("cacheBroken");
        QTest::addColumn<Expect>("expect");

        QTest::newRow("private XDG_RUNTIME_DIR") << Xdg::Private << Plant::None << false << Expect::Xdg;
        QTest::newRow("XDG_RUNTIME_DIR open to group") << Xdg::OpenToGroup << Plant::None << false << Expect::Temp;
        QTest::newRow("XDG_RUNTIME_DIR missing") << Xdg::Missing << Plant::None << false << Expect::Temp;
        QTest::newRow("XDG_RUNTIME_DIR unset") << Xdg::Unset << Plant::None << false << Expect::Temp;
        QTest::newRow("XDG_RUNTIME_DIR too long for a socket") << Xdg::TooLong << Plant::None << false << Expect::Temp;
        // From here on XDG_RUNTIME_DIR is unset, so that the choice gets as far as the temp folder
        // and what is planted there decides the row.
        QTest::newRow("temp name open to all") << Xdg::Unset << Plant::OpenFolder << false << Expect::Cache;
        QTest::newRow("temp name is a link to a private folder") << Xdg::Unset << Plant::Symlink << false << Expect::Cache;
        QTest::newRow("temp name is a file") << Xdg::Unset << Plant::File << false << Expect::Cache;
        QTest::newRow("TMPDIR names no folder") << Xdg::Unset << Plant::NoTempFolder << false << Expect::Cache;
        QTest::newRow("nothing usable") << Xdg::Unset << Plant::File << true << Expect::None;
    }

    void runtimeDirChoice()
    {
        QFETCH(Xdg, xdg);
        QFETCH(Plant, plant);
        QFETCH(bool, cacheBroken);
        QFETCH(Expect, expect);

        // Holds the folder expected for Expect::Xdg; the TooLong case reuses it for the folder it
        // creates.
        QString xdgDir = m_home->runtimeDir();
        switch (xdg) {
        case Xdg::Private:
            break;
        case Xdg::OpenToGroup:
            // Mode 0750: no write access for the group and none for others, yet already too open.
            QVERIFY(QFile::setPermissions(xdgDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup));
            break;
        case Xdg::Missing:
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home->path() + "/gone"));
            break;
        case Xdg::Unset:
            qunsetenv("XDG_RUNTIME_DIR");
            break;
        case Xdg::TooLong:
            // Pads the path to 121 characters: a home path of 30 gives the slash and 90 times 'r'.
            // A Linux socket address holds 108 bytes, so no socket path in this folder fits. The
            // home path itself must stay below 120 characters.
            xdgDir = m_home->path() + "/" + QString(120 - m_home->path().size(), QLatin1Char('r'));
            QVERIFY(QDir().mkdir(xdgDir));
            // Made private so that its length is the one reason left to refuse it.
            QVERIFY(QFile::setPermissions(xdgDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdgDir));
            break;
        }

        const QString planted = tempRuntime();
        switch (plant) {
        case Plant::None:
            break;
        case Plant::OpenFolder:
            QVERIFY(QDir().mkdir(planted));
            // A separate chmod() is needed because the umask would take bits away from the mode
            // given at creation.
            QVERIFY(::chmod(QFile::encodeName(planted).constData(), 0777) == 0);
            break;
        case Plant::Symlink:
            // The link's target has the right owner and mode, so a check that follows links would
            // accept it; the link itself has to be noticed.
            QVERIFY(QFile::link(m_home->runtimeDir(), planted));
            break;
        case Plant::File: {
            QFile f(planted);
            QVERIFY(f.open(QIODevice::WriteOnly));
            break;
        }
        case Plant::NoTempFolder:
            qputenv("TMPDIR", QFile::encodeName(m_home->path() + "/gone"));
            break;
        }
        if (cacheBroken) {
            // No folder can be created below a regular file, not even by root, whom a mere lack of
            // permissions would not stop.
            QFile f(m_home->path() + "/not-a-folder");
            QVERIFY(f.open(QIODevice::WriteOnly));
            qputenv("XDG_CACHE_HOME", QFile::encodeName(f.fileName() + "/cache"));
        }

        const QString expected = expect == Expect::Xdg    ? xdgDir
                                 : expect == Expect::Temp ? tempRuntime()
                                 : expect == Expect::Cache ? cacheRuntime()
                                                           : QString();
        const QString dir = platform::runtimeDir();
        QCOMPARE(dir, expected);
        // Empty is the expected result of the "nothing usable" row, which leaves no folder to
        // examine.
        if (!dir.isEmpty()) {
            const mode_t mode = modeOf(dir);
            QVERIFY(S_ISDIR(mode));
            QCOMPARE(mode & 0777, mode_t(0700));
        }
        // A planted name is refused, never repaired or used.
        if (plant == Plant::OpenFolder)
            QCOMPARE(modeOf(planted) & 0777, mode_t(0777));
    }

    void secondStartActivatesPrimary()
    {
        Probes probes(m_home->env());
        QProcess *primary = probes.start({"primary", kKey});
        const QString serverPath = m_home->runtimeDir() + "/" + kKey;
        // Waiting for "ready" fixes the order: the primary already listens when the second probe
        // starts, so the second can neither win the lock nor need a retry.
        QCOMPARE(nextLine(primary), "ready " + serverPath.toLocal8Bit());

        QProcess *second = probes.start({"second", kKey});
        QVERIFY(second->waitForFinished());
        QCOMPARE(second->exitCode(), 0);
        // A probe that becomes primary prints a line, so empty output shows that this one did not.
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
        const QByteArray secondLog = second->readAllStandardError();
        QVERIFY2(secondLog.contains("single-instance mutex \"" + serverPath.toLocal8Bit()
                                    + ".lock\" first: false"), secondLog);
        QVERIFY2(secondLog.contains("single-instance: mutex already held by another process"), secondLog);
        QVERIFY2(!secondLog.contains("cannot reach"), secondLog);

        QCOMPARE(nextLine(primary), QByteArray("activated"));

        // Closing stdin ends the primary, and its log is read only after that, so the check that
        // no second listen attempt was made covers its whole life.
        primary->closeWriteChannel();
        QVERIFY(primary->waitForFinished());
        const QByteArray primaryLog = primary->readAllStandardError();
        QVERIFY2(primaryLog.contains("first: true"), primaryLog);
        QVERIFY2(primaryLog.contains("single-instance listen attempt 1: true"), primaryLog);
        QVERIFY2(!primaryLog.contains("listen attempt 2"), primaryLog);
    }

    // White space around the word is ignored; apart from that the content must match exactly,
    // including case: "activate\n" counts once, "Activate" and "activate now" not at all.
    void requestContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("activations");

        QTest::newRow("the word") << QByteArray("activate") << 1;
        QTest::newRow("with a line break") << QByteArray("activate\n") << 1;
        QTest::newRow("white space around") << QByteArray(" \tactivate\r\n") << 1;
        QTest::newRow("capital letter") << QByteArray("Activate") << 0;
        QTest::newRow("further words") << QByteArray("activate now") << 0;
        QTest::newRow("the word twice") << QByteArray("activateactivate") << 0;
        QTest::newRow("nothing sent") << QByteArray() << 0;
        // Cut off unread after a few bytes, however much white space follows.
        QTest::newRow("the word and a long tail")
            << QByteArray("activate") + QByteArray(100000, ' ') << 0;
    }

    void requestContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, activations);

        SingleInstance guard(kKey);
        QVERIFY(guard.tryBecomePrimary());
        QSignalSpy activated(&guard, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        // The bytes travel as a command line argument. They are plain ASCII in all rows, so they
        // arrive unchanged, and the longest row, 100008 bytes, stays below the 128 KiB that Linux
        // usually allows for one argument.
        QProcess *raw = probes.start({"raw", guard.serverPath(), QString::fromLatin1(bytes)});
        QVERIFY(finishes(raw));
        // The primary closes every connection, whatever it carried.
        QCOMPARE(nextLine(raw), QByteArray("closed"));
        QCOMPARE(activated.count(), activations);
    }

    void quickSecondStartsEachActivate()
    {
        SingleInstance guard(kKey);
        QVERIFY(guard.tryBecomePrimary());
        QSignalSpy activated(&guard, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        QList<QProcess *> seconds;
        // All four are started before the loop here runs again, so their requests meet a guard
        // that has not answered any of them yet.
        for (int i = 0; i < 4; ++i)
            seconds << probes.start({"second", kKey});
        for (QProcess *second : seconds) {
            QVERIFY(finishes(second));
            QCOMPARE(second->exitCode(), 0);
            QCOMPARE(second->readAllStandardOutput(), QByteArray());   // not "primary"
        }
        // Retried, because the last request may still be waiting in the guard's socket when its
        // sender has already ended.
        QTRY_COMPARE(activated.count(), 4);
    }

    void brandsRunSideBySide()
    {
        SingleInstance first(kKey);
        SingleInstance other(kOtherKey);
        QVERIFY(first.tryBecomePrimary());
        QVERIFY(other.tryBecomePrimary());
        QSignalSpy firstActivated(&first, &SingleInstance::activationRequested);
        QSignalSpy otherActivated(&other, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        QVERIFY(finishes(probes.start({"second", kOtherKey})));
        QTRY_COMPARE(otherActivated.count(), 1);
        QVERIFY(finishes(probes.start({"second", kKey})));
        QTRY_COMPARE(firstActivated.count(), 1);
        // Checked again after the other key's turn: a request must reach the guard of its own key
        // and no other.
        QCOMPARE(otherActivated.count(), 1);
    }

    void killedPrimaryIsTakenOver()
    {
        Probes probes(m_home->env());
        QProcess *primary = probes.start({"primary", kKey});
        QVERIFY(nextLine(primary).startsWith("ready "));
        // kill() sends SIGKILL, which leaves the primary no chance to tidy up. The wait that
        // follows reaps it, so its pid is really gone when the new guard examines the lock.
        primary->kill();
        QVERIFY(primary->waitForFinished());

        const QString lockPath = m_home->runtimeDir() + "/" + kKey + ".lock";
        QVERIFY(QFile::exists(lockPath));   // left behind by the dead holder
        SingleInstance guard(kKey);
        QVERIFY(guard.isFirst());
        QVERIFY(guard.tryBecomePrimary());

        QSignalSpy activated(&guard, &SingleInstance::activationRequested);
        QVERIFY(finishes(probes.start({"second", kKey})));
        QTRY_COMPARE(activated.count(), 1);
    }

    void destructionReleasesLockAndSocket()
    {
        auto guard = std::make_unique<SingleInstance>(kKey);
        QVERIFY(guard->tryBecomePrimary());
        // Kept in a variable because the guard is gone when the paths are checked.
        const QString serverPath = guard->serverPath();
        QVERIFY(QFile::exists(serverPath + ".lock"));
        guard.reset();
        QVERIFY(!QFile::exists(serverPath + ".lock"));
        QVERIFY(!QFile::exists(serverPath));

        Probes probes(m_home->env());
        // Another process must get both lock and socket, which also rules out a leftover that
        // merely has no file name any more.
        QCOMPARE(nextLine(probes.start({"primary", kKey})), "ready " + serverPath.toLocal8Bit());
    }

    // A lock nobody can show alive does not keep a start from becoming primary:
    // unreadable, from another machine, or held by a process that does not
    // answer on the socket (a pid reused by a program of the same name, or a
    // holder that never listens). The start removes it once and says why.
    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");   // %pid: the holder's pid, %host: this machine
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<QByteArray>("reason");

        QTest::newRow("empty file") << QByteArray() << Holder::None << QByteArray("unreadable");
        QTest::newRow("not a lock") << QByteArray("nothing to see\n") << Holder::None
                                    << QByteArray("unreadable");
        // The pid is this live process's, so a check of the pid alone would call the lock held.
        // The host in the third line shows that the pid means nothing here.
        QTest::newRow("another host") << QByteArray("%pid\ninstanceprobe\nelsewhere.example\n")
                                      << Holder::ThisProcess
                                      << QByteArray("another host \"elsewhere.example\"");
        QTest::newRow("pid reused by a program of the same name")
            << QByteArray("%pid\ninstanceprobe\n%host\n") << Holder::OtherProcess
            << QByteArray("not answering, pid %pid");
        // The contents are empty because nothing is planted: the guard writes the real lock
        // itself.
        QTest::newRow("held by a process that does not listen")
            << QByteArray() << Holder::SilentGuard << QByteArray("not answering, pid %pid");
    }

    void staleLockIsTakenOver()
    {
        QFETCH(QByteArray, contents);
        QFETCH(Holder, holder);
        QFETCH(QByteArray, reason);

        Probes probes(m_home->env());
        const QString lockPath = m_home->runtimeDir() + "/" + kKey + ".lock";
        // Stays 0 for Holder::None, whose rows contain no %pid.
        qint64 pid = 0;
        std::unique_ptr<SingleInstance> held;
        if (holder == Holder::OtherProcess) {
            // Alive and named like us, but the other brand's primary.
            QProcess *other = probes.start({"primary", kOtherKey});
            QVERIFY(nextLine(other).startsWith("ready "));
            pid = other->processId();
        } else if (holder != Holder::None) {
            pid = QCoreApplication::applicationPid();
        }
        // Used for the planted lock and for the expected reason, so both name the same pid and
        // host. The text is taken by value because replace() changes it in place.
        const auto fill = [&](QByteArray text) {
            return text.replace("%pid", QByteArray::number(pid))
                .replace("%host", QSysInfo::machineHostName().toUtf8());
        };
        if (holder == Holder::SilentGuard) {
            held = std::make_unique<SingleInstance>(kKey);
            // Takes the lock and goes no further: without tryBecomePrimary() nothing listens on
            // the socket.
            QVERIFY(held->isFirst());
        } else {
            // The block's end closes the file, so its contents are written out before the probe
            // reads them.
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(fill(contents));
        }

        QProcess *primary = probes.start({"primary", kKey});
        const QString serverPath = m_home->runtimeDir() + "/" + kKey;
        QCOMPARE(nextLine(primary), "ready " + serverPath.toLocal8Bit());
        QVERIFY(finishes(probes.start({"second", kKey})));
        QCOMPARE(nextLine(primary), QByteArray("activated"));

        primary->closeWriteChannel();
        QVERIFY(primary->waitForFinished());
        const QByteArray log = primary->readAllStandardError();
        QVERIFY2(log.contains("single-instance: stale lock removed: " + fill(reason)), log);
        // A second removal would mean that the start had also thrown away a lock made after the
        // stale one.
        QCOMPARE(log.count("stale lock removed"), 1);
    }

    // A primary that holds the lock but does not listen yet (still starting):
    // a later start keeps trying, and its request arrives.
    void startingPrimaryIsWaitedFor()
    {
        SingleInstance guard(kKey);
        QVERIFY(guard.isFirst());
        QSignalSpy activated(&guard, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        QProcess *second = probes.start({"second", kKey});
        // Blocks without running the event loop until the second probe has reported a failed try.
        // Only then does the guard start to listen, so the retry path is certain to be taken.
        QByteArray log = logUntil(second, "single-instance: primary not answering yet, retrying");
        QVERIFY2(log.contains("retrying"), log);
        QVERIFY(guard.tryBecomePrimary());

        QVERIFY(finishes(second));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());   // not "primary"
        // logUntil() has consumed the first part of stderr, so the rest is appended before the
        // whole log is searched.
        log += second->readAllStandardError();
        QVERIFY2(!log.contains("cannot reach") && !log.contains("stale"), log);
        QTRY_COMPARE(activated.count(), 1);
    }

    // A primary that can no longer be reached (its socket is gone) is taken
    // over; when it ends, it leaves its successor's lock and socket alone.
    void unreachablePrimaryLeavesItsSuccessorAlone()
    {
        auto old = std::make_unique<SingleInstance>(kKey);
        QVERIFY(old->tryBecomePrimary());
        const QString serverPath = old->serverPath();
        // The old guard keeps its lock and its open server, but the path no longer leads to it, so
        // a new start finds a live holder that does not answer.
        QVERIFY(QFile::remove(serverPath));

        Probes probes(m_home->env());
        QProcess *successor = probes.start({"primary", kKey});
        QCOMPARE(nextLine(successor), "ready " + serverPath.toLocal8Bit());
        // Must come after the successor is ready: by now the files at both paths are the
        // successor's, and removing them by name would cut it off.
        old.reset();
        QVERIFY(QFile::exists(serverPath + ".lock"));
        QVERIFY(QFile::exists(serverPath));

        QProcess *second = probes.start({"second", kKey});
        QVERIFY(second->waitForFinished());
        QCOMPARE(second->readAllStandardOutput(), QByteArray());   // not "primary"
        QCOMPARE(nextLine(successor), QByteArray("activated"));
        successor->closeWriteChannel();
        QVERIFY(successor->waitForFinished());
        const QByteArray log = successor->readAllStandardError();
        QVERIFY2(log.contains("single-instance: stale lock removed: not answering, pid "
                              + QByteArray::number(QCoreApplication::applicationPid())),
                 log);
    }

    // Connections that send nothing do not hold the primary up: a request
    // behind them is served while they are still open, and they are ended
    // afterwards without activating.
    void silentConnectionsDoNotHoldThePrimary_data()
    {
        QTest::addColumn<int>("silentCount");
        QTest::newRow("one") << 1;
        QTest::newRow("a dozen") << 12;
    }

    void silentConnectionsDoNotHoldThePrimary()
    {
        QFETCH(int, silentCount);
        SingleInstance guard(kKey);
        QVERIFY(guard.tryBecomePrimary());
        // These connect before the asking socket and stay open, so they stand ahead of it in the
        // queue. Connecting works while the guard is idle, because the kernel completes it without
        // the server's help.
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < silentCount; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(guard.serverPath());
            QVERIFY(silent.back()->waitForConnected());
        }
        QLocalSocket asking;
        asking.connectToServer(guard.serverPath());
        QVERIFY(asking.waitForConnected());
        asking.write("activate");
        // Pushes the request out before the disconnect; the guard first gets to run in the QTRY
        // macros below.
        QVERIFY(asking.waitForBytesWritten());
        asking.disconnectFromServer();

        const auto endedCount = [&] {
            return int(std::count_if(silent.begin(), silent.end(),
                                     [](const auto &s) { return peerClosed(*s); }));
        };
        QList<int> endedAtActivation;
        // Records how many silent connections had been ended at the moment of each activation. The
        // expected list {0} therefore says two things: one activation, and none of the silent ones
        // ended before it.
        connect(&guard, &SingleInstance::activationRequested, this,
                [&] { endedAtActivation << endedCount(); });
        QTRY_COMPARE(endedAtActivation, QList<int>{0});
        QTRY_COMPARE(endedCount(), silentCount);
        // Compared again once the silent connections are closed, since ending one must not count
        // as a request.
        QCOMPARE(endedAtActivation.size(), 1);
    }

    // Many connections at once that send nothing: the primary takes a few at a
    // time, ends every one in its turn, and still answers a later start.
    void floodIsServedInTurn()
    {
        SingleInstance guard(kKey);
        QVERIFY(guard.tryBecomePrimary());
        QSignalSpy activated(&guard, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        QProcess *flood = probes.start({"flood", guard.serverPath(), "120"});
        QCOMPARE(nextLine(flood), QByteArray("open"));
        const int before = openDescriptors();   // none taken yet: the loop has not run
        // Highest number of descriptors above the starting level. Taking all 120 connections at
        // once would bring it to about 120, twice the limit checked below.
        int mostOpen = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this,
                [&] { mostOpen = qMax(mostOpen, openDescriptors() - before); });
        // An interval of 0 fires on each pass of the event loop, so the samples fall between the
        // guard's own steps and short peaks are seen.
        sampler.start(0);
        // nextLine() would not do here: it blocks the loop that both the guard and the sampler
        // need.
        QTRY_VERIFY_WITH_TIMEOUT(flood->canReadLine(), 10000);
        sampler.stop();
        QCOMPARE(flood->readLine().trimmed(), QByteArray("closed 120 failed 0"));
        // A few being read plus the server's own bounded queue, never the whole flood.
        QVERIFY2(mostOpen <= 60, QByteArray::number(mostOpen));

        QVERIFY(finishes(probes.start({"second", kKey})));
        QTRY_COMPARE(activated.count(), 1);
    }

    void withoutRuntimeFolderNeverPrimary()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        QFile blocker(m_home->path() + "/not-a-folder");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("TMPDIR", QFile::encodeName(blocker.fileName() + "/tmp"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName() + "/cache"));

        // An announced message that does not arrive fails the test, so these calls also check the
        // log. Each has to come before the call that logs it.
        QTest::ignoreMessage(QtWarningMsg,
                             "single-instance: no private runtime folder, cannot guard this instance");
        QTest::ignoreMessage(QtInfoMsg, "single-instance mutex \"\" first: false");
        SingleInstance guard(kKey);
        // Without a folder there is no lock to take, and the guard reports this like a lock held
        // elsewhere instead of letting the program run unguarded.
        QVERIFY(!guard.isFirst());
        QTest::ignoreMessage(QtInfoMsg, "single-instance: mutex already held by another process");
        QVERIFY(!guard.tryBecomePrimary());
    }

    void otherUserCannotActivate()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run a process as another user");

        SingleInstance guard(kKey);
        QVERIFY(guard.tryBecomePrimary());
        QSignalSpy activated(&guard, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        QProcess *raw = probes.startAsNobody(kProbe, {"raw", guard.serverPath(), "activate"});
        QVERIFY(finishes(raw));
        // The connection itself must fail, so the request never gets as far as having its content
        // checked.
        QCOMPARE(nextLine(raw), QByteArray("unreachable"));
        QCOMPARE(raw->exitCode(), 3);
        QCOMPARE(activated.count(), 0);
    }

    void otherUserCannotBlock()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run a process as another user");

        // A shared temp folder like /tmp, and no session runtime folder.
        QVERIFY(::chmod(QFile::encodeName(m_home->path()).constData(), 0755) == 0);
        // The sticky bit lets all users create entries but remove only their own, so the name
        // taken below cannot simply be cleared by its rightful user unless that is root.
        QVERIFY(::chmod(QFile::encodeName(m_home->tempDir()).constData(), 01777) == 0);
        qunsetenv("XDG_RUNTIME_DIR");
        Probes probes(m_home->env());
        // The probes have their own copy of the environment, so the variable must go there as
        // well; otherwise the later second start could look in another folder than the guard.
        probes.env().remove("XDG_RUNTIME_DIR");

        // The other user takes our temp folder name first and runs its own primary.
        const QString planted = tempRuntime();
        // The folder has the expected name and mode 0700; only its owner, 65534, shows that it is
        // not ours.
        QProcess *mkdir = probes.startAsNobody("mkdir", {"-m", "0700", planted});
        QVERIFY(mkdir->waitForFinished());
        QCOMPARE(mkdir->exitCode(), 0);
        QProcess *theirs = probes.startAsNobody(kProbe, {"primary", kKey});
        QCOMPARE(nextLine(theirs), "ready " + (m_home->tempDir() + "/todo-runtime-65534/" + kKey).toLocal8Bit());

        SingleInstance guard(kKey);
        QVERIFY(guard.isFirst());
        QVERIFY(guard.tryBecomePrimary());
        // With the temp name taken, the guard has to move on to the cache folder, and the next
        // check shows that it left nothing in the foreign one.
        QCOMPARE(guard.serverPath(), cacheRuntime() + "/" + kKey);
        QVERIFY(QDir(planted).isEmpty());

        QSignalSpy activated(&guard, &SingleInstance::activationRequested);
        // This probe runs as our user and must make the same choice of folder, or it would not
        // find the guard.
        QVERIFY(finishes(probes.start({"second", kKey})));
        QTRY_COMPARE(activated.count(), 1);
    }
};

// Creates a QCoreApplication, which supplies the event loop and pid used above without needing a
// display.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
