#include "timesheetnames.h"

#include <cstdint>

namespace
{

// The base letters of Windows-1252's bytes 80 to FF, lower case; "" where a
// byte is no letter. Two letters for Æ, Œ, ß and Þ.
// clang-format off
const char *const letterOf[128] = {
    // 80: € ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ  Ž
    "",  "",  "",  "f", "",  "",  "",  "",  "",  "",  "s", "",  "oe", "",  "z", "",
    // 90:  ‘ ’ “ ” • – — ˜ ™ š › œ  ž Ÿ
    "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "s", "",  "oe", "",  "z", "y",
    // A0: no letters but ª
    "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "a", "",  "",   "",  "",  "",
    // B0: no letters but º
    "",  "",  "",  "",  "",  "",  "",  "",  "",  "",  "o", "",  "",   "",  "",  "",
    // C0: À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // D0: Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    // E0: à á â ã ä å æ ç è é ê ë ì í î ï
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // F0: ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y",
};
// clang-format on

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// Where a folded byte sorts among the kinds: punctuation, digits, letters.
int kindOf(char c)
{
    return isLetter(c) ? 2 : isDigit(c) ? 1 : 0;
}

// Compares the runs of digits at a[i] and b[j] by value and moves past them:
// "007" equals "7", "10" is more than "9". Any length, no overflow.
int compareNumbers(std::string_view a, std::size_t &i, std::string_view b, std::size_t &j)
{
    const auto run = [](std::string_view s, std::size_t &pos) {
        while (pos < s.size() && s[pos] == '0' && pos + 1 < s.size() && isDigit(s[pos + 1]))
            ++pos;
        const std::size_t start = pos;
        while (pos < s.size() && isDigit(s[pos]))
            ++pos;
        return s.substr(start, pos - start);
    };
    const std::string_view x = run(a, i);
    const std::string_view y = run(b, j);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
}

// The folded names by the rules above: below 0, 0 or above 0.
int compareFolded(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int ka = kindOf(a[i]);
        const int kb = kindOf(b[j]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
        if (ka == 1) {
            if (const int c = compareNumbers(a, i, b, j))
                return c;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

} // namespace

std::string foldedName(std::string_view cp1252)
{
    std::string out;
    out.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z')
            out += static_cast<char>(byte - 'A' + 'a');
        else if (byte >= 0x80 && *letterOf[byte - 0x80])
            out += letterOf[byte - 0x80];
        else
            out += c;
    }
    return out;
}

bool germanNameLess(std::string_view a, std::string_view b)
{
    if (const int c = compareFolded(foldedName(a), foldedName(b)))
        return c < 0;
    return a < b;
}

std::string fileNamePart(std::string_view cp1252)
{
    std::string out;
    bool gap = false;
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        std::string letters;
        switch (byte) {
        case 0xC4:
            letters = "Ae";
            break;
        case 0xD6:
            letters = "Oe";
            break;
        case 0xDC:
            letters = "Ue";
            break;
        case 0xE4:
            letters = "ae";
            break;
        case 0xF6:
            letters = "oe";
            break;
        case 0xFC:
            letters = "ue";
            break;
        default:
            if (isDigit(c) || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
                letters = c;
            else if (byte >= 0x80)
                letters = letterOf[byte - 0x80];
            // Capitals stay capitals: "É" → "E", "Œ" → "Oe".
            if (!letters.empty() && ((byte >= 0xC0 && byte <= 0xDE) || byte == 0x8A ||
                                     byte == 0x8C || byte == 0x8E || byte == 0x9F))
                letters[0] = static_cast<char>(letters[0] - 'a' + 'A');
        }
        if (letters.empty()) {
            gap = !out.empty();
            continue;
        }
        if (gap)
            out += '-';
        gap = false;
        out += letters;
    }
    if (out.size() > 60) {
        out.resize(60);
        while (!out.empty() && out.back() == '-')
            out.pop_back();
    }
    return out.empty() ? "projekt" : out;
}
