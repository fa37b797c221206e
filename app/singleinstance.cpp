#include "app/singleinstance.h"

#include "platform/runtimedir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace {
constexpr int kAnswerTimeoutMs = 2000;   // a later start's wait for the primary
constexpr int kRetryStepMs = 100;
constexpr int kWriteTimeoutMs = 500;
constexpr int kRequestTimeoutMs = 200;   // the primary's wait for a request's word
constexpr int kMaxRequestBytes = 64;     // the word with white space around it
constexpr int kMaxOpenRequests = 16;     // read at once; the others wait their turn
constexpr int kMaxLockBytes = 4096;     // a lock file is a few short lines
const QByteArray kActivate = QByteArrayLiteral("activate");

// One connection to the primary, read without waiting on the thread: what it
// sends (at most kMaxRequestBytes) until it closes or kRequestTimeoutMs pass.
// Then the connection is closed and done learns whether it asked to activate.
class RequestReader : public QObject
{
public:
    RequestReader(QLocalSocket *socket, QObject *parent, std::function<void(bool)> done)
        : QObject(parent)
        , m_socket(socket)
        , m_done(std::move(done))
    {
        socket->setParent(this);
        // Past the limit it cannot be the word, so nothing more is taken in.
        socket->setReadBufferSize(kMaxRequestBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, &RequestReader::take);
        connect(socket, &QLocalSocket::disconnected, this, &RequestReader::finish);
        connect(&m_timeout, &QTimer::timeout, this, &RequestReader::finish);
        m_timeout.setSingleShot(true);
        m_timeout.start(kRequestTimeoutMs);
    }

private:
    void take()
    {
        m_received += m_socket->read(kMaxRequestBytes + 1 - m_received.size());
        if (m_received.size() > kMaxRequestBytes)
            finish();
    }

    void finish()
    {
        const std::function<void(bool)> done = std::exchange(m_done, nullptr);
        if (!done)
            return;
        m_timeout.stop();
        m_socket->disconnect(this);
        if (m_received.size() <= kMaxRequestBytes)
            m_received += m_socket->read(kMaxRequestBytes + 1 - m_received.size());
        m_socket->abort();
        deleteLater();
        done(m_received.size() <= kMaxRequestBytes && m_received.trimmed() == kActivate);
    }

    QLocalSocket *m_socket;
    std::function<void(bool)> m_done;
    QTimer m_timeout;
    QByteArray m_received;
};

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_runtimeDir(platform::runtimeDir())
    , m_server(std::make_unique<QLocalServer>())
{
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);

    QString lockPath;
    if (m_runtimeDir.isEmpty()) {
        // Without a folder of our own nothing can tell two starts apart; not
        // running is safer than a second primary writing the same files.
        qWarning() << "single-instance: no private runtime folder, cannot guard this instance";
    } else {
        lockPath = serverPath() + QStringLiteral(".lock");
        m_lock = std::make_unique<QLockFile>(lockPath);
        // Never by its age: Qt then takes a lock over only from a dead pid, and
        // what it leaves alone is judged here and by the holder's answer.
        m_lock->setStaleLockTime(0);
        m_first = m_lock->tryLock(0);
        if (!m_first && m_lock->error() == QLockFile::LockFailedError) {
            m_seenLock = lockContents();
            clearProvablyStaleLock();
        }
    }
    qInfo() << "single-instance mutex" << lockPath << "first:" << m_first;
}

SingleInstance::~SingleInstance()
{
    if (m_first && !lockIsStillOurs()) {
        // Taken over while this process could not be reached: the lock file and
        // the socket's name are the successor's now, and closing would delete
        // them. Both are let go with the process instead.
        (void)m_server.release();
        (void)m_lock.release();
        return;
    }
    // Stop listening (which removes our socket file) before the lock goes:
    // once it is free, the next primary may already own that path.
    m_server->close();
    m_lock.reset();
}

QString SingleInstance::serverPath() const
{
    return m_runtimeDir.isEmpty() ? QString() : m_runtimeDir + QLatin1Char('/') + m_key;
}

bool SingleInstance::tryBecomePrimary()
{
    if (!m_first && m_lock && m_lock->error() == QLockFile::LockFailedError) {
        QLocalSocket probe;
        if (reachPrimary(probe) == Answer::None)
            takeOverSilentHolder();
    }
    if (!m_first) {
        qInfo() << "single-instance: mutex already held by another process";
        return false;
    }

    const QString path = serverPath();
    QLocalServer::removeServer(path);
    bool listening = m_server->listen(path);
    qInfo() << "single-instance listen attempt 1:" << listening;
    if (!listening) {
        QLocalServer::removeServer(path);
        listening = m_server->listen(path);
        qInfo() << "single-instance listen attempt 2:" << listening;
    }
    if (!listening) {
        activateExisting();
        return false;
    }

    if (m_server->hasPendingConnections())
        onNewConnection();
    return true;
}

