/*
 * Checks that one process per key becomes the primary and that later starts reach it, and which
 * folder holds the lock and the socket. Each test gets a new TestHome with its own folders. The
 * other processes are runs of a probe program, which reports on stdout and stderr and is ended by
 * closing its stdin. Where the primary is a SingleInstance inside the test process, its event loop
 * must run while a probe waits for an answer, so those tests use finishes() and not
 * waitForFinished().
 */
#include "app/singleinstance.h"
#include "common/testhome.h"
#include "platform/runtimedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two different keys, so that brandsRunSideBySide() can hold two guards in one runtime folder.
const QString kKey = QStringLiteral("todo-single-instance-morvanta");
const QString kOtherKey = QStringLiteral("todo-single-instance-plintock");
const QString kProbe = QStringLiteral(INSTANCEPROBE_PATH);
// Clearing the supplementary groups matters: a process started by root would otherwise keep root's
// groups and could pass group permissions. The same user number appears in the folder name that
// otherUserCannotBlock() expects.
const QStringList kAsNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// The state of XDG_RUNTIME_DIR before the folder is chosen; every value but Private must make it
// unusable.
enum class Xdg { Private, OpenToGroup, Missing, Unset, TooLong };
enum class Plant { None, OpenFolder, Symlink, File, NoTempFolder };
// Which candidate must win; None stands for an empty path.
enum class Expect { Xdg, Temp, Cache, None };

// Uses lstat, so a symbolic link shows its own type and does not pass for the folder it points to.
// A failed call gives 0, which no S_ISDIR test accepts.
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
    // The environment is copied here. A later qputenv() in the test does not reach the probes;
    // such changes have to go through env() before the start.
    explicit Probes(const QProcessEnvironment &env) : m_env(env) {}
    // A probe gets five seconds to end by itself after its stdin closes. The wait after kill()
    // matters too, because a QProcess must not be destroyed while its process runs.
    ~Probes()
    {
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
        // setpriv changes the ids and then replaces itself with the program, so the pipes and the
        // exit code seen here are the program's own.
        return launch(QStringLiteral("setpriv"), kAsNobody + QStringList{program} + args);
    }
    QProcessEnvironment &env() { return m_env; }

private:
    QProcess *launch(const QString &program, const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(program, args);
        // A failed start only warns; the caller notices it by its own checks, for instance when
        // nextLine() comes back empty.
        if (!p->waitForStarted())
            qWarning() << "could not start" << program << args;
        m_procs.push_back(std::move(p));
        // The vector owns the processes through pointers, so the address handed out stays valid
        // when further starts make the vector grow.
        return m_procs.back().get();
    }

    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

// Next stdout line of a probe, without its line break; empty when none comes.
QByteArray nextLine(QProcess *p)
{
    // Output can arrive in pieces, so the loop waits until a whole line is there. The ten seconds
    // apply to each wait, not to the sum, and a last line without a line break counts as none.
    while (!p->canReadLine()) {
        if (!p->waitForReadyRead(10000))
            return {};
    }
    return p->readLine().trimmed();
}

