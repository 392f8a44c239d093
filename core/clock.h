#pragma once

#include <cstdint>
#include <ctime>

// Where the program learns the time of day. The minutes of a run are counted
// by ticks alone; the clock only dates a run's start and its ticks. The
// program uses SystemClock; tests set a clock of their own.
class Clock
{
public:
    virtual ~Clock() = default;

    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t now() const = 0;

    // The local calendar time of a moment given as seconds since 1970, for
    // records dated by the user's day.
    virtual std::tm localTime(std::int64_t seconds) const = 0;
};
