/*
 * Carries a signal from its handler to the event loop through a socket pair. The handler writes
 * the signal number to g_fds[0]; a notifier on g_fds[1] wakes onReadable(), which emits it as a Qt
 * signal. The descriptors are globals because a handler receives no object pointer.
 */
#include "terminationwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only do async-signal-safe work: it writes the signal
// number into a socket that the event loop reads.
int g_fds[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        qWarning("termination watcher: cannot create signal socket");
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::onReadable);
    // Installed last, once both socket ends and the notifier exist.
    setHandler(onSignal);
}

TerminationWatcher::~TerminationWatcher()
{
    if (g_fds[0] < 0)
        return;
    // The default action returns before the descriptors close; otherwise a late signal would write
    // to a closed or reused one.
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminationWatcher::onReadable()
{
    unsigned char byte = 0;
    // Takes one byte per activation; the notifier fires again while more are queued.
    if (::read(g_fds[1], &byte, 1) == 1)
        emit terminationRequested(byte);
}
