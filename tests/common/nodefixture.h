#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// A Node service of tests/fixtures on 127.0.0.1: started with
// --exit-on-stdin-close, its address read from the first line it prints
// ("<PREFIX>=<address>"), ended with the object.
class NodeFixture
{
public:
    NodeFixture(const QString &script, const QStringList &arguments, const QString &basePrefix);
    ~NodeFixture();
    NodeFixture(const NodeFixture &) = delete;
    NodeFixture &operator=(const NodeFixture &) = delete;

    QString base() const { return m_base; }   // empty when it did not start

    // A GET of url, past any system proxy; ok tells whether it answered without error.
    static QByteArray get(const QUrl &url, int timeoutMs, bool *ok = nullptr);

private:
    QProcess m_process;
    QString m_base;
};
