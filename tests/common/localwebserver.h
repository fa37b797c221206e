#pragma once

#include <QObject>
#include <QStringList>
#include <QTcpServer>

// A web server on 127.0.0.1 that answers every request with a small page and
// keeps each request's first line.
class LocalWebServer : public QObject
{
public:
    LocalWebServer();

    // http://127.0.0.1:<port><path>
    QString address(const QString &path) const;

    QStringList requests;

private:
    QTcpServer m_server;
};
