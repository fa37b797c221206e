// Plays one process around the single-instance guard, so tests can run real
// starts side by side. Every line it prints on stdout is flushed at once.
//
//   instanceprobe primary <key>       become primary, print "ready <socket path>"
//                                     (or "not-primary", exit 1), then print
//                                     "activated" per request until stdin closes
//   instanceprobe second <key>        a later start: if not primary, activate the
//                                     primary and exit 0; "primary" and exit 2 otherwise
//   instanceprobe raw <path> <bytes>  connect, send the bytes as given, wait until
//                                     the server closes: "closed" (exit 0),
//                                     "unreachable" (exit 3) or "open" (exit 4)
//   instanceprobe flood <path> <n>    open n connections at once that send nothing,
//                                     print "open", and once the server has ended
//                                     every one print "closed <k> failed <m>"

#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int runPrimary(QCoreApplication &app, const QString &key)
{
    SingleInstance guard(key);
    if (!guard.tryBecomePrimary()) {
        say("not-primary");
        return 1;
    }
    QObject::connect(&guard, &SingleInstance::activationRequested, [] { say("activated"); });

    // The test ends us by closing our stdin.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    say("ready " + guard.serverPath().toLocal8Bit());
    return app.exec();
}

int runSecond(const QString &key)
{
    SingleInstance guard(key);
    if (guard.tryBecomePrimary()) {
        say("primary");
        return 2;
    }
    guard.activateExisting();
    return 0;
}

int runRaw(const QString &path, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) {
        say("unreachable");
        return 3;
    }
    if (!bytes.isEmpty()) {
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
    }
    if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(5000)) {
        say("open");
        return 4;
    }
    say("closed");
    return 0;
}

int runFlood(QCoreApplication &app, const QString &path, int count)
{
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    int closed = 0;   // ended by the server after connecting
    int failed = 0;   // never connected
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        QLocalSocket *raw = socket.get();
        QObject::connect(raw, &QLocalSocket::stateChanged, &app,
                         [&, connected = false](QLocalSocket::LocalSocketState state) mutable {
                             if (state == QLocalSocket::ConnectedState)
                                 connected = true;
                             if (state != QLocalSocket::UnconnectedState)
                                 return;
                             ++(connected ? closed : failed);
                             if (closed + failed == count) {
                                 say("closed " + QByteArray::number(closed) + " failed "
                                     + QByteArray::number(failed));
                                 app.quit();
                             }
                         });
        raw->connectToServer(path);
        sockets.push_back(std::move(socket));
    }
    say("open");
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("primary") && args.size() == 3)
        return runPrimary(app, args.at(2));
    if (mode == QLatin1String("second") && args.size() == 3)
        return runSecond(args.at(2));
    if (mode == QLatin1String("raw") && args.size() == 4)
        return runRaw(args.at(2), args.at(3).toLocal8Bit());
    if (mode == QLatin1String("flood") && args.size() == 4)
        return runFlood(app, args.at(2), args.at(3).toInt());
    std::fputs("usage: instanceprobe primary|second <key> | raw <path> <bytes> | flood <path> <n>\n",
               stderr);
    return 64;
}
