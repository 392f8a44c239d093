#include "textcodec.h"

#include <cstdint>

namespace
{

// Unicode of the bytes 80 to 9F; the rest of Windows-1252 is Latin-1.
const char32_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (high[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Reads one UTF-8 character at `pos`; false on a malformed sequence.
bool nextChar(std::string_view text, std::size_t &pos, char32_t &c)
{
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        c = b0;
        ++pos;
        return true;
    }
    int extra;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        c = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        c = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    if (text.size() - pos <= static_cast<std::size_t>(extra))
        return false;
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    pos += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

void appendCp1252AsUtf8(std::string &out, std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        // A run of ASCII, the same in both, in one piece.
        std::size_t ascii = pos;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
            ++ascii;
        out.append(bytes.data() + pos, ascii - pos);
        if (ascii == bytes.size())
            break;
        const auto b = static_cast<unsigned char>(bytes[ascii]);
        appendUtf8(out, b < 0xA0 ? high[b - 0x80] : b);
        pos = ascii + 1;
    }
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    appendCp1252AsUtf8(out, bytes);
    return out;
}

bool utf8ToCp1252(std::string_view text, std::string &out)
{
    // Most names are ASCII, the same in both: taken whole.
    std::size_t pos = 0;
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80)
        ++pos;
    // (clear() and append() keep the room the string has, and cost less than
    // assign().)
    out.clear();
    out.append(text.data(), pos);
    if (pos == text.size())
        return true;
    // A character takes one byte in Windows-1252 and at least one in UTF-8:
    // room for all of them at once, written in place and cut to the length.
    out.resize(text.size());
    char *to = out.data() + pos;
    while (pos < text.size()) {
        const char b = text[pos];
        if (static_cast<unsigned char>(b) < 0x80) {
            *to++ = b; // ASCII, the same in both
            ++pos;
            continue;
        }
        char32_t c;
        if (!nextChar(text, pos, c))
            return false;
        *to++ = toByte(c);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        if (!nextChar(text, pos, c))
            return false;
    }
    return true;
}
