#pragma once

#include <cstdint>
#include <ctime>

// Where the program learns the time. The minutes of a run are counted by
// ticks alone; the clock dates a run's start and its ticks, gives the local
// day, dates the idle source's reports and lets the sleep watch see a
// suspend. The program uses SystemClock; tests set a clock of their own.
class Clock
{
public:
    virtual ~Clock() = default;

    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t now() const = 0;
    // The same in milliseconds, for the away time's events.
    virtual std::int64_t nowMs() const = 0;

    // The local calendar time of a moment given as seconds since 1970, for
    // records dated by the user's day.
    virtual std::tm localTime(std::int64_t seconds) const = 0;

    // Milliseconds of two clocks that never jump with the wall clock: the
    // monotonic one stands still while the machine is suspended, the boot
    // clock goes on (SleepWatch compares them).
    virtual std::int64_t monotonicMs() const = 0;
    virtual std::int64_t bootMs() const = 0;
};
