#pragma once

#include "clock.h"

// The computer's clocks and the user's time zone. The only place the program
// reads them.
class SystemClock : public Clock
{
public:
    std::int64_t now() const override;
    std::int64_t nowMs() const override;
    std::tm localTime(std::int64_t seconds) const override;
    std::int64_t monotonicMs() const override;
    std::int64_t bootMs() const override;
};
