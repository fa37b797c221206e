#pragma once

#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVector>

// How requests to the account service are addressed and built: pure rules,
// without a network.
namespace authcore {

// A stalled transfer is given up after this long.
constexpr int kTransferTimeoutMs = 15000;

// Query parameters in the order they are sent.
using QueryPairs = QVector<QPair<QString, QString>>;

// The path, then "?" and the pairs with a value, fully percent-encoded; the
// bare path when no pair has a value.
QString buildUrl(const QString &path, const QueryPairs &pairs);

// A complete address ("http...") as it is, otherwise the base followed by the path.
QUrl requestUrl(const QString &baseUrl, const QString &pathOrUrl);

// A GET request with the user agent (none when empty) and the transfer timeout.
QNetworkRequest makeRequest(const QUrl &url, const QString &userAgent,
                            int transferTimeoutMs = kTransferTimeoutMs);

// The QR callback address as the service hands it back: base + "/wechat/oauthcallback",
// scheme and host in any letter case.
bool isCallbackUrl(const QString &baseUrl, const QString &url);

// The QR page address that redirects inside its frame: "self_redirect=true"
// added to the query, before any fragment.
QString selfRedirectUrl(const QString &qrPageUrl);

// The callback address with every "did" removed and one "did" = deviceId added
// last; the other items keep their order and their encoding; scheme and host
// in lower case.
QString callbackExchangeUrl(const QString &callbackUrl, const QString &deviceId);

} // namespace authcore
