#pragma once

#include <optional>
#include <string>
#include <vector>

// The text of an INI file ("[section]" lines, each followed by "key=value"
// lines), read and edited line by line so that a hand-edited file keeps its
// shape. Setting a value changes only that value's bytes where it stands; a
// missing key is added after the last key of its section, a missing section
// at the end of the file. Every other byte - other sections and keys,
// comments, blank lines, line ends - stays as it was. New lines take the line
// end the file uses (its first one), or CR LF in a file that has none.
//
// Reading rules for hand-edited files: section and key names match without
// regard to case (A-Z only), or section names byte for byte where the file's
// sections are names of the user's (SectionNames::Exact: "[projekt Ölwerk]"
// and "[projekt ölwerk]" are two projects); blanks and tabs around section names, keys and
// values are ignored; one pair of matching quotes ("..." or '...') around a
// value is taken off; a section name ends at the last "]" of its line, so a
// name that holds "]" reads back as written; lines starting with ";" or "#" are comments; the first
// of several equal keys counts, and it is also the one that a write replaces.
//
// It neither reads nor writes files, and it does not interpret values.
class IniFile
{
public:
    enum class SectionNames { IgnoreCase, Exact };

    IniFile() = default;
    explicit IniFile(const std::string &text, SectionNames names = SectionNames::IgnoreCase);

    // The names of the "[section]" lines, in the file's order, each once.
    std::vector<std::string> sections() const;

    // Gives every "[from]" line the name `to` (keeping its keys, and every
    // other byte of the line); false where there is none.
    bool renameSection(const std::string &from, const std::string &to);

    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> value(const std::string &section, const std::string &key) const;

    // Whether a "[section]" line of that name is there, with keys or without.
    bool hasSection(const std::string &section) const;

    // The value must not hold a line end.
    void setValue(const std::string &section, const std::string &key, const std::string &value);

    // The whole file: the text given, with the changes of setValue.
    std::string text() const;

private:
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n", or "" for a last line without one
    };
    struct KeyLine {
        std::size_t line;
        std::size_t valueBegin; // the value's bytes in the line, quotes included
        std::size_t valueEnd;
    };

    std::optional<KeyLine> findKey(const std::string &section, const std::string &key) const;
    bool isSection(std::size_t line, const std::string &section) const;
    void insertLine(std::size_t at, std::string text);

    std::vector<Line> m_lines;
    std::string m_lineEnd = "\r\n";
    SectionNames m_sectionNames = SectionNames::IgnoreCase;
};
