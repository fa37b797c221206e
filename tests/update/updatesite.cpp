#include "updatesite.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {
const QLatin1String kBasePrefix("TESSARY_UPDATE_BASE=");
}

UpdateSite::UpdateSite(const QString &version, qint64 size)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return;
    QStringList arguments{QStringLiteral(TODO_FIXTURES_DIR "/updatesite.mjs"),
                          QStringLiteral("--exit-on-stdin-close")};
    if (!version.isEmpty())
        arguments << QStringLiteral("--version") << version;
    arguments << QStringLiteral("--size") << QString::number(size);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(node, arguments);
    if (!m_process.waitForStarted(10000))
        return;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (line.startsWith(kBasePrefix))
        m_base = line.mid(kBasePrefix.size());
}

UpdateSite::~UpdateSite()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QJsonDocument UpdateSite::control(const QString &path, const QUrlQuery &query)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);   // the site is on 127.0.0.1, whatever the system says
    QUrl url(m_base + path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);   // publishing signs a new installer
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    // A misspelt kind or option is refused: say so rather than go on unnoticed.
    if (reply->error() != QNetworkReply::NoError)
        qWarning("update site: %s refused: %s", qPrintable(url.toString()), body.constData());
    return QJsonDocument::fromJson(body);
}

QJsonObject UpdateSite::release()
{
    return control(QStringLiteral("/_control/release")).object();
}

QJsonObject UpdateSite::publish(const QString &version, qint64 size, const QString &addressName)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("version"), version);
    q.addQueryItem(QStringLiteral("size"), QString::number(size));
    if (!addressName.isNull())
        q.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(addressName)));
    return control(QStringLiteral("/_control/publish"), q).object();
}

void UpdateSite::setManifest(const QString &kind)
{
    control(QStringLiteral("/_control/manifest"), QUrlQuery{{QStringLiteral("kind"), kind}});
}

void UpdateSite::setInstaller(const QString &kind)
{
    control(QStringLiteral("/_control/installer"), QUrlQuery{{QStringLiteral("kind"), kind}});
}

void UpdateSite::fault(const QString &target, const QString &kind, int count, const QUrlQuery &options)
{
    QUrlQuery q = options;
    q.addQueryItem(QStringLiteral("target"), target);
    q.addQueryItem(QStringLiteral("kind"), kind);
    q.addQueryItem(QStringLiteral("count"), QString::number(count));
    control(QStringLiteral("/_control/fault"), q);
}

QList<UpdateSite::Request> UpdateSite::requests()
{
    QList<Request> out;
    const QJsonArray all = control(QStringLiteral("/_control/requests")).array();
    for (const QJsonValue &r : all) {
        out.append({r[QLatin1String("path")].toString(), r[QLatin1String("range")].toString(),
                    r[QLatin1String("userAgent")].toString(), r[QLatin1String("cacheControl")].toString(),
                    r[QLatin1String("status")].toInt()});
    }
    return out;
}

void UpdateSite::reset()
{
    control(QStringLiteral("/_control/reset"));
}

QString UpdateSite::testPublicKey()
{
    QFile file(QStringLiteral(TODO_FIXTURES_DIR "/update-test-key/test.pub"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Line one is minisign's untrusted comment, line two the key.
    const QList<QByteArray> lines = file.readAll().split('\n');
    return lines.size() > 1 ? QString::fromLatin1(lines.at(1).trimmed()) : QString();
}
