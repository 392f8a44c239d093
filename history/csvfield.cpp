#include "csvfield.h"

#include <cstring>

const char utf8Bom[4] = "\xEF\xBB\xBF";

bool csvFieldNeedsQuotes(std::string_view field)
{
    for (const char c : field) {
        if (c == ';' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void appendCsvField(std::string &line, std::string_view field)
{
    if (!csvFieldNeedsQuotes(field)) {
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

// The first `c` from `p` on, or `end` when there is none.
const char *findIn(const char *p, const char *end, char c)
{
    if (p == end)
        return end;
    const void *at = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return at ? static_cast<const char *>(at) : end;
}

} // namespace

bool splitCsvRecord(std::string_view record, std::vector<std::string_view> &fields,
                    std::string &unquoted, char separator)
{
    fields.clear();
    unquoted.clear();
    const char *p = record.data();
    const char *const end = p + record.size();
    bool reserved = false;
    // The first quote from `p` on: a field without one ends at the next
    // separator, found in one search, and holds a quote only when this
    // lies before that separator. Most records hold no quote at all.
    const char *nextQuote = findIn(p, end, '"');
    for (;;) {
        if (p < end && *p == '"') {
            // Never more than the record: the views into it stay where they
            // are. Reserved before the first quoted field adds anything.
            if (!reserved) {
                unquoted.reserve(record.size());
                reserved = true;
            }
            ++p;
            const std::size_t from = unquoted.size();
            for (;;) {
                const char *const quote = findIn(p, end, '"');
                if (quote == end)
                    return false;
                unquoted.append(p, quote);
                p = quote + 1;
                if (p < end && *p == '"') {
                    unquoted += '"';
                    ++p;
                    continue;
                }
                break;
            }
            if (p < end && *p != separator)
                return false;
            nextQuote = findIn(p, end, '"');
            fields.push_back(std::string_view(unquoted).substr(from));
        } else {
            const char *const stop = findIn(p, end, separator);
            if (nextQuote < stop)
                return false;
            fields.emplace_back(p, static_cast<std::size_t>(stop - p));
            p = stop;
        }
        if (p == end)
            return true;
        ++p; // the separator
        if (p == end) {
            fields.emplace_back();
            return true;
        }
    }
}
