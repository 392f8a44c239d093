#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Minutes as people read them on a time sheet and an invoice.

// Hours and minutes: 435 → "7:15", 5 → "0:05", -5 → "-0:05".
std::string hoursMinutes(std::int64_t minutes);

// Decimal hours to two places with the German decimal comma, rounded half
// away from zero: 435 → "7,25", 65 → "1,08", 0 → "0,00".
std::string decimalHours(std::int64_t minutes);

// The hundredths of an hour of the parts of a whole (a project's days), each
// rounded down or up so that the parts add up to `total` hundredths, the
// whole as it is shown (its own rounding, or a hundredth off it where the
// whole is itself one part of a larger whole: a project's sum beside the
// others that add up to "Gesamt"); the parts with the largest remainders go
// up (largest remainder method on hundredths). 50, 0 and 140 minutes are
// 83.33, 0 and 233.33 hundredths, their 190 minutes 316.67 → 317; rounded
// each on its own they would show 83 + 0 + 233 = 316. One hundredth is
// missing and the remainders tie (a third each), so the larger part takes
// it: 83, 0 and 234. Every part stays within a hundredth of its exact value.
std::vector<std::int64_t> hundredthsOfParts(const std::vector<std::int64_t> &minutes,
                                            std::int64_t total);

// Minutes in hundredths of an hour, rounded half away from zero (65 → 108).
std::int64_t roundedHundredths(std::int64_t minutes);
// 317 → "3,17", -8 → "-0,08".
std::string hundredthsText(std::int64_t hundredths);

// A whole split in proportion to weights, in whole numbers that add up to it
// exactly (largest remainder; a tie goes to the later part). 135 booked
// minutes over days of 60 and 61 worked minutes: 67 and 68. Weights all 0:
// the whole to the last part. Signs: by the magnitudes, the whole's sign
// given to every part, so a "Storno" splits as the negative of its run.
std::vector<std::int64_t> spreadInProportion(std::int64_t whole,
                                             const std::vector<std::int64_t> &weights);
