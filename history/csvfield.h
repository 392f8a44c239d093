#pragma once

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

// Splits one record (its CRLF already taken off) into fields: views into
// `record`, or for a quoted field into `unquoted`, which holds it without its
// quotes and with each "" made one (the views stay valid until `unquoted`
// changes). False for a record that breaks the quoting rules: a quote inside
// an unquoted field, text after a closing quote, a quote left open. A file
// saved by a spreadsheet may separate its fields by `separator` "," or a tab
// instead; the quoting rules stay the same.
bool splitCsvRecord(std::string_view record, std::vector<std::string_view> &fields,
                    std::string &unquoted, char separator = ';');

// "\xEF\xBB\xBF": the byte-order mark that tells a spreadsheet the file is UTF-8.
extern const char utf8Bom[4];
