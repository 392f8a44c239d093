#pragma once

#include "clock.h"

// A clock that stands still until a test moves it. Its local time is UTC, so
// dates do not depend on the machine's time zone. The monotonic and boot
// clocks are moved by the test as well: a suspend moves `boot` and the
// seconds, not `monotonic`.
class FixedClock : public Clock
{
public:
    std::int64_t seconds = 1765700000; // 2025-12-14 08:13:20 UTC
    std::int64_t monotonic = 0;        // milliseconds
    std::int64_t boot = 0;             // milliseconds

    std::int64_t now() const override { return seconds; }
    std::int64_t nowMs() const override { return seconds * 1000; }
    std::tm localTime(std::int64_t at) const override
    {
        const std::time_t t = static_cast<std::time_t>(at);
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        return utc;
    }
    std::int64_t monotonicMs() const override { return monotonic; }
    std::int64_t bootMs() const override { return boot; }
};
