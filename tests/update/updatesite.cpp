/*
 * Steers the update site through GET requests to its control paths and turns the JSON answers into
 * values for the tests. The constructor gives the script and its arguments to m_service, whose
 * base address starts each control address. All commands pass through control(), which waits for
 * the answer; setters drop that answer, so a refused setter shows only as a warning.
 */
#include "updatesite.h"

#include <QFile>
#include <QJsonArray>

namespace {

QStringList siteArguments(const QString &version, qint64 size)
{
    QStringList arguments;
    if (!version.isEmpty())
        arguments << QStringLiteral("--version") << version;
    return arguments << QStringLiteral("--size") << QString::number(size);
}

} // namespace

UpdateSite::UpdateSite(const QString &version, qint64 size)
    : m_service(QStringLiteral(TODO_FIXTURES_DIR "/updatesite.mjs"), siteArguments(version, size),
                QStringLiteral("TESSARY_UPDATE_BASE="))
{
}

QJsonDocument UpdateSite::control(const QString &path, const QUrlQuery &query)
{
    QUrl url(base() + path);
    url.setQuery(query);
    bool ok = false;
    const QByteArray body = NodeFixture::get(url, 30000, &ok);   // publishing signs a new installer
    // A misspelt kind or option is refused: say so rather than go on unnoticed.
    if (!ok)
        qWarning("update site: %s refused: %s", qPrintable(url.toString()), body.constData());
    // A body that is not JSON gives a null document, so callers see an empty object or array, not
    // an error.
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
    // Null and empty differ here: null leaves the item out, empty sends an empty name. Encoding
    // first turns %41 into %2541, so the site decodes it back to the text %41.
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
        // The values fill Request by position, so their order must follow its fields.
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
    // Without a second line the result is empty, as for an unreadable file.
    return lines.size() > 1 ? QString::fromLatin1(lines.at(1).trimmed()) : QString();
}
