#pragma once

#include <QString>

// Which web addresses a child frame of a page may show: the account
// service's own pages, and the sign-in page of the QR sign-in under way (the
// service hands it out, and it may live on another site). Compared by origin
// (scheme, host, port); anything else is refused.
class SignInFrames
{
public:
    void setAccountBase(const QString &base);
    // The account core's sign-in progress: the QR page it shows now, or none.
    void followProgress(const QString &json);
    // The account core's account state: an attempt no longer pending takes its page along.
    void followAccount(const QString &json);

    bool allows(const QString &address) const;

private:
    // "scheme://host:port" of an http or https address, else empty.
    static QString originOf(const QString &address);

    QString m_base;
    QString m_signInPage;
};
