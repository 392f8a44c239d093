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

CsvCursor::CsvCursor(std::string_view record, std::string &unquoted, char separator)
    : p_(record.data()), end_(record.data() + record.size()), size_(record.size()),
      unquoted_(unquoted), separator_(separator)
{
    unquoted_.clear();
    // A field without a quote ends at the next separator, found in one
    // search, and holds a quote only when this one lies before that
    // separator. Most records hold no quote at all.
    nextQuote_ = findIn(p_, end_, '"');
}

bool CsvCursor::nextQuoted(std::string_view &field)
{
    if (!more_)
        return false;
    // Never more than the record: the views into it stay where they are.
    // Reserved before the first quoted field adds anything.
    if (!reserved_) {
        unquoted_.reserve(size_);
        reserved_ = true;
    }
    ++p_;
    const std::size_t from = unquoted_.size();
    for (;;) {
        const char *const quote = findIn(p_, end_, '"');
        if (quote == end_)
            return breaks();
        unquoted_.append(p_, quote);
        p_ = quote + 1;
        if (p_ < end_ && *p_ == '"') {
            unquoted_ += '"';
            ++p_;
            continue;
        }
        break;
    }
    if (p_ < end_ && *p_ != separator_)
        return breaks();
    nextQuote_ = findIn(p_, end_, '"');
    field = std::string_view(unquoted_).substr(from);
    afterField();
    return true;
}

bool splitCsvRecord(std::string_view record, std::vector<std::string_view> &fields,
                    std::string &unquoted, char separator)
{
    fields.clear();
    CsvCursor cursor(record, unquoted, separator);
    std::string_view field;
    while (cursor.next(field))
        fields.push_back(field);
    return !cursor.broken();
}
