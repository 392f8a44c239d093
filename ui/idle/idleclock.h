#pragma once

#include <chrono>
#include <cstdint>

// Now as an idle source reports it: wall-clock milliseconds since 1970.
inline std::int64_t wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
