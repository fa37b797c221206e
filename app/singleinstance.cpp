#include "app/singleinstance.h"

#include "platform/runtimedir.h"

#include <QByteArray>
#include <QDebug>
#include <QLocalSocket>
#include <QLockFile>

namespace {
constexpr int kConnectTimeoutMs = 500;
constexpr int kWriteTimeoutMs = 500;
constexpr int kReadTimeoutMs = 200;
const QByteArray kActivate = QByteArrayLiteral("activate");
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_runtimeDir(platform::runtimeDir())
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);

    QString lockPath;
    if (m_runtimeDir.isEmpty()) {
        // Without a folder of our own nothing can tell two starts apart; not
        // running is safer than a second primary writing the same files.
        qWarning() << "single-instance: no private runtime folder, cannot guard this instance";
    } else {
        lockPath = m_runtimeDir + QLatin1Char('/') + m_key + QStringLiteral(".lock");
        auto lock = std::make_unique<QLockFile>(lockPath);
        // Only a dead holder makes the lock stale, never its age.
        lock->setStaleLockTime(0);
        m_first = lock->tryLock(0);
        if (m_first)
            m_lock = std::move(lock);
    }
    qInfo() << "single-instance mutex" << lockPath << "first:" << m_first;
}

SingleInstance::~SingleInstance()
{
    // Stop listening (which removes our socket file) before the lock goes:
    // once it is free, the next primary may already own that path.
    m_server.close();
    m_lock.reset();
}

QString SingleInstance::serverPath() const
{
    return m_runtimeDir.isEmpty() ? QString() : m_runtimeDir + QLatin1Char('/') + m_key;
}

bool SingleInstance::tryBecomePrimary()
{
    if (!m_first) {
        qInfo() << "single-instance: mutex already held by another process";
        return false;
    }

    const QString path = serverPath();
    QLocalServer::removeServer(path);
    bool listening = m_server.listen(path);
    qInfo() << "single-instance listen attempt 1:" << listening;
    if (!listening) {
        QLocalServer::removeServer(path);
        listening = m_server.listen(path);
        qInfo() << "single-instance listen attempt 2:" << listening;
    }
    if (!listening) {
        sendActivate();
        return false;
    }

    if (m_server.hasPendingConnections())
        onNewConnection();
    return true;
}

void SingleInstance::activateExisting()
{
    sendActivate();
}

bool SingleInstance::sendActivate()
{
    QLocalSocket socket;
    socket.connectToServer(serverPath(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        qWarning() << "single-instance: cannot reach primary instance";
        return false;
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(kWriteTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() == 0)
            socket->waitForReadyRead(kReadTimeoutMs);
        const QByteArray received = socket->readAll();
        socket->disconnectFromServer();
        if (received.trimmed() == kActivate)
            emit activationRequested();
    }
}
