#pragma once

#include "common/nodefixture.h"

#include <QJsonDocument>
#include <QString>
#include <QUrlQuery>

// The local account service of tests/fixtures (Node) for one test: started on
// 127.0.0.1 with a free port, ended with the test.
class AccountService
{
public:
    AccountService();
    AccountService(const AccountService &) = delete;
    AccountService &operator=(const AccountService &) = delete;

    bool isRunning() const { return !m_service.base().isEmpty(); }
    QString base() const { return m_service.base(); }   // the TESSARY_AUTH_BASE it printed

    // A GET of one of its control paths ("/_control/..."), answered as JSON.
    QJsonDocument control(const QString &path, const QUrlQuery &query = {});
    // The next count answers of path as kind (see the service's file).
    void fault(const QString &path, const QString &kind, int count = 1,
               const QString &message = {}, int delayMs = 300);
    // Path and query of every request it saw, in order ("/a?b=c").
    QStringList requests();
    // The User-Agent of the last request it saw.
    QString lastUserAgent();

private:
    NodeFixture m_service;
};
