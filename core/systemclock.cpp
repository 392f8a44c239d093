#include "systemclock.h"

std::int64_t SystemClock::now() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::tm SystemClock::localTime(std::int64_t seconds) const
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}
