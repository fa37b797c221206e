#pragma once

#include "account/authconfig.h"

#include <QObject>
#include <QString>

#include <memory>

namespace authcore {

class HttpClient;
class LoginFlow;
class SecureStore;

// The account core: the configuration, the protected store, one client and
// one sign-in flow; tells the pages the account state and the sign-in progress.
class AuthCore : public QObject
{
    Q_OBJECT

public:
    explicit AuthCore(const AuthConfig &config, QObject *parent = nullptr);
    ~AuthCore() override;

    void start();      // once, after creation: the kept session, then its check
    void shutdown();   // at quit

    void loginStart(const QString &channel);
    void loginCancel();
    void loginRefreshQr();
    void logout();
    bool isLoginCallback(const QString &url) const;
    void loginCallback(const QString &url);

    // {"state","userId","nickname","error"}, compact.
    QString authJson() const;

    LoginFlow *flow() const { return m_flow; }

signals:
    void authChanged(const QString &json);
    void loginQrReady(const QString &json);

private:
    void wire();

    AuthConfig m_config;
    std::unique_ptr<SecureStore> m_store;
    HttpClient *m_client = nullptr;   // children of this object
    LoginFlow *m_flow = nullptr;
    bool m_started = false;   // the sign-in slots wait for the kept session
};

} // namespace authcore
