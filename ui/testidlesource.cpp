/*
 * Drives an idle source from lines written to the pipe named in TAKTOMAT_TEST_IDLE. A notifier
 * reads whatever arrives and handles each whole line: "idle" calls the idle handler, "active"
 * calls the active handler with the current time. start sets the threshold and handlers, and stop
 * silences them; lines read while stopped are dropped, not kept for later.
 */
#include "testidlesource.h"

#include "clock.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<IdleSource> TestIdleSource::fromEnvironment(const Clock &clock)
{
    const QByteArray path = qgetenv("TAKTOMAT_TEST_IDLE");
    // Unset or empty means no test source.
    if (path.isEmpty())
        return nullptr;
    // Read and write: the pipe never reaches its end when a writer closes it.
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<IdleSource>(new TestIdleSource(fd, clock));
}

TestIdleSource::TestIdleSource(int fd, const Clock &clock) : m_fd(fd), m_clock(clock)
{
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readLines(); });
}

TestIdleSource::~TestIdleSource()
{
    delete m_notifier;
    ::close(m_fd);
}

void TestIdleSource::start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive)
{
    m_thresholdMs = thresholdMs;
    m_onIdle = std::move(onIdle);
    m_onActive = std::move(onActive);
    m_watching = true;
}

void TestIdleSource::stop()
{
    m_watching = false;
}

void TestIdleSource::readLines()
{
    char buffer[256];
    for (;;) {
        // Reads until the pipe is empty (EAGAIN or no data), so one notification takes everything
        // written so far.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        m_pending.append(buffer, got);
    }
    // Only whole lines are handled; a partial line stays in m_pending until its newline arrives.
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (!m_watching)
            continue;
        const std::int64_t now = m_clock.nowMs();
        // With a threshold of 600000 ms and the clock at 1000000 ms, onIdle gets 400000.
        if (line == "idle" && m_onIdle)
            m_onIdle(now - m_thresholdMs);
        else if (line == "active" && m_onActive)
            m_onActive(now);
    }
}
