// The text-to-integer conversion on arbitrary text, checked against a plain
// reading of the same rules and against the integer-to-text conversion.
#include "numbertext.h"
#include "taktomaterror.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{

// The rules read the slow way: blanks, sign, then decimal digits or hex
// digits after a hex prefix, and nothing else.
std::optional<std::int64_t> reference(const std::string &s)
{
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    int base = 10;
    if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        i += 1;
    }
    const std::string digits = s.substr(i);
    if (digits.empty())
        return std::nullopt;
    const char *allowed = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.find_first_not_of(allowed) != std::string::npos)
        return std::nullopt;
    const std::size_t significant = digits.find_first_not_of('0');
    if (significant == std::string::npos)
        return 0;
    if (digits.size() - significant > (base == 16 ? 8u : 10u))
        return std::nullopt;
    const std::int64_t magnitude = std::strtoll(digits.c_str() + significant, nullptr, base);
    if (base == 16) {
        const auto bits = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const auto value = tryStrToInt(text);
    const auto expected = reference(text);
    if (value.has_value() != expected.has_value() || (value && *value != *expected))
        std::abort();

    try {
        const std::int32_t converted = strToInt(text);
        if (!value || converted != *value)
            std::abort();
    } catch (const TaktomatError &e) {
        // The message is a C string (what()), so it ends at a zero byte of
        // the text, as the error box would show it anyway.
        const std::string full = "'" + text + "' is not a valid integer value";
        if (value || e.message() != full.substr(0, full.find('\0')))
            std::abort();
    }

    // Every integer's text reads back as that integer.
    if (size >= 4) {
        std::int32_t n;
        std::memcpy(&n, data, sizeof n);
        if (tryStrToInt(intToStr(n)) != n)
            std::abort();
    }
    return 0;
}
