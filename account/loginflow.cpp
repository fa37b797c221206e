/*
 * Runs a sign-in attempt from its start to its one end and keeps the resulting session. The QR
 * channel fetches a page address, publishes it and waits for the callback address to exchange; a
 * browser channel opens a page and polls with the state token. m_active marks a running attempt,
 * and reset() clears it at each end, which also drops answers still on their way. Attempts end
 * through loginOk(), fail(), kickedOut(), a cancel or a logout. The check of a kept session runs
 * beside this, with its own guard.
 */
#include "account/loginflow.h"

#include "account/httpclient.h"
#include "account/logredaction.h"
#include "account/securestore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtDebug>

namespace authcore {
namespace {

const QString kWechat = QStringLiteral("wechat");

// The match is exact, letter case included: "Google" is refused as unsupported.
bool isBrowserChannel(const QString &channel)
{
    return channel == QLatin1String("microsoft") || channel == QLatin1String("google");
}

} // namespace

LoginFlow::LoginFlow(const AuthConfig &config, HttpClient *client, const SecureStore *store,
                     QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_client(client)
    , m_store(store)
{
    // The expiry fires once for each code, while the poll timer repeats until it is stopped.
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(kQrLifetimeMs);
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_expiry, &QTimer::timeout, this, &LoginFlow::qrExpired);
    connect(&m_poll, &QTimer::timeout, this, &LoginFlow::pollTick);
}

// The poll limit stays a count, so a shorter interval shortens the timeout too: at 10 ms the
// attempt gives up after about 1.5 seconds.
void LoginFlow::setTimings(int qrLifetimeMs, int pollIntervalMs)
{
    m_expiry.setInterval(qrLifetimeMs);
    m_poll.setInterval(pollIntervalMs);
}

QString LoginFlow::text(const char *english, const char *chinese) const
{
    return QString::fromUtf8(m_config.language == QLatin1String("en") ? english : chinese);
}

// The handlers capture a bare this, so the QPointer must be tested before one of them runs.
template<typename Handler>
std::function<void(const Envelope &)> LoginFlow::whileActive(Handler handler)
{
    // An answer is applied only while an attempt runs (possibly a newer one);
    // one for a flow that is gone, or has stopped, is dropped.
    return [flow = QPointer<LoginFlow>(this), handler](const Envelope &reply) {
        if (flow && flow->m_active)
            handler(reply);
    };
}

// --- the kept session -----------------------------------------------------

void LoginFlow::loadSession()
{
    // The namespace has to be named here, since the member of the same name would otherwise hide
    // the free function.
    m_session = authcore::loadSession(*m_store, m_config.deviceId, m_config.legacyDeviceId);
}

void LoginFlow::saveSession()
{
    authcore::saveSession(*m_store, m_session, m_config.deviceId);
}

void LoginFlow::clearSession()
{
    m_session = {};
    authcore::clearSession(*m_store);
}

void LoginFlow::checkLogin()
{
    if (m_session.userId.isEmpty())
        return;
    // whileActive() would not do here, because normally no attempt is running during this check.
    // The user id asked about serves as the guard instead.
    const QString asked = m_session.userId;
    m_client->checkLogin(
        asked, m_config.productId, m_config.deviceId,
        [flow = QPointer<LoginFlow>(this), asked](const Envelope &reply) {
            // A sign-out or another account since the question makes the answer moot.
            if (flow && flow->m_session.userId == asked)
                flow->sessionChecked(reply);
        });
}

void LoginFlow::sessionChecked(const Envelope &reply)
{
    // Only a kick-out signs the user out. A lost answer, a refusal or a success without an id
    // leaves the local session as it was, so starting offline keeps the account.
    switch (reply.kind) {
    case Envelope::Kind::NetworkFailure:
        qWarning().noquote() << "auth: checklogin network fail, keep local state";
        return;
    case Envelope::Kind::KickedOut:
        kickedOut();
        return;
    case Envelope::Kind::Refused:
        qWarning().noquote() << (reply.message.isEmpty()
                                     ? QStringLiteral("auth: checklogin rejected")
                                     : QStringLiteral("auth: checklogin rejected \"%1\"").arg(reply.message));
        return;
    case Envelope::Kind::Success:
        break;
    }
    const QString id = reply.field("id");
    if (id.isEmpty()) {
        qWarning().noquote() << "auth: checklogin empty id, keep local session";
        return;
    }
    m_session = {id, reply.field("nickname"), reply.field("avatarUrl")};
    saveSession();
    if (onSessionChecked)
        onSessionChecked(m_session.userId, m_session.nickname, m_session.avatar);
}

// --- starting, renewing, cancelling ----------------------------------------

void LoginFlow::reset()
{
    // m_lastChannel, m_error and m_session are left alone: a later refresh needs the channel, and
    // the callers decide about the other two.
    m_active = false;
    m_channel.clear();
    m_url.clear();
    m_qrDataUrl.clear();
    m_browserChannel.clear();
    m_browserState.clear();
    m_pollCount = 0;
    m_expiry.stop();
    m_poll.stop();
}

void LoginFlow::loginStart(const QString &channel)
{
    // A new start replaces a running attempt without reporting that one's end.
    reset();
    m_active = true;
    m_channel = m_lastChannel = channel;
    m_error.clear();
    qInfo().noquote() << "auth: login start channel=" + channel;
    // Sent before the request so that the pages show "pending" at once. An unsupported channel
    // therefore gives two signals, the second with the error.
    emit stateChanged();
    if (channel == kWechat)
        startWechatLogin();
    else if (isBrowserChannel(channel))
        startOAuthLogin(channel);
    else
        fail(text("This sign-in method isn't supported.", "不支持的登录方式"));
}

void LoginFlow::loginRefreshQr()
{
    // Expiry has already ended the attempt, so a refresh then is a full new start, on the QR
    // channel if none was ever used.
    if (!m_active) {
        const QString channel = m_lastChannel.isEmpty() ? kWechat : m_lastChannel;
        qInfo().noquote() << "auth: refresh qr after expiry, restart channel=" + channel;
        loginStart(channel);
        return;
    }
    qInfo().noquote() << "auth: refresh qr channel=" + m_channel;
    // The attempt stays active here, so no stateChanged follows; the new address arrives through
    // qrReady. The old code's expiry must stop, or it could end the attempt while the new code is
    // being fetched.
    m_expiry.stop();
    m_url.clear();
    m_qrDataUrl.clear();
    m_error.clear();
    if (m_channel == kWechat)
        startWechatLogin();
    else
        startOAuthLogin(m_channel);
}

void LoginFlow::loginCancel()
{
    if (!m_active)
        return;
    qInfo().noquote() << "auth: login cancelled";
    // A request already sent is not aborted; its answer is dropped because m_active is now false.
    // The kept session is not touched.
    reset();
    m_error.clear();
    emit stateChanged();
}

void LoginFlow::logout()
{
    qInfo().noquote() << "auth: logout";
    // Unlike a cancel, this also works with no attempt running. An open session check is dropped
    // too, as the user id it asked about no longer matches.
    reset();
    clearSession();
    m_error.clear();
    emit stateChanged();
}

void LoginFlow::shutdown()
{
    // The session stays in the store, ready for the next start.
    m_expiry.stop();
    m_poll.stop();
}

// --- the QR channel -----------------------------------------------------------

QString LoginFlow::qrFailedText() const
{
    return text("Couldn't get the sign-in QR code. Check your connection and try again.",
                "获取登录二维码失败，请检查网络后重试");
}

void LoginFlow::startWechatLogin()
{
    m_client->requestQrCode(m_config.productId, m_config.language,
                            whileActive([this](const Envelope &reply) { qrPageAnswered(reply); }));
}

void LoginFlow::qrPageAnswered(const Envelope &reply)
{
    // When endedBy() returns true the attempt has already been reset, so nothing may be set after
    // it.
    if (endedBy(reply, qrFailedText(), qrFailedText()))
        return;
    const QString page = reply.field("url");
    if (page.isEmpty()) {
        fail(qrFailedText());
        return;
    }
    m_url = selfRedirectUrl(page);
    // Without a renderer the picture is empty and the page has just the address to work with.
    m_qrDataUrl = m_config.qrRenderer ? m_config.qrRenderer(m_url) : QString();
    publishProgress(QStringLiteral("ready"), QString());
    // Starting a running timer begins its interval again, so each published code gets the full
    // 300000 ms, five minutes.
    m_expiry.start();
}

void LoginFlow::qrExpired()
{
    if (!m_active)
        return;
    // The text depends on m_channel and the progress carries m_url. fail() clears both, so it has
    // to come last.
    const QString message = m_channel == kWechat
        ? text("Sign-in timed out. Please refresh the QR code and try again.", "登录超时，请刷新二维码重试")
        : timedOutText();
    // The page still gets the old address with the news.
    publishProgress(QStringLiteral("expired"), message);
    fail(message);
}

bool LoginFlow::isCallbackUrl(const QString &url) const
{
    return authcore::isCallbackUrl(m_config.baseUrl, url);
}

void LoginFlow::finishWechatCallback(const QString &url)
{
    if (!isCallbackUrl(url)) {
        qWarning().noquote() << "auth: unrelated callback url: " + redactForLog(url);
        return;
    }
    if (!m_active) {
        qWarning().noquote() << "auth: wechat callback without pending login";
        return;
    }
    // The expiry timer keeps running during the exchange. If it fires first, the attempt ends and
    // this answer is dropped.
    m_client->exchangeQrCallback(url, m_config.deviceId,
                                 whileActive([this](const Envelope &reply) { callbackAnswered(reply); }));
}

void LoginFlow::callbackAnswered(const Envelope &reply)
{
    if (endedBy(reply, text("Sign-in failed. Check your connection and try again.", "登录失败，请检查网络后重试"),
                signInFailedText()))
        return;
    const QString id = reply.field("id");
    // A success without an id is a failure here, whereas in pollAnswered() it means "keep
    // waiting".
    if (id.isEmpty())
        fail(text("Sign-in failed, please try again.", "登录失败，请重试"));
    else
        loginOk(id, reply.field("nickname"), reply.field("avatarUrl"));
}

// --- the browser channels -----------------------------------------------------

QString LoginFlow::timedOutText() const
{
    return text("Sign-in timed out, please try again", "登录超时，请重试");
}

QString LoginFlow::signInFailedText() const
{
    return text("Sign-in failed, please try again", "登录失败，请重试");
}

// No expiry timer runs for browser channels; the poll count limits them instead.
void LoginFlow::startOAuthLogin(const QString &channel)
{
    m_browserChannel = channel;
    m_client->startBrowserLogin(
        channel, m_config.productId, m_config.deviceId,
        whileActive([this](const Envelope &reply) { browserPageAnswered(reply); }));
}

void LoginFlow::browserPageAnswered(const Envelope &reply)
{
    // A failed reply has empty data, so reading the fields before looking at kind does no harm.
    const QString page = reply.field("url");
    const QString state = reply.field("state");
    // The service's own reason is not shown here: any miss is one text.
    if (reply.kind != Envelope::Kind::Success || page.isEmpty() || state.isEmpty()) {
        fail(text("Failed to start sign-in, please try again", "发起登录失败，请重试"));
        return;
    }
    m_browserState = state;
    // A refresh comes through here as well and gets the full number of polls again.
    m_pollCount = 0;
    m_url = page;
    m_qrDataUrl.clear();
    publishProgress(QStringLiteral("ready"), QString(), m_browserChannel);
    // The address has already gone out with the progress, so a page can still offer it when no
    // browser opener is set.
    if (m_config.openUrl)
        m_config.openUrl(page);
    // The first poll goes out one interval from now, not at once.
    m_poll.start();
}

void LoginFlow::pollTick()
{
    if (!m_active) {
        m_poll.stop();
        return;
    }
    // Ticks 1 to 150 each send a poll and tick 151 gives up: at 2000 ms that is about 302 seconds
    // after the page was opened.
    if (++m_pollCount > kMaxPolls)
        fail(timedOutText());   // 150 polls went unanswered; the reset stops the timer
    else
        pollOauth();
}

// On a slow line several polls can be open together. The first answer with an id ends the attempt,
// and the later ones find m_active false and are dropped.
void LoginFlow::pollOauth()
{
    // Not serialised: every tick asks, and each answer stands on its own.
    m_client->pollBrowserLogin(m_browserChannel, m_browserState, m_config.deviceId,
                               whileActive([this](const Envelope &reply) { pollAnswered(reply); }));
}

// The network failure is tested first, so endedBy() never sees one from here and needs no offline
// text.
void LoginFlow::pollAnswered(const Envelope &reply)
{
    // A lost poll is asked again at the next tick; the end of the attempt stops the timer.
    if (reply.kind == Envelope::Kind::NetworkFailure || endedBy(reply, {}, signInFailedText()))
        return;
    const QString id = reply.field("id");
    if (!id.isEmpty())
        loginOk(id, reply.field("nickname"), reply.field("avatarUrl"));
    // An empty id: not finished in the browser yet.
}

// --- how an attempt ends ------------------------------------------------------

bool LoginFlow::endedBy(const Envelope &reply, const QString &offline, const QString &refused)
{
    // Every kind but Success ends the attempt before this returns true, and callers must then
    // return at once. A kick-out also clears the kept session, which a refusal does not.
    switch (reply.kind) {
    case Envelope::Kind::Success:
        return false;
    case Envelope::Kind::NetworkFailure:
        fail(offline);
        break;
    case Envelope::Kind::KickedOut:
        kickedOut();
        break;
    case Envelope::Kind::Refused:
        fail(reply.messageOr(refused));
        break;
    }
    return true;
}

// The arguments must not refer to members that reset() clears. The session is saved before the
// hook runs, so a listener sees the finished state, and the hook takes the place of stateChanged.
void LoginFlow::loginOk(const QString &id, const QString &nickname, const QString &avatar)
{
    reset();
    m_session = {id, nickname, avatar};
    m_error.clear();
    saveSession();
    qInfo().noquote() << "auth: login ok userId=" + id;
    if (onLoggedIn)
        onLoggedIn(m_session.userId, m_session.nickname, m_session.avatar);
}

// The reset comes before the signal, so listeners find the attempt over and the reason in error().
// A session kept from before survives a failed new sign-in.
void LoginFlow::fail(const QString &message)
{
    reset();
    m_error = message;
    qWarning().noquote() << QStringLiteral("auth: login failed: \"%1\"").arg(message);
    emit stateChanged();
}

// Reached from the start-up check as well as from an attempt, so a sign-in that happens to be
// running ends too. The error text stays to tell the user why, and the news goes out through
// onKickedOut instead of stateChanged.
void LoginFlow::kickedOut()
{
    qWarning().noquote() << "auth: kicked out by another device";
    reset();
    clearSession();
    m_error = text("Your account was signed in on another device. Please sign in again.",
                   "账号已在其他设备登录，请重新登录");
    if (onKickedOut)
        onKickedOut();
}

void LoginFlow::publishProgress(const QString &status, const QString &error)
{
    // Once reset() has cleared m_channel, the last channel used still names the progress.
    publishProgress(status, error, m_channel.isEmpty() ? m_lastChannel : m_channel);
}

void LoginFlow::publishProgress(const QString &status, const QString &error, const QString &channel)
{
    // All five keys are sent each time, with empty text where there is nothing to say: "ready" has
    // an empty error, and a browser channel an empty qrDataUrl.
    const QJsonObject progress{{QStringLiteral("channel"), channel},
                               {QStringLiteral("url"), m_url},
                               {QStringLiteral("qrDataUrl"), m_qrDataUrl},
                               {QStringLiteral("status"), status},
                               {QStringLiteral("error"), error}};
    emit qrReady(QString::fromUtf8(QJsonDocument(progress).toJson(QJsonDocument::Compact)));
}

} // namespace authcore
