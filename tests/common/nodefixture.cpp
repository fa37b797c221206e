/*
 * Runs a Node script as a child process for the life of the object and fetches pages over HTTP.
 * The constructor blocks until the child has printed its first line and takes the address from it;
 * a failure on the way leaves base() empty.
 */
#include "common/nodefixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

NodeFixture::NodeFixture(const QString &script, const QStringList &arguments, const QString &basePrefix)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(node, QStringList{script, QStringLiteral("--exit-on-stdin-close")} + arguments);
    if (!m_process.waitForStarted(10000))
        return;
    // Goes on while pieces of a line keep coming, and ends on a full line, on 10 seconds of
    // silence or when the child exits.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (line.startsWith(basePrefix))
        m_base = line.mid(basePrefix.size());
}

NodeFixture::~NodeFixture()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    // The closed input asks the child to leave by itself; it is killed only if it is still there
    // after 5 seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray NodeFixture::get(const QUrl &url, int timeoutMs, bool *ok)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);   // the service is on 127.0.0.1, whatever the system says
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Only marks the reply for deletion, so its error and body can still be read below.
    reply->deleteLater();
    if (ok)
        *ok = reply->error() == QNetworkReply::NoError;
    return reply->readAll();
}
