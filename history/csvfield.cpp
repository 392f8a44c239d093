#include "csvfield.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const char utf8Bom[4] = "\xEF\xBB\xBF";

void appendCsvField(std::string &line, std::string_view field)
{
    if (field.find_first_of(";\"\r\n") == std::string_view::npos) {
        line.append(field);
        return;
    }
    line += '"';
    for (const char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string csvRecord(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ';';
        appendCsvField(line, fields[i]);
    }
    line += "\r\n";
    return line;
}

namespace
{

// Where ";" and '"' stand in a record of at most 128 bytes, one bit a byte,
// so that a field's end is found with a bit scan instead of a look at each
// of its bytes.
class Marks
{
public:
    static constexpr std::size_t maxBytes = 128;

    // For a record of 16 to maxBytes bytes, read in place: whole blocks of
    // 16 bytes, and the last bytes within the block that ends with the
    // record.
    explicit Marks(std::string_view record)
    {
        const std::size_t size = record.size();
        std::size_t at = 0;
        for (; at + 16 <= size; at += 16)
            add(block(record.data() + at), at);
        if (at < size) {
            const std::size_t overlap = at + 16 - size;
            add(block(record.data() + size - 16) >> overlap, at);
        }
    }

    // The first mark at or after `pos`, or maxBytes.
    std::size_t next(std::size_t pos) const
    {
        if (pos < 64) {
            const std::uint64_t low = m_bits[0] & (~std::uint64_t(0) << pos);
            if (low != 0)
                return static_cast<std::size_t>(__builtin_ctzll(low));
            pos = 64;
        }
        if (pos < maxBytes) {
            const std::uint64_t high = m_bits[1] & (~std::uint64_t(0) << (pos - 64));
            if (high != 0)
                return 64 + static_cast<std::size_t>(__builtin_ctzll(high));
        }
        return maxBytes;
    }

    // The first '"' at or after `pos`, or npos.
    std::size_t nextQuote(std::string_view record, std::size_t pos) const
    {
        for (pos = next(pos); pos < record.size(); pos = next(pos + 1))
            if (record[pos] == '"')
                return pos;
        return std::string_view::npos;
    }

private:
    // The marks of the 16 bytes at `p`, bit 0 for the first.
    static std::uint32_t block(const char *p)
    {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')))));
#else
        std::uint32_t bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= std::uint32_t(p[i] == ';' || p[i] == '"') << i;
        return bits;
#endif
    }

    void add(std::uint32_t bits, std::size_t at)
    {
        m_bits[at / 64] |= std::uint64_t(bits) << (at % 64);
    }

    std::uint64_t m_bits[2] = {0, 0};
};

} // namespace

bool splitCsvRecord(std::string_view record, std::vector<std::string_view> &fields,
                    std::string &unquoted)
{
    fields.clear();
    unquoted.clear();
    // Never more than the record: the views into it stay where they are.
    unquoted.reserve(record.size());
    std::optional<Marks> marks;
    if (record.size() >= 16 && record.size() <= Marks::maxBytes)
        marks.emplace(record);
    std::size_t pos = 0;
    for (;;) {
        if (pos < record.size() && record[pos] == '"') {
            ++pos;
            const std::size_t from = unquoted.size();
            for (;;) {
                const std::size_t quote =
                    marks ? marks->nextQuote(record, pos) : record.find('"', pos);
                if (quote == std::string_view::npos)
                    return false;
                unquoted.append(record.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < record.size() && record[pos] == '"') {
                    unquoted += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            if (pos < record.size() && record[pos] != ';')
                return false;
            fields.emplace_back(unquoted.data() + from, unquoted.size() - from);
        } else if (marks) {
            const std::size_t from = pos;
            pos = std::min(marks->next(pos), record.size());
            if (pos < record.size() && record[pos] == '"')
                return false;
            fields.emplace_back(record.data() + from, pos - from);
        } else {
            // A byte at a time: fields are short, a call per field costs more.
            const std::size_t from = pos;
            while (pos < record.size() && record[pos] != ';') {
                if (record[pos] == '"')
                    return false;
                ++pos;
            }
            fields.emplace_back(record.data() + from, pos - from);
        }
        if (pos >= record.size())
            return true;
        ++pos; // the ';'
        if (pos == record.size()) {
            fields.emplace_back();
            return true;
        }
    }
}
