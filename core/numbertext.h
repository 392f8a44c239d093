#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between minutes and their text, used by every reader and writer
// of numbers (table cells, edit fields, the settings file).

// Plain decimal text: "-12", "0", "1000"; no blanks, no grouping.
std::string intToStr(std::int32_t value);

// Leading blanks, an optional sign, then decimal digits or hexadecimal digits
// after "$", "x", "X", "0x" or "0X"; nothing may follow. A hexadecimal value of
// up to 32 bits gives the integer with those bits ("$FFFFFFFF" is -1).
// Returns nothing for any other text.
std::optional<std::int32_t> tryStrToInt(std::string_view text);

// The size of a value without its sign, for any value (INT64_MIN too).
std::uint64_t magnitudeOf(std::int64_t value);

// 0 to 99 with two digits: "07", "42".
std::string twoDigits(std::int64_t n);

// Hundredths with a decimal comma, no grouping: "-12,34", "0,05", "1234,50";
// the hours of the time sheet and the euros of the CSV alike.
std::string hundredthsWithComma(std::int64_t hundredths);

// As tryStrToInt, but a rejected text raises
// "'<text>' is not a valid integer value".
std::int32_t strToInt(const std::string &text);