void SingleInstance::activateExisting()
{
    QLocalSocket socket;
    if (reachPrimary(socket) != Answer::Yes) {
        qWarning() << "single-instance: cannot reach primary instance";
        return;
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(kWriteTimeoutMs);
    socket.disconnectFromServer();
}

bool SingleInstance::reachListeningPrimary(const QString &key, bool activate)
{
    const QString runtimeDir = platform::runtimeDir();
    if (runtimeDir.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(runtimeDir + QLatin1Char('/') + key, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kWriteTimeoutMs))
        return false;
    if (activate) {
        socket.write(kActivate);
        socket.waitForBytesWritten(kWriteTimeoutMs);
    }
    socket.disconnectFromServer();
    return true;
}

// A lock nothing can read, or one from another machine, belongs to no primary
// here. Its removal spares a holder that still has the file open (one writing
// it this very moment, or ours after a change of host name); such a lock is
// judged by its holder's answer instead.
void SingleInstance::clearProvablyStaleLock()
{
    QString host;
    const bool readable = m_lock->getLockInfo(nullptr, &host, nullptr);
    const bool elsewhere = readable && !host.isEmpty() && host != QSysInfo::machineHostName();
    if ((readable && !elsewhere) || !removeLockAsSeen(false))
        return;
    if (readable)
        qWarning() << "single-instance: stale lock removed: another host" << host;
    else
        qWarning() << "single-instance: stale lock removed: unreadable" << m_lock->fileName();
    m_first = m_lock->tryLock(0);
}

// Nobody answered on the socket for the whole wait, so whatever holds the lock
// is no primary of ours: a pid reused by another program, or a primary whose
// socket is gone. The lock goes even while that holder keeps it open.
void SingleInstance::takeOverSilentHolder()
{
    qint64 pid = 0;
    const bool readable = m_lock->getLockInfo(&pid, nullptr, nullptr);
    if (removeLockAsSeen(true)) {
        if (readable)
            qWarning() << "single-instance: stale lock removed: not answering, pid" << pid;
        else
            qWarning() << "single-instance: stale lock removed: not answering, unreadable"
                       << m_lock->fileName();
    }
    m_first = m_lock->tryLock(0);
}

// Removes the other holder's lock file unless it changed since it was first
// read (another start may have replaced it meanwhile). Unless evenIfHeld, a
// holder that still has the file open keeps it.
bool SingleInstance::removeLockAsSeen(bool evenIfHeld)
{
    if (lockContents() != m_seenLock)
        return false;
    return evenIfHeld ? QFile::remove(m_lock->fileName()) : m_lock->removeStaleLockFile();
}

QByteArray SingleInstance::lockContents() const
{
    QFile file(m_lock->fileName());
    return file.open(QIODevice::ReadOnly) ? file.read(kMaxLockBytes) : QByteArray();
}

bool SingleInstance::lockIsStillOurs() const
{
    qint64 pid = 0;
    return m_lock->getLockInfo(&pid, nullptr, nullptr) && pid == QCoreApplication::applicationPid();
}

// Connects socket to the primary, again every kRetryStepMs for up to
// kAnswerTimeoutMs: a primary that holds the lock may not be listening yet.
// Busy: its queue is full, so it is alive but cannot take a request now.
SingleInstance::Answer SingleInstance::reachPrimary(QLocalSocket &socket) const
{
    if (m_runtimeDir.isEmpty())
        return Answer::None;
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    bool told = false;
    for (;;) {
        socket.connectToServer(serverPath(), QIODevice::ReadWrite);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            return Answer::Yes;
        if (socket.state() == QLocalSocket::ConnectingState) {
            socket.abort();
            return Answer::Busy;
        }
        if (deadline.hasExpired())
            return Answer::None;
        if (!told) {
            qInfo() << "single-instance: primary not answering yet, retrying";
            told = true;
        }
        const qint64 pause = qMin<qint64>(kRetryStepMs, deadline.remainingTime());
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

// Reads a few requests at a time; the others wait in the server's own queue,
// which it keeps bounded, until one of those being read is done.
void SingleInstance::onNewConnection()
{
    while (m_reading < kMaxOpenRequests) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        ++m_reading;
        new RequestReader(socket, this, [this](bool activate) {
            --m_reading;
            if (activate)
                emit activationRequested();
            onNewConnection();
        });
    }
}
