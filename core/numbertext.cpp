/*
 * Converts 32-bit integers to and from text and formats signed hundredths with a comma.
 * tryStrToInt does all the parsing and returns nothing on rejection; strToInt turns that into a
 * TaktomatError. magnitudeOf and twoDigits are the parts the comma formats, including money's,
 * share.
 */
#include "numbertext.h"

#include "taktomaterror.h"

std::string intToStr(std::int32_t value)
{
    return std::to_string(value);
}

namespace
{

// -1 marks a character that is no hexadecimal digit, which ends the parse with nothing.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Only spaces are skipped, not tabs; a trailing blank fails because nothing may follow the
    // digits.
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    // The prefix comes after the sign, so "-$1" and "-0x1" both parse.
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A lone "-", "$" or "0x" leaves no digits and gives nothing.
    if (i == n)
        return std::nullopt; // no digits at all

    // Accumulated in 64 bits and checked digit by digit, so no input overflows.
    std::uint64_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
            // Up to 32 bits are taken as bits: "$80000000" gives INT32_MIN, "$100000000" gives
            // nothing.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        // -$1 is -1; the negation of INT32_MIN wraps to itself.
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
    }

    // The magnitude may reach 2147483648 only when negative: "-2147483648" parses, "2147483648"
    // does not.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    // Negated in unsigned 32 bits: 2147483648 becomes 0x80000000, which converts to INT32_MIN.
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value))
                    : static_cast<std::int32_t>(value);
}

std::int32_t strToInt(const std::string &text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw TaktomatError("'" + text + "' is not a valid integer value");
}

std::uint64_t magnitudeOf(std::int64_t value)
{
    // 0 - v in unsigned arithmetic yields the magnitude even of INT64_MIN, whose signed negation
    // does not fit.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::string twoDigits(std::int64_t n)
{
    // Only values below 10 get the leading zero: 5 gives "05", 123 stays "123".
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

std::string hundredthsWithComma(std::int64_t hundredths)
{
    const std::uint64_t h = magnitudeOf(hundredths);
    // -5 gives "-" + "0" + "," + "05".
    return (hundredths < 0 ? "-" : "") + std::to_string(h / 100) + "," +
           twoDigits(static_cast<std::int64_t>(h % 100));
}