// Runs the event loop (an in-process guard may have to answer) until the probe ends.
bool finishes(QProcess *p)
{
    // A process that has already ended will not emit finished again, so waiting for it would run
    // into the time-out. QProcess changes its state in this thread, so the signal cannot slip in
    // between this check and the spy.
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
    std::unique_ptr<TestHome> m_home;

    QString cacheRuntime() const { return m_home->path() + "/.cache/todo-runtime"; }
    // Must give the same name that platform::runtimeDir() builds, since the tests plant obstacles
    // there before the choice is made.
    QString tempRuntime() const
    {
        return m_home->tempDir() + "/todo-runtime-" + QString::number(::geteuid());
    }

private slots:
    // Qt Test calls init() and cleanup() around every data row, so nothing planted in one row's
    // folders is there for the next.
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    // The rows walk down the order of choice: XDG_RUNTIME_DIR, then a per-user name in the temp
    // folder, then the cache folder, then nothing. Each row spoils the candidates before the one
    // it expects.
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

        QString xdgDir = m_home->runtimeDir();
        switch (xdg) {
        case Xdg::Private:
            break;
        case Xdg::OpenToGroup:
            // This amounts to mode 0750: group members may only read and enter, and that is
            // already enough to refuse the folder.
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
            // The whole path comes to 121 characters: with a home path of 30, the name gets 90
            // letters, and 30 + 1 + 90 = 121. A Unix socket address on Linux holds 108 bytes.
            xdgDir = m_home->path() + "/" + QString(120 - m_home->path().size(), QLatin1Char('r'));
            QVERIFY(QDir().mkdir(xdgDir));
            // The folder is private, so its length is the only reason left to refuse it.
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
            // An explicit chmod, because the mode given at creation is cut down by the umask.
            QVERIFY(::chmod(QFile::encodeName(planted).constData(), 0777) == 0);
            break;
        case Plant::Symlink:
            // The target is the private runtime folder, so a check that followed the link would
            // find nothing wrong and accept it.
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
            // The cache path leads through a regular file, so creating it fails even for root,
            // whom missing permissions would not stop.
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
        if (!dir.isEmpty()) {
            const mode_t mode = modeOf(dir);
            // The returned folder must already exist and be a real directory with exactly mode
            // 0700; a path that still has to be created would fail here.
            QVERIFY(S_ISDIR(mode));
            QCOMPARE(mode & 0777, mode_t(0700));
        }
        // A planted name is refused, never repaired or used.
        if (plant == Plant::OpenFolder)
            QCOMPARE(modeOf(planted) & 0777, mode_t(0777));
    }

    // Both sides are separate processes here, so a blocking waitForFinished() does no harm. The
    // second start must end with code 0 and print nothing on stdout, while its log tells why it
    // gave up.
    void secondStartActivatesPrimary()
    {
        Probes probes(m_home->env());
        QProcess *primary = probes.start({"primary", kKey});
        const QString serverPath = m_home->runtimeDir() + "/" + kKey;
        // Waiting for the ready line makes sure that the primary already listens; without it the
        // second probe could come first and take the lock.
        QCOMPARE(nextLine(primary), "ready " + serverPath.toLocal8Bit());

        QProcess *second = probes.start({"second", kKey});
        QVERIFY(second->waitForFinished());
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
        const QByteArray secondLog = second->readAllStandardError();
        QVERIFY2(secondLog.contains("single-instance mutex \"" + serverPath.toLocal8Bit()
                                    + ".lock\" first: false"), secondLog);
        QVERIFY2(secondLog.contains("single-instance: mutex already held by another process"), secondLog);
        QVERIFY2(!secondLog.contains("cannot reach"), secondLog);

        QCOMPARE(nextLine(primary), QByteArray("activated"));

        // The primary runs until its stdin closes; only after its end is its log complete, so the
        // check for a missing second listen attempt comes last.
        primary->closeWriteChannel();
        QVERIFY(primary->waitForFinished());
        const QByteArray primaryLog = primary->readAllStandardError();
        QVERIFY2(primaryLog.contains("first: true"), primaryLog);
        QVERIFY2(primaryLog.contains("single-instance listen attempt 1: true"), primaryLog);
        QVERIFY2(!primaryLog.contains("listen attempt 2"), primaryLog);
    }

    // White space at the ends is ignored, but the rest must equal the word exactly and in lower
    // case: " \tactivate\r\n" counts once, "activate now" and "Activate" not at all.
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
    }

    void requestContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, activations);

        SingleInstance guard(kKey);
        QVERIFY(guard.tryBecomePrimary());
        QSignalSpy activated(&guard, &SingleInstance::activationRequested);

        Probes probes(m_home->env());
        QProcess *raw = probes.start({"raw", guard.serverPath(), QString::fromLatin1(bytes)});
        // The guard lives in this process and has to close the connection, so the event loop must
        // run here; a blocking wait would hold up the very answer the probe needs.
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
        // start() does not run the event loop, so all four probes are launched before the guard
        // can answer one, and their connections may queue up.
        for (int i = 0; i < 4; ++i)
            seconds << probes.start({"second", kKey});
        for (QProcess *second : seconds) {
            QVERIFY(finishes(second));
            QCOMPARE(second->exitCode(), 0);
            QCOMPARE(second->readAllStandardOutput(), QByteArray());   // not "primary"
        }
        // A probe may end before the guard has handled its request, hence the repeated check. Four
        // is also the exact number: requests must not be merged into one.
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
        // Checked again after the request to the first key, to show that it did not also reach the
        // other guard.
        QCOMPARE(otherActivated.count(), 1);
    }

    void killedPrimaryIsTakenOver()
    {
        Probes probes(m_home->env());
        QProcess *primary = probes.start({"primary", kKey});
        QVERIFY(nextLine(primary).startsWith("ready "));
        // kill() gives the probe no chance to clean up, so its lock file stays, as after a crash.
        primary->kill();
        // The wait also collects the dead process; until then its process id still exists and
        // could pass for a living lock holder.
        QVERIFY(primary->waitForFinished());

        const QString lockPath = m_home->runtimeDir() + "/" + kKey + ".lock";
        QVERIFY(QFile::exists(lockPath));   // left behind by the dead holder
        SingleInstance guard(kKey);
        // The lock is already decided when the guard is constructed; tryBecomePrimary() then has
        // to listen at the path the dead process used.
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
        // Copied first, because the guard that knows the path is gone when the files are looked
        // for.
        const QString serverPath = guard->serverPath();
        QVERIFY(QFile::exists(serverPath + ".lock"));
        guard.reset();
        QVERIFY(!QFile::exists(serverPath + ".lock"));
        QVERIFY(!QFile::exists(serverPath));

        Probes probes(m_home->env());
        QCOMPARE(nextLine(probes.start({"primary", kKey})), "ready " + serverPath.toLocal8Bit());
    }

    void heldLockWithoutServerIsNotTakenOver()
    {
        // A primary that holds the lock but does not answer (still starting, or hung).
        QLockFile lock(m_home->runtimeDir() + "/" + kKey + ".lock");
        // The test process holds the lock itself but listens on no socket. A time-out of 0 means
        // one attempt without waiting.
        QVERIFY(lock.tryLock(0));

        Probes probes(m_home->env());
        QProcess *second = probes.start({"second", kKey});
        QVERIFY(second->waitForFinished());
        // The second start still ends with code 0 and does not become primary; a held lock counts
        // even when nobody answers.
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
        const QByteArray log = second->readAllStandardError();
        QVERIFY2(log.contains("single-instance: cannot reach primary instance"), log);
    }

    void withoutRuntimeFolderNeverPrimary()
    {
        // All three candidates are ruled out: the variable is unset, and the temp and cache paths
        // lead through a regular file.
        qunsetenv("XDG_RUNTIME_DIR");
        QFile blocker(m_home->path() + "/not-a-folder");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("TMPDIR", QFile::encodeName(blocker.fileName() + "/tmp"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName() + "/cache"));

        // An announced message that does not come fails the test, so these lines also check the
        // log. They stand before the constructor because it already logs; the empty quotes are the
        // missing lock path.
        QTest::ignoreMessage(QtWarningMsg,
                             "single-instance: no private runtime folder, cannot guard this instance");
        QTest::ignoreMessage(QtInfoMsg, "single-instance mutex \"\" first: false");
        SingleInstance guard(kKey);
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
        // The request itself is valid, so only the access rights between the two users can keep it
        // from the guard.
        QProcess *raw = probes.startAsNobody(kProbe, {"raw", guard.serverPath(), "activate"});
        QVERIFY(finishes(raw));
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
        // The sticky bit lets every user create entries but not remove or rename those of others,
        // so the planted folder cannot simply be cleared away by an ordinary user.
        QVERIFY(::chmod(QFile::encodeName(m_home->tempDir()).constData(), 01777) == 0);
        qunsetenv("XDG_RUNTIME_DIR");
        Probes probes(m_home->env());
        // The probes have their own copy of the environment, so the variable is removed there as
        // well.
        probes.env().remove("XDG_RUNTIME_DIR");

        // The other user takes our temp folder name first and runs its own primary.
        const QString planted = tempRuntime();
        // The planted folder has the right name and mode 0700; only its owner is wrong.
        QProcess *mkdir = probes.startAsNobody("mkdir", {"-m", "0700", planted});
        QVERIFY(mkdir->waitForFinished());
        QCOMPARE(mkdir->exitCode(), 0);
        QProcess *theirs = probes.startAsNobody(kProbe, {"primary", kKey});
        // The other user's primary uses the folder named after its own id and so runs at the same
        // time with the same key.
        QCOMPARE(nextLine(theirs), "ready " + (m_home->tempDir() + "/todo-runtime-65534/" + kKey).toLocal8Bit());

        SingleInstance guard(kKey);
        QVERIFY(guard.isFirst());
        QVERIFY(guard.tryBecomePrimary());
        // The guard passes over the planted folder and moves to the cache folder, and the next
        // line checks that it left nothing in the planted one.
        QCOMPARE(guard.serverPath(), cacheRuntime() + "/" + kKey);
        QVERIFY(QDir(planted).isEmpty());

        QSignalSpy activated(&guard, &SingleInstance::activationRequested);
        // A second start by our own user must make the same choice of folder, or it would miss the
        // primary and become one itself.
        QVERIFY(finishes(probes.start({"second", kKey})));
        QTRY_COMPARE(activated.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
