/*
 * Serves one fixed page over loopback from the event loop: each connection gets a handler that
 * notes the request line, replies and closes.
 */
#include "localwebserver.h"

#include <QTcpSocket>

LocalWebServer::LocalWebServer()
{
    // No port is given, so the system picks a free one, which address() reads back.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                requests << QString::fromLatin1(request.left(request.indexOf('\r')));
                // Content-Length must match the body: 3 + 14 + 4 = 21 bytes.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                              "Content-Length: 21\r\n\r\n<p>framed content</p>");
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LocalWebServer::address(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}
