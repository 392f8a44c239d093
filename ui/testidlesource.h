#pragma once

#include "idlesource.h"

#include <QObject>
#include <QString>

#include <memory>

class Clock;
class QSocketNotifier;

// A stand-in idle source for the program tests, in the fast-tick test build
// only: it reads lines from a named pipe (the path in TAKTOMAT_TEST_IDLE)
// and reports them while it watches, as a desktop's monitor would:
//   "idle"   - no input since the threshold ago (reported as the threshold
//              passes: idle since now minus the threshold);
//   "active" - input again now.
// Lines that arrive while it does not watch are dropped.
class TestIdleSource : public QObject, public IdleSource
{
public:
    // Null when the variable is not set or the pipe cannot be opened. The
    // clock dates the reports.
    static std::unique_ptr<IdleSource> fromEnvironment(const Clock &clock);
    ~TestIdleSource() override;

    void start(std::int64_t thresholdMs, IdleHandler onIdle, ActiveHandler onActive) override;
    void stop() override;
    std::string name() const override { return "Test"; }

private:
    TestIdleSource(int fd, const Clock &clock);
    void readLines();

    int m_fd = -1;
    const Clock &m_clock;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    bool m_watching = false;
    std::int64_t m_thresholdMs = 0;
    IdleHandler m_onIdle;
    ActiveHandler m_onActive;
};
