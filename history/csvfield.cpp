#include "csvfield.h"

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

bool splitCsvRecord(std::string_view record, std::vector<std::string_view> &fields,
                    std::string &unquoted)
{
    fields.clear();
    unquoted.clear();
    // Never more than the record: the views into it stay where they are.
    unquoted.reserve(record.size());
    std::size_t pos = 0;
    for (;;) {
        if (pos < record.size() && record[pos] == '"') {
            ++pos;
            const std::size_t from = unquoted.size();
            for (;;) {
                const std::size_t quote = record.find('"', pos);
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
            fields.push_back(std::string_view(unquoted).substr(from));
        } else {
            // A byte at a time: fields are short, a call per field costs more.
            const std::size_t from = pos;
            while (pos < record.size() && record[pos] != ';') {
                if (record[pos] == '"')
                    return false;
                ++pos;
            }
            fields.push_back(record.substr(from, pos - from));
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
