#pragma once

#include "envelope.h"
#include "requests.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

namespace authcore {

// The account service client: GETs with query parameters, answered by a JSON
// object in one envelope; one function per endpoint. No retries, no state
// beyond its base address and user agent.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(bool ok, const QJsonObject &object)>;
    using EnvelopeCallback = std::function<void(const Envelope &reply)>;

    // transferTimeoutMs: how long a stalled transfer may last before it is given up.
    HttpClient(const QString &baseUrl, const QString &userAgent, QObject *parent = nullptr,
               int transferTimeoutMs = kTransferTimeoutMs);

    QString baseUrl() const { return m_baseUrl; }

    // One GET of a path under the base (or of a complete "http..." address).
    // callback runs exactly once, later, on this object's thread: ok only for a
    // transfer without error, a status 200-299 and a JSON object body.
    void get(const QString &pathOrUrl, Callback callback);

    // /wechat/getqrcode: data.url, the QR sign-in page. "lang" is sent unless language is "zh".
    void requestQrCode(const QString &productId, const QString &language, EnvelopeCallback done);
    // The intercepted QR callback with this device's id: data.id, nickname, avatarUrl.
    void exchangeQrCallback(const QString &callbackUrl, const QString &deviceId,
                            EnvelopeCallback done);
    // /wechat/checklogin, the stored sign-in's check: data.id, nickname, avatarUrl.
    void checkLogin(const QString &userId, const QString &productId, const QString &deviceId,
                    EnvelopeCallback done);
    // /oauth/<channel>/authorize: data.url (the browser page) and data.state (the poll token).
    void startBrowserLogin(const QString &channel, const QString &productId,
                           const QString &deviceId, EnvelopeCallback done);
    // /oauth/<channel>/checklogin: data.id (empty until the user finished), nickname, avatarUrl.
    void pollBrowserLogin(const QString &channel, const QString &state, const QString &deviceId,
                          EnvelopeCallback done);

private:
    void getEnvelope(const QString &pathOrUrl, EnvelopeCallback done);

    QNetworkAccessManager m_network;
    QString m_baseUrl;
    QString m_userAgent;
    int m_transferTimeoutMs;
};

} // namespace authcore
