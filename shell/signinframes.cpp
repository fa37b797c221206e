/*
 * Decides whether a child frame may show an address by comparing origins. Two origins are kept,
 * the account service's and that of the current QR page, and the JSON messages from sign-in set or
 * clear the second. Addresses on both sides pass through originOf(), so they compare as plain
 * strings.
 */
#include "signinframes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

QJsonObject parsed(const QString &json)
{
    // Text that does not parse gives an empty object, which makes both follow methods drop the
    // sign-in page.
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

QString SignInFrames::originOf(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if ((!secure && scheme != QLatin1String("http")) || url.host().isEmpty())
        return {};
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(secure ? 443 : 80));
}

void SignInFrames::setAccountBase(const QString &base)
{
    m_base = originOf(base);
}

// Only the QR channel's page is shown in a frame; a browser sign-in's page
// opens in the system browser.
void SignInFrames::followProgress(const QString &json)
{
    const QJsonObject progress = parsed(json);
    const bool shown = progress.value(QLatin1String("channel")).toString() == QLatin1String("wechat")
        && progress.value(QLatin1String("status")).toString() == QLatin1String("ready");
    m_signInPage = shown ? originOf(progress.value(QLatin1String("url")).toString()) : QString();
}

void SignInFrames::followAccount(const QString &json)
{
    if (parsed(json).value(QLatin1String("state")).toString() != QLatin1String("pending"))
        m_signInPage.clear();
}

bool SignInFrames::allows(const QString &address) const
{
    const QString origin = originOf(address);
    // The stored origins can be empty, so without the first test an address with no http origin
    // would match one of them.
    return !origin.isEmpty() && (origin == m_base || origin == m_signInPage);
}
