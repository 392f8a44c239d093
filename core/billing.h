#pragma once

#include <cstdint>

// The two roundings of the time accounting. Every display, the booking and the
// tests go through these two functions.

// x rounded up to a multiple of d: ((x + d - 1) div d) * d.
// up(7, 5) = 10, up(10, 5) = 10, up(0, 5) = 0, up(-1, 5) = 0.
std::int32_t up(std::int32_t x, std::int32_t d);

// Billing time of m minutes: up to whole work units, then up to whole
// sum-rounding steps. m = 6, work unit 5, step 15: up(6, 5) = 10, up(10, 15) = 15.
std::int32_t billingTime(std::int32_t m, std::int32_t taktRund, std::int32_t sumRund);
