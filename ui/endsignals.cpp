#include "endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// [0] is written by the signal handler, [1] read by the event loop.
int pipeEnds[2] = {-1, -1};

const int endSignals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void onEndSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with a full buffer the byte is dropped, and an earlier
    // one is still waiting to be read, which is all that matters.
    const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    (void)written;
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return; // the program still runs; it just ends by the default action
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : endSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

EndSignals::~EndSignals()
{
    for (int signalNumber : endSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void EndSignals::readSignals()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(pipeEnds[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}
