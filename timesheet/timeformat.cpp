#include "timeformat.h"

#include "numbertext.h"

#include <algorithm>
#include <numeric>

// m * 100 / 60 rounded half away from zero (65 min = 108.33 → 108, -65 → -108).
std::int64_t roundedHundredths(std::int64_t minutes)
{
    const auto h = static_cast<std::int64_t>((magnitudeOf(minutes) * 100 + 30) / 60);
    return minutes < 0 ? -h : h;
}

std::string hundredthsText(std::int64_t hundredths)
{
    return hundredthsWithComma(hundredths);
}

std::string hoursMinutes(std::int64_t minutes)
{
    const std::uint64_t m = magnitudeOf(minutes);
    return (minutes < 0 ? "-" : "") + std::to_string(m / 60) + ":" +
           twoDigits(static_cast<std::int64_t>(m % 60));
}

std::string decimalHours(std::int64_t minutes)
{
    return hundredthsText(roundedHundredths(minutes));
}

std::vector<std::int64_t> hundredthsOfParts(const std::vector<std::int64_t> &minutes,
                                            std::int64_t total)
{
    // A minute is 5/3 hundredths: each part rounded down, its remainder in
    // thirds (0, 1 or 2), rounding toward the past for a negative part too.
    const std::size_t n = minutes.size();
    std::vector<std::int64_t> hundredths(n);
    std::vector<std::int64_t> thirds(n);
    std::int64_t shown = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t fifths = minutes[i] * 5;
        hundredths[i] = fifths / 3 - (fifths % 3 < 0);
        thirds[i] = fifths - hundredths[i] * 3;
        shown += hundredths[i];
    }
    // The whole rounds to the nearest hundredth (never a half: thirds only),
    // or to the next one up or down where it is a part itself, so it lies
    // between the sum of the parts rounded down and that sum plus one
    // hundredth per part.
    const std::int64_t missing =
        std::clamp<std::int64_t>(total - shown, 0, static_cast<std::int64_t>(n));
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Largest remainder first; on a tie the larger part, then the earlier.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (thirds[a] != thirds[b])
            return thirds[a] > thirds[b];
        return magnitudeOf(minutes[a]) > magnitudeOf(minutes[b]);
    });
    for (std::int64_t k = 0; k < missing; ++k)
        ++hundredths[order[static_cast<std::size_t>(k)]];
    return hundredths;
}

std::vector<std::int64_t> spreadInProportion(std::int64_t whole,
                                             const std::vector<std::int64_t> &weights)
{
    const std::size_t n = weights.size();
    std::vector<std::int64_t> parts(n, 0);
    if (n == 0)
        return parts;
    __int128 sum = 0;
    for (const std::int64_t w : weights)
        sum += magnitudeOf(w);
    const std::uint64_t size = magnitudeOf(whole);
    if (sum == 0) {
        parts.back() = whole;
        return parts;
    }
    std::vector<__int128> remainders(n);
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const __int128 exact = static_cast<__int128>(size) * magnitudeOf(weights[i]);
        parts[i] = static_cast<std::int64_t>(exact / sum);
        remainders[i] = exact % sum;
        given += static_cast<std::uint64_t>(parts[i]);
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return remainders[a] != remainders[b] ? remainders[a] > remainders[b] : a > b;
    });
    for (std::uint64_t k = 0; k < size - given; ++k)
        ++parts[order[static_cast<std::size_t>(k)]];
    if (whole < 0)
        for (std::int64_t &p : parts)
            p = -p;
    return parts;
}
