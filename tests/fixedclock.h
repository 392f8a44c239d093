#pragma once

#include "clock.h"

// A clock that stands still until a test moves it. Its local time is UTC, so
// dates do not depend on the machine's time zone.
class FixedClock : public Clock
{
public:
    std::int64_t seconds = 1765700000; // 2025-12-14 08:13:20 UTC

    std::int64_t now() const override { return seconds; }
    std::tm localTime(std::int64_t at) const override
    {
        const std::time_t t = static_cast<std::time_t>(at);
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        return utc;
    }
};
