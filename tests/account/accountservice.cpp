/*
 * Talks to a local Node service on a test's behalf. The constructor hands the script to the
 * fixture member, and each later call is a GET through control(), which parses the answer as JSON.
 * Set-up faults and the list of seen requests stay with the service, so nothing is cached here.
 */
#include "accountservice.h"

#include <QJsonArray>
#include <QJsonObject>

AccountService::AccountService()
    : m_service(QStringLiteral(TODO_FIXTURES_DIR "/accountservice.mjs"), {},
                QStringLiteral("TESSARY_AUTH_BASE="))
{
}

QJsonDocument AccountService::control(const QString &path, const QUrlQuery &query)
{
    QUrl url(base() + path);
    url.setQuery(query);
    return QJsonDocument::fromJson(NodeFixture::get(url, 10000));
}

void AccountService::fault(const QString &path, const QString &kind, int count,
                           const QString &message, int delayMs)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("path"), path);
    q.addQueryItem(QStringLiteral("kind"), kind);
    q.addQueryItem(QStringLiteral("count"), QString::number(count));
    // Encoded beforehand because QUrlQuery takes a value as already encoded: a message "a%26b"
    // would otherwise arrive as "a&b".
    q.addQueryItem(QStringLiteral("message"), QString::fromLatin1(QUrl::toPercentEncoding(message)));
    q.addQueryItem(QStringLiteral("delayMs"), QString::number(delayMs));
    control(QStringLiteral("/_control/fault"), q);
}

QStringList AccountService::requests()
{
    QStringList out;
    // An answer that is not a JSON array gives an empty list here, just like no requests.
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
