#pragma once

#include <cstdint>
#include <optional>

class Clock;

// Notices that the machine slept between two readings. CLOCK_MONOTONIC
// stands still in a suspend and CLOCK_BOOTTIME goes on, so between two
// readings BOOTTIME moves further than MONOTONIC by exactly the time slept:
// monotonic 1000 s -> 1060 s, boottime 1500 s -> 2460 s: 900 s asleep.
//
// It keeps the last reading only; it reads no clock itself: readClocks()
// takes a reading of the program's Clock, which tests move by hand.
class SleepWatch
{
public:
    struct Reading {
        std::int64_t bootMs = 0; // Clock::bootMs
        std::int64_t monoMs = 0; // Clock::monotonicMs
        std::int64_t wallMs = 0; // Clock::nowMs, milliseconds since 1970
    };
    struct Sleep {
        std::int64_t beginMs = 0; // milliseconds since 1970
        std::int64_t sleptMs = 0;
        bool operator==(const Sleep &o) const
        {
            return beginMs == o.beginMs && sleptMs == o.sleptMs;
        }
    };

    // The two clocks are read one after the other, not at one instant: a
    // difference this small is no sleep.
    static constexpr std::int64_t noiseMs = 1000;

    // The sleep since the previous reading, if there was one. Where it fell
    // between the readings cannot be told; it is taken to have begun right
    // after the previous one, the last moment known awake (with a reading
    // at each minute tick, at most a minute early).
    std::optional<Sleep> read(const Reading &now);
    // Forgets the last reading (a run starts: no sleep before it is its own).
    void reset() { m_last.reset(); }

    static Reading readClocks(const Clock &clock);

private:
    std::optional<Reading> m_last;
};
