/*
 * Reads the system's realtime, monotonic and boot-time clocks in milliseconds through
 * clock_gettime, and wall seconds and local broken-down time through the C time functions.
 */
#include "systemclock.h"

namespace
{

std::int64_t milliseconds(clockid_t id)
{
    timespec ts{};
    ::clock_gettime(id, &ts);
    // Whole seconds to milliseconds plus the nanoseconds truncated to milliseconds: 2 s and
    // 999999999 ns give 2999.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

std::int64_t SystemClock::now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t SystemClock::nowMs() const
{
    return milliseconds(CLOCK_REALTIME);
}

std::tm SystemClock::localTime(std::int64_t seconds) const
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

std::int64_t SystemClock::monotonicMs() const
{
    return milliseconds(CLOCK_MONOTONIC);
}

std::int64_t SystemClock::bootMs() const
{
    return milliseconds(CLOCK_BOOTTIME);
}
