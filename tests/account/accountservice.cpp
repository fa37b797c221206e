#include "accountservice.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

AccountService::AccountService()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(node, {QStringLiteral(TODO_FIXTURES_DIR "/accountservice.mjs"),
                           QStringLiteral("--exit-on-stdin-close")});
    if (!m_process.waitForStarted(10000))
        return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (line.startsWith(QLatin1String("TESSARY_AUTH_BASE=")))
        m_base = line.mid(int(qstrlen("TESSARY_AUTH_BASE=")));
}

AccountService::~AccountService()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QJsonDocument AccountService::control(const QString &path, const QUrlQuery &query)
{
    QNetworkAccessManager network;
    QUrl url(m_base + path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll());
}

void AccountService::fault(const QString &path, const QString &kind, int count,
                           const QString &message, int delayMs)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("path"), path);
    q.addQueryItem(QStringLiteral("kind"), kind);
    q.addQueryItem(QStringLiteral("count"), QString::number(count));
    q.addQueryItem(QStringLiteral("message"), QString::fromLatin1(QUrl::toPercentEncoding(message)));
    q.addQueryItem(QStringLiteral("delayMs"), QString::number(delayMs));
    control(QStringLiteral("/_control/fault"), q);
}

QStringList AccountService::requests()
{
    QStringList out;
    const QJsonArray all = control(QStringLiteral("/_control/requests")).array();
    for (const QJsonValue &r : all) {
        const QString query = r[QLatin1String("query")].toString();
        out << r[QLatin1String("path")].toString() + (query.isEmpty() ? QString() : "?" + query);
    }
    return out;
}

QString AccountService::lastUserAgent()
{
    const QJsonArray all = control(QStringLiteral("/_control/requests")).array();
    return all.isEmpty() ? QString() : all.last()[QLatin1String("userAgent")].toString();
}
