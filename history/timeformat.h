#pragma once

#include <cstdint>
#include <string>

// Minutes as people read them on a time sheet and an invoice.

// Hours and minutes: 435 → "7:15", 5 → "0:05", -5 → "-0:05".
std::string hoursMinutes(std::int64_t minutes);

// Decimal hours to two places with the German decimal comma, rounded half
// away from zero: 435 → "7,25", 65 → "1,08", 0 → "0,00".
std::string decimalHours(std::int64_t minutes);
