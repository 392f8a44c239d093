#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The CSV rules of the history and the time sheet: fields separated by ";",
// a record ended by CRLF, and a field in double quotes (each " doubled) when
// it holds ";", '"', CR or LF (RFC 4180 with the separator German
// spreadsheets expect).

void appendCsvField(std::string &line, std::string_view field);

// Whether appendCsvField puts `field` in quotes: it holds ";", '"', CR or LF.
bool csvFieldNeedsQuotes(std::string_view field);

// One record from its fields, CRLF included.
std::string csvRecord(const std::vector<std::string> &fields);

// The fields of one record (its CRLF already taken off), found one after the
// other as they are read: views into the record, or for a quoted field into
// `unquoted`, which holds it without its quotes and with each "" made one
// (the views stay valid until `unquoted` changes). A record breaks the
// quoting rules with a quote inside an unquoted field, text after a closing
// quote, or a quote left open. A file saved by a spreadsheet may separate its
// fields by `separator` "," or a tab instead; the quoting rules stay the same.
//
// A record has at least one field: "" is one empty field, "a;" two.
class CsvCursor
{
public:
    CsvCursor(std::string_view record, std::string &unquoted, char separator = ';');

    // Whether a field is left to read.
    bool more() const { return more_; }
    // The next field; false when none is left, or when it breaks the quoting
    // rules (then broken(), and no field is left).
    bool next(std::string_view &field)
    {
        if (!more_ || (p_ < end_ && *p_ == '"'))
            return nextQuoted(field);
        // A field without a quote ends at the next separator.
        const void *stop =
            p_ == end_ ? nullptr : std::memchr(p_, separator_, static_cast<std::size_t>(end_ - p_));
        const char *const fieldEnd = stop ? static_cast<const char *>(stop) : end_;
        if (nextQuote_ < fieldEnd)
            return breaks();
        field = std::string_view(p_, static_cast<std::size_t>(fieldEnd - p_));
        p_ = fieldEnd;
        afterField();
        return true;
    }
    bool broken() const { return broken_; }

    // For a caller that reads a field of a form it knows in place (a number's
    // digits, a date), without a search for its end: the bytes from the next
    // field on, and the separator that ends a field. Once the caller has
    // found the field to be its first `length` bytes, followed by the
    // separator or the end, and holding neither a separator nor a quote,
    // skip() goes past it.
    std::string_view rest() const
    {
        return more_ ? std::string_view(p_, static_cast<std::size_t>(end_ - p_))
                     : std::string_view();
    }
    char separator() const { return separator_; }
    void skip(std::size_t length)
    {
        p_ += length;
        afterField();
    }

private:
    // A quoted field, or none left.
    bool nextQuoted(std::string_view &field);
    bool breaks()
    {
        more_ = false;
        broken_ = true;
        return false;
    }
    // Past the separator after a field, or no field left at the end.
    void afterField()
    {
        if (p_ == end_)
            more_ = false;
        else
            ++p_;
    }

    const char *p_;
    const char *end_;
    const char *nextQuote_; // the first quote from p_ on, or end_
    std::size_t size_;
    std::string &unquoted_;
    char separator_;
    bool more_ = true;
    bool broken_ = false;
    bool reserved_ = false;
};

// Splits one record into all its fields, as CsvCursor reads them; false for a
// record that breaks the quoting rules.
bool splitCsvRecord(std::string_view record, std::vector<std::string_view> &fields,
                    std::string &unquoted, char separator = ';');

// "\xEF\xBB\xBF": the byte-order mark that tells a spreadsheet the file is UTF-8.
extern const char utf8Bom[4];
