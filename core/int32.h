#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Signed 32-bit minute arithmetic that wraps around like the machine the
// program was first written for, instead of overflowing into undefined
// behaviour. Division truncates toward zero; a divisor of 0 raises
// "Division by zero".
namespace int32
{

inline std::int32_t wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

inline std::int32_t add(std::int32_t a, std::int32_t b)
{
    return wrap(static_cast<std::int64_t>(a) + b);
}

inline std::int32_t sub(std::int32_t a, std::int32_t b)
{
    return wrap(static_cast<std::int64_t>(a) - b);
}

inline std::int32_t mul(std::int32_t a, std::int32_t b)
{
    return wrap(static_cast<std::int64_t>(a) * b);
}

// Truncating division. The one quotient that does not fit, INT32_MIN / -1,
// wraps to INT32_MIN.
std::int32_t div(std::int32_t a, std::int32_t d);

// Not wrapped but held at the range's ends: a sum of minutes that no 32-bit
// field can hold (3,000,000,000) is written as the largest (2,147,483,647).
inline std::int32_t clamp(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace int32
