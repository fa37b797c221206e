/*
 * Ties the sign-in parts together and presents them to the pages. The store is built first, then
 * the client, then the flow, which works on both; wire() turns the flow's events into authChanged
 * and loginQrReady. The sign-in calls pass straight to the flow but do nothing until start() has
 * run, so a kept session is loaded before an attempt can replace it.
 */
#include "account/authcore.h"

#include "account/httpclient.h"
#include "account/loginflow.h"
#include "account/logredaction.h"
#include "account/securestore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace authcore {

AuthCore::AuthCore(const AuthConfig &config, QObject *parent)
    : AuthCore(config, std::make_unique<SecureStore>(config.store), parent)
{
}

// The flow takes the client and a bare pointer to the store, so m_store and m_client must stay
// declared before m_flow: members are initialised in declaration order.
AuthCore::AuthCore(const AuthConfig &config, std::unique_ptr<SecureStore> store, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_store(std::move(store))
    , m_client(new HttpClient(config.baseUrl, config.userAgent, this))
    , m_flow(new LoginFlow(config, m_client, m_store.get(), this))
{
    wire();
}

AuthCore::~AuthCore()
{
    // The flow goes before the client and the store it uses.
    shutdown();
    // Without these deletes QObject's destructor would remove the children, and that runs after
    // m_store is already gone.
    delete m_flow;
    delete m_client;
}

void AuthCore::wire()
{
    connect(m_flow, &LoginFlow::qrReady, this, &AuthCore::loginQrReady);
    // The JSON is built when an event fires, so the pages get the state of that moment.
    const auto tell = [this] { emit authChanged(authJson()); };
    connect(m_flow, &LoginFlow::stateChanged, this, tell);
    // A finished sign-in, a confirmed session and a kick-out emit no stateChanged; these hooks are
    // how they reach authChanged.
    m_flow->onLoggedIn = [tell](const QString &, const QString &, const QString &) { tell(); };
    m_flow->onSessionChecked = m_flow->onLoggedIn;
    m_flow->onKickedOut = tell;
}

void AuthCore::start()
{
    if (m_started)
        return;
    m_started = true;
    // The device id stays out of the log.
    qInfo().noquote() << redactForLog(QStringLiteral("auth: lang=%1 base=%2 did=%3 pid=%4")
                                          .arg(m_config.language, m_config.baseUrl,
                                               m_config.deviceId, m_config.productId));
    m_flow->loadSession();
    qInfo().noquote() << QStringLiteral("auth: loaded userId: %1 nickname: \"%2\"")
                             .arg(m_flow->userId(), m_flow->nickname());
    // The pages see the kept account at once, before the service has answered the check.
    emit authChanged(authJson());
    if (!m_flow->userId().isEmpty())
        m_flow->checkLogin();
}

void AuthCore::shutdown() { m_flow->shutdown(); }

// A sign-in ends in a sealed session: the master key is asked for now, while
// the user looks at the sign-in, not when the session is kept.
void AuthCore::loginStart(const QString &channel)
{
    if (!m_started)
        return;
    m_store->loadKeyLater(this);
    m_flow->loginStart(channel);
}

void AuthCore::loginCancel()
{
    if (m_started)
        m_flow->loginCancel();
}

void AuthCore::loginRefreshQr()
{
    if (m_started)
        m_flow->loginRefreshQr();
}

void AuthCore::logout()
{
    if (m_started)
        m_flow->logout();
}

bool AuthCore::isLoginCallback(const QString &url) const { return m_flow->isCallbackUrl(url); }

void AuthCore::loginCallback(const QString &url)
{
    if (m_started)
        m_flow->finishWechatCallback(url);
}

QString AuthCore::authJson() const
{
    // "state" tells only whether an attempt is running: a signed-in user reads as "guest" with a
    // non-empty userId.
    const QJsonObject state{
        {QStringLiteral("state"), m_flow->active() ? QStringLiteral("pending") : QStringLiteral("guest")},
        {QStringLiteral("userId"), m_flow->userId()},
        {QStringLiteral("nickname"), m_flow->nickname()},
        {QStringLiteral("error"), m_flow->error()}};
    return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
}

} // namespace authcore
