/*
 * Builds and edits addresses mostly as plain strings, so that parts already encoded are not
 * encoded a second time. buildUrl makes a path with its query, which requestUrl can complete and
 * makeRequest can wrap. The two functions that change an existing address split off the fragment
 * first, because a query item added after "#" would not be sent.
 */
#include "requests.h"

#include <QStringList>
#include <QUrlQuery>

namespace authcore {

namespace {

QString encoded(const QString &text)
{
    // Encoded before QUrlQuery sees it, so "+" and "%" in a value survive as themselves.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString buildUrl(const QString &path, const QueryPairs &pairs)
{
    QUrlQuery query;
    for (const auto &pair : pairs) {
        // A pair without a value is left out with its name: a = "" and b = "1 2" give "?b=1%202".
        if (!pair.second.isEmpty())
            query.addQueryItem(encoded(pair.first), encoded(pair.second));
    }
    if (query.isEmpty())
        return path;
    return path + QLatin1Char('?') + query.query(QUrl::FullyEncoded);
}

QUrl requestUrl(const QString &baseUrl, const QString &pathOrUrl)
{
    // This test is case-sensitive, so an address with an upper-case scheme would be joined to the
    // base; callbackExchangeUrl lowers the scheme for that reason.
    if (pathOrUrl.startsWith(QLatin1String("http")))
        return QUrl(pathOrUrl);
    return QUrl(baseUrl + pathOrUrl);
}

QNetworkRequest makeRequest(const QUrl &url, const QString &userAgent, int transferTimeoutMs)
{
    QNetworkRequest request(url);
    if (!userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setTransferTimeout(transferTimeoutMs);
    return request;
}

bool isCallbackUrl(const QString &baseUrl, const QString &url)
{
    // Only the beginning is compared, so the query with its parameters may follow.
    return !url.isEmpty()
        && url.startsWith(baseUrl + QLatin1String("/wechat/oauthcallback"), Qt::CaseInsensitive);
}

QString selfRedirectUrl(const QString &qrPageUrl)
{
    // The fragment keeps its "#": "page?x=1#top" becomes "page?x=1&self_redirect=true#top".
    const qsizetype hash = qrPageUrl.indexOf(QLatin1Char('#'));
    QString address = hash >= 0 ? qrPageUrl.left(hash) : qrPageUrl;
    const QString fragment = hash >= 0 ? qrPageUrl.mid(hash) : QString();
    address += address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return address + QLatin1String("self_redirect=true") + fragment;
}

QString callbackExchangeUrl(const QString &callbackUrl, const QString &deviceId)
{
    QString rest = callbackUrl;
    QString fragment;
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = rest.mid(hash);
        rest.truncate(hash);
    }
    QString address = rest;
    QStringList items;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        address = rest.left(mark);
        const QStringList all = rest.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        for (const QString &item : all) {
            // The name is decoded only for the comparison, so "%64id=1" is dropped too, while kept
            // items stay untouched. An item without "=" is compared whole.
            const QString name = item.section(QLatin1Char('='), 0, 0);
            if (QUrl::fromPercentEncoding(name.toUtf8()) != QLatin1String("did"))
                items << item;
        }
    }
    // With device id "D", "?did=1&code=a+b#x" ends up as "?code=a+b&did=D#x".
    items << QLatin1String("did=") + encoded(deviceId);
    // Recognised in any letter case, but sent only as a complete "http..." address.
    address = QUrl(address).toString(QUrl::FullyEncoded);
    return address + QLatin1Char('?') + items.join(QLatin1Char('&')) + fragment;
}

} // namespace authcore
