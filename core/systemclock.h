#pragma once

#include "clock.h"

// The computer's clock and the user's time zone.
class SystemClock : public Clock
{
public:
    std::int64_t now() const override;
    std::tm localTime(std::int64_t seconds) const override;
};
