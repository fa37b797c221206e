/*
 * Sends the account service's requests and hands each answer on as an Envelope. An endpoint
 * function builds its address, getEnvelope() wraps the caller's callback, and get() does the
 * transfer and checks the reply. Transport errors, other statuses and unusable bodies all arrive
 * as NetworkFailure. Nothing is kept between requests, so several may run at once and their
 * answers may come in a different order.
 */
#include "httpclient.h"

#include "logredaction.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QtDebug>

namespace authcore {

HttpClient::HttpClient(const QString &baseUrl, const QString &userAgent, QObject *parent,
                       int transferTimeoutMs)
    : QObject(parent)
    , m_network(this)
    , m_baseUrl(baseUrl)
    , m_userAgent(userAgent)
    , m_transferTimeoutMs(transferTimeoutMs)
{
}

void HttpClient::get(const QString &pathOrUrl, Callback callback)
{
    const QUrl url = requestUrl(m_baseUrl, pathOrUrl);
    QNetworkReply *reply = m_network.get(makeRequest(url, m_userAgent, m_transferTimeoutMs));
    qInfo().noquote() << "auth: GET" << redactForLog(url.toString(QUrl::FullyEncoded));
    // Having this object as context ties the connection to the client's lifetime. The callback is
    // moved into the lambda because get() returns long before it runs.
    connect(reply, &QNetworkReply::finished, this,
            [reply, callback = std::move(callback)]() {
                // The reply is the sender of this signal and is still read below, so it may only
                // be deleted once control is back in the event loop.
                reply->deleteLater();
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // With no HTTP answer at all the attribute is empty and status reads as 0, which
                // also fails the range test.
                if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
                    // Qt's error text names the address, so it is redacted too.
                    qWarning().noquote()
                        << QStringLiteral("auth: request failed status=%1").arg(status)
                        << QStringLiteral("error=\"%1\"").arg(redactForLog(reply->errorString()));
                    callback(false, {});
                    return;
                }
                // Read only now: an aborted reply has no body to read.
                const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
                // Broken JSON gives a null document, so it ends here just like a valid array such
                // as [].
                if (!document.isObject()) {
                    qWarning().noquote() << "auth: response is not a JSON object";
                    callback(false, {});
                    return;
                }
                callback(true, document.object());
            });
}

// Callers have one path for failures and answers alike. The envelope is a temporary: done must
// copy whatever it needs after it returns.
void HttpClient::getEnvelope(const QString &pathOrUrl, EnvelopeCallback done)
{
    get(pathOrUrl, [done = std::move(done)](bool ok, const QJsonObject &object) {
        done(readEnvelope(ok, object));
    });
}

void HttpClient::requestQrCode(const QString &productId, const QString &language,
                               EnvelopeCallback done)
{
    // "en" sends pid and lang=en, while "zh" sends pid alone.
    QueryPairs pairs{{QStringLiteral("pid"), productId}};
    if (language != QLatin1String("zh"))
        pairs.append({QStringLiteral("lang"), language});
    getEnvelope(buildUrl(QStringLiteral("/wechat/getqrcode"), pairs), std::move(done));
}

void HttpClient::exchangeQrCallback(const QString &callbackUrl, const QString &deviceId,
                                    EnvelopeCallback done)
{
    getEnvelope(callbackExchangeUrl(callbackUrl, deviceId), std::move(done));
}

void HttpClient::checkLogin(const QString &userId, const QString &productId,
                            const QString &deviceId, EnvelopeCallback done)
{
    getEnvelope(buildUrl(QStringLiteral("/wechat/checklogin"),
                         {{QStringLiteral("userid"), userId},
                          {QStringLiteral("pid"), productId},
                          {QStringLiteral("did"), deviceId}}),
                std::move(done));
}

// The channel becomes part of the path: "google" asks /oauth/google/authorize. The state in the
// answer is what pollBrowserLogin() needs.
void HttpClient::startBrowserLogin(const QString &channel, const QString &productId,
                                   const QString &deviceId, EnvelopeCallback done)
{
    getEnvelope(buildUrl(QStringLiteral("/oauth/%1/authorize").arg(channel),
                         {{QStringLiteral("pid"), productId}, {QStringLiteral("did"), deviceId}}),
                std::move(done));
}

void HttpClient::pollBrowserLogin(const QString &channel, const QString &state,
                                  const QString &deviceId, EnvelopeCallback done)
{
    getEnvelope(buildUrl(QStringLiteral("/oauth/%1/checklogin").arg(channel),
                         {{QStringLiteral("state"), state}, {QStringLiteral("did"), deviceId}}),
                std::move(done));
}

} // namespace authcore
