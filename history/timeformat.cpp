/*
 * Turns signed minute counts into "H:MM" and into decimal hours with a comma. Both functions work
 * on the magnitude as an unsigned number and put the sign in front.
 */
#include "timeformat.h"

namespace
{

std::string twoDigits(std::int64_t n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

} // namespace

std::string hoursMinutes(std::int64_t minutes)
{
    const bool negative = minutes < 0;
    // Taking 0 minus the unsigned value gives the magnitude even for the smallest int64, whose
    // signed negation would overflow.
    const std::uint64_t m =
        negative ? 0 - static_cast<std::uint64_t>(minutes) : static_cast<std::uint64_t>(minutes);
    return (negative ? "-" : "") + std::to_string(m / 60) + ":" +
           twoDigits(static_cast<std::int64_t>(m % 60));
}

std::string decimalHours(std::int64_t minutes)
{
    const bool negative = minutes < 0;
    const std::uint64_t m =
        negative ? 0 - static_cast<std::uint64_t>(minutes) : static_cast<std::uint64_t>(minutes);
    // Hundredths of an hour: m * 100 / 60, rounded half up (65 min = 108.33 → 108).
    const std::uint64_t hundredths = (m * 100 + 30) / 60;
    return (negative && hundredths != 0 ? "-" : "") + std::to_string(hundredths / 100) + "," +
           twoDigits(static_cast<std::int64_t>(hundredths % 100));
}
