/*
 * Turns two successive clock readings into a sleep, dated from the earlier reading's wall time.
 */
#include "sleepwatch.h"

#include "clock.h"

std::optional<SleepWatch::Sleep> SleepWatch::read(const Reading &now)
{
    const std::optional<Reading> last = m_last;
    // Stored before any return, so every call measures from the reading just before it.
    m_last = now;
    if (!last)
        return std::nullopt;
    const std::int64_t slept = (now.bootMs - last->bootMs) - (now.monoMs - last->monoMs);
    if (slept < noiseMs)
        return std::nullopt;
    return Sleep{last->wallMs, slept};
}

SleepWatch::Reading SleepWatch::readClocks(const Clock &clock)
{
    return {clock.bootMs(), clock.monotonicMs(), clock.nowMs()};
}
