#pragma once

#include "account/authconfig.h"
#include "account/envelope.h"
#include "account/sessionrecord.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace authcore {

class HttpClient;
class SecureStore;

// One sign-in at a time: the QR channel ("wechat") with its callback exchange,
// the browser channels ("microsoft", "google") with their polling, the check
// of a kept session at start-up, sign-out and "signed in on another device".
class LoginFlow : public QObject
{
    Q_OBJECT

public:
    static constexpr int kQrLifetimeMs = 300000;
    static constexpr int kPollIntervalMs = 2000;
    static constexpr int kMaxPolls = 150;

    LoginFlow(const AuthConfig &config, HttpClient *client, const SecureStore *store,
              QObject *parent = nullptr);

    using SessionHook = std::function<void(const QString &userId, const QString &nickname,
                                           const QString &avatar)>;
    SessionHook onLoggedIn;
    SessionHook onSessionChecked;
    std::function<void()> onKickedOut;

    // The kept session, read once at start-up.
    void loadSession();
    // Asks the service whether the kept session still holds (only when signed in).
    void checkLogin();

    void loginStart(const QString &channel);
    void loginCancel();
    void loginRefreshQr();
    void logout();
    // The QR page's redirect to the service's callback, exchanged for the account.
    void finishWechatCallback(const QString &url);
    // True for an address under the service's callback path (letter case ignored).
    bool isCallbackUrl(const QString &url) const;

    void shutdown();   // stops both timers

    bool active() const { return m_active; }
    QString userId() const { return m_session.userId; }
    QString nickname() const { return m_session.nickname; }
    QString avatar() const { return m_session.avatar; }
    QString error() const { return m_error; }
    QString channel() const { return m_channel; }

    // Shorter times for tests; the defaults are the constants above.
    void setTimings(int qrLifetimeMs, int pollIntervalMs);

signals:
    void qrReady(const QString &json);   // the sign-in progress, compact JSON
    void stateChanged();

private:
    // Implementation details are free to change.
    void reset();
    void fail(const QString &message);
    void loginOk(const QString &id, const QString &nickname, const QString &avatar);
    void kickedOut();
    void startWechatLogin();
    void startOAuthLogin(const QString &channel);
    void pollOauth();
    void publishProgress(const QString &status, const QString &error);
    void publishProgress(const QString &status, const QString &error, const QString &channel);
    QString text(const char *english, const char *chinese) const;

    void saveSession();
    void clearSession();
    void sessionChecked(const Envelope &reply);
    // Ends the attempt on an answer other than a success (offline's text for a
    // lost answer, 1004 signed out, the service's reason or refused's text for a
    // refusal); false for a success.
    bool endedBy(const Envelope &reply, const QString &offline, const QString &refused);
    void qrPageAnswered(const Envelope &reply);
    void callbackAnswered(const Envelope &reply);
    void browserPageAnswered(const Envelope &reply);
    void pollAnswered(const Envelope &reply);
    void qrExpired();
    void pollTick();
    QString qrFailedText() const;
    QString timedOutText() const;
    QString signInFailedText() const;
    // The handler of an answer, run only while an attempt is under way.
    template<typename Handler>
    std::function<void(const Envelope &)> whileActive(Handler handler);

    AuthConfig m_config;
    HttpClient *m_client;
    const SecureStore *m_store;
    Session m_session;
    QString m_error;
    bool m_active = false;
    QString m_channel;
    QString m_lastChannel;
    QString m_url;
    QString m_qrDataUrl;
    QString m_browserChannel;
    QString m_browserState;
    int m_pollCount = 0;
    QTimer m_expiry;
    QTimer m_poll;
};

} // namespace authcore
