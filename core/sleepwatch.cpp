#include "sleepwatch.h"

#include <ctime>

namespace
{

std::int64_t milliseconds(clockid_t id)
{
    timespec ts{};
    ::clock_gettime(id, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

std::optional<SleepWatch::Sleep> SleepWatch::read(const Reading &now)
{
    const std::optional<Reading> last = m_last;
    m_last = now;
    if (!last)
        return std::nullopt;
    const std::int64_t slept = (now.bootMs - last->bootMs) - (now.monoMs - last->monoMs);
    if (slept < noiseMs)
        return std::nullopt;
    return Sleep{last->wallMs, slept};
}

SleepWatch::Reading SleepWatch::readClocks()
{
    return {milliseconds(CLOCK_BOOTTIME), milliseconds(CLOCK_MONOTONIC),
            milliseconds(CLOCK_REALTIME)};
}
