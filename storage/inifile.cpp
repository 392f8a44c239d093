/*
 * Splits INI text into lines, each kept with its own line end, and answers every lookup or edit by
 * scanning those lines again. The helpers in the unnamed namespace find byte ranges inside a
 * single line (the section name, the key, the value) without copying, and the class methods match
 * those ranges against the names asked for. findKey serves both value and setValue, so a read and
 * a write settle on the same first matching key. text() joins each line with its stored end, so
 * lines that were not edited come back byte for byte.
 */
#include "inifile.h"

namespace
{

bool isBlank(char c)
{
    // Only space and tab count: a CR in front of a newline has already gone into the line's end in
    // the constructor.
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(const std::string &s, std::size_t from, std::size_t to)
{
    while (from < to && isBlank(s[from]))
        ++from;
    return from;
}

std::size_t trimBlanksBack(const std::string &s, std::size_t from, std::size_t to)
{
    while (to > from && isBlank(s[to - 1]))
        --to;
    return to;
}

char lower(char c)
{
    // ASCII letters only: the bytes of a UTF-8 letter such as "Ö" stay as they are, so "[Ölwerk]"
    // and "[ölwerk]" differ even when case is ignored.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(const std::string &s, std::size_t begin, std::size_t end, const std::string &name,
              bool exact = false)
{
    // The lengths are compared first, so the loop below never reads past either range; lengths are
    // in bytes, so a UTF-8 name counts its encoded bytes.
    if (end - begin != name.size())
        return false;
    if (exact)
        return s.compare(begin, end - begin, name) == 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (lower(s[begin + i]) != lower(name[i]))
            return false;
    }
    return true;
}

// Where a line's content starts: after leading blanks, and in the first line
// after the byte order mark an editor may have put there.
std::size_t contentStart(const std::string &line, bool firstLine)
{
    std::size_t start = 0;
    // The mark is skipped in the first line only; anywhere else these bytes are content.
    if (firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    return skipBlanks(line, start, line.size());
}

// A section line "[name]": the name's bytes, blanks trimmed. The name ends at
// the line's last "]", so "[projekt Büro [alt]]" names "projekt Büro [alt]".
bool sectionName(const std::string &line, bool firstLine, std::size_t &begin, std::size_t &end)
{
    const std::size_t open = contentStart(line, firstLine);
    if (open >= line.size() || line[open] != '[')
        return false;
    const std::size_t close = line.rfind(']');
    // A "]" standing before the "[" is not a closing one: in "] [" rfind finds position 0 and the
    // open bracket is at 2, so the line is not a section.
    if (close == std::string::npos || close <= open)
        return false;
    // "[ Büro ]" gives the range of "Büro"; "[]" gives an empty range and still counts as a
    // section line.
    begin = skipBlanks(line, open + 1, close);
    end = trimBlanksBack(line, begin, close);
    return true;
}

// A key line "key=value": the key's and the value's bytes, blanks trimmed.
bool keyValue(const std::string &line, bool firstLine, std::size_t &keyBegin, std::size_t &keyEnd,
              std::size_t &valueBegin, std::size_t &valueEnd)
{
    const std::size_t start = contentStart(line, firstLine);
    // A line that starts with "[" but has no valid "]" is neither a section nor a key, and every
    // lookup passes over it.
    if (start >= line.size() || line[start] == ';' || line[start] == '#' || line[start] == '[')
        return false;
    // The first "=" splits the line, so "a=b=c" has the key "a" and the value "b=c".
    const std::size_t equals = line.find('=', start);
    if (equals == std::string::npos)
        return false;
    keyBegin = start;
    keyEnd = trimBlanksBack(line, start, equals);
    // "=x" has no key and is skipped.
    if (keyEnd == keyBegin)
        return false;
    valueBegin = skipBlanks(line, equals + 1, line.size());
    valueEnd = trimBlanksBack(line, valueBegin, line.size());
    return true;
}

} // namespace

IniFile::IniFile(const std::string &text, SectionNames names) : m_sectionNames(names)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        // The last piece, with no newline after it, is stored with an empty end. Text that ends in
        // "\n" adds no empty line after it, because the loop stops once pos reaches the size.
        // Empty text gives no lines at all.
        if (newline == std::string::npos) {
            m_lines.push_back({text.substr(pos), std::string()});
            break;
        }
        // "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}; the CR is tested only right before a
        // newline.
        const bool crlf = newline > pos && text[newline - 1] == '\r';
        const std::size_t lineEnd = crlf ? newline - 1 : newline;
        m_lines.push_back({text.substr(pos, lineEnd - pos), crlf ? "\r\n" : "\n"});
        pos = newline + 1;
    }
    // The first stored end decides the style of new lines. A file with a single line and no
    // newline keeps the default CR LF.
    for (const auto &line : m_lines) {
        if (!line.end.empty()) {
            m_lineEnd = line.end;
            break;
        }
    }
}

bool IniFile::isSection(std::size_t i, const std::string &section) const
{
    std::size_t b = 0, e = 0;
    // Passing i == 0 makes only the first line skip a byte order mark.
    return sectionName(m_lines[i].text, i == 0, b, e) &&
           sameName(m_lines[i].text, b, e, section, m_sectionNames == SectionNames::Exact);
}

std::vector<std::string> IniFile::sections() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::size_t b = 0, e = 0;
        if (!sectionName(m_lines[i].text, i == 0, b, e))
            continue;
        std::string name = m_lines[i].text.substr(b, e - b);
        bool known = false;
        // Duplicates are found with the same rule used for matching, so with IgnoreCase "[Pos]"
        // and later "[pos]" give one entry, spelled as it first appears.
        for (const std::string &n : names)
            known = known || sameName(n, 0, n.size(), name, m_sectionNames == SectionNames::Exact);
        if (!known)
            names.push_back(std::move(name));
    }
    return names;
}

bool IniFile::renameSection(const std::string &from, const std::string &to)
{
    bool found = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::size_t b = 0, e = 0;
        // sectionName is called again to get the range to replace, so only the name's bytes
        // change: "[ pos ]" renamed to "lage" becomes "[ lage ]". Every matching line is renamed,
        // duplicates included.
        if (isSection(i, from) && sectionName(m_lines[i].text, i == 0, b, e)) {
            m_lines[i].text.replace(b, e - b, to);
            found = true;
        }
    }
    return found;
}

std::optional<IniFile::KeyLine> IniFile::findKey(const std::string &section,
                                                 const std::string &key) const
{
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i].text;
        std::size_t b = 0, e = 0, vb = 0, ve = 0;
        if (sectionName(line, i == 0, b, e)) {
            // Each section line sets inSection afresh, so a second "[pos]" further down is
            // searched as well. Key names are always compared without regard to case.
            inSection = isSection(i, section);
        } else if (inSection && keyValue(line, i == 0, b, e, vb, ve) && sameName(line, b, e, key)) {
            return KeyLine{i, vb, ve};
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(const std::string &section, const std::string &key) const
{
    const auto found = findKey(section, key);
    if (!found)
        return std::nullopt;
    const std::string &line = m_lines[found->line].text;
    std::size_t begin = found->valueBegin;
    std::size_t end = found->valueEnd;
    // Quotes come off only when the same quote character opens and closes a value of at least two
    // bytes: "x y" in double quotes gives x y, while "a' and a lone quote are kept as written.
    if (end - begin >= 2 && (line[begin] == '"' || line[begin] == '\'') &&
        line[end - 1] == line[begin]) {
        ++begin;
        --end;
    }
    return line.substr(begin, end - begin);
}

bool IniFile::hasSection(const std::string &section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (isSection(i, section))
            return true;
    }
    return false;
}

void IniFile::setValue(const std::string &section, const std::string &key, const std::string &value)
{
    if (const auto found = findKey(section, key)) {
        // The replaced range includes any quotes, so a quoted value is written back without them;
        // blanks around it stay.
        m_lines[found->line].text.replace(found->valueBegin, found->valueEnd - found->valueBegin,
                                          value);
        return;
    }

    // The key goes after the last key line of the first section of that
    // name (or right after its section line), so a comment that introduces
    // the next section stays with it.
    std::size_t insertAt = m_lines.size();
    bool inSection = false;
    bool sectionFound = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string &line = m_lines[i].text;
        std::size_t b = 0, e = 0, vb = 0, ve = 0;
        if (sectionName(line, i == 0, b, e)) {
            // The scan stops at the first section line after the matching section, so a missing
            // key is always added to the first section of that name.
            if (inSection)
                break;
            inSection = isSection(i, section);
            if (inSection) {
                sectionFound = true;
                insertAt = i + 1;
            }
        } else if (inSection && keyValue(line, i == 0, b, e, vb, ve)) {
            // insertAt moves past key lines only, so blank and comment lines after the last key
            // stay in front of the key that is added.
            insertAt = i + 1;
        }
    }
    if (!sectionFound) {
        insertAt = m_lines.size();
        // A new section goes at the very end, and its key goes directly below it because insertAt
        // is incremented.
        insertLine(insertAt++, "[" + section + "]");
    }
    insertLine(insertAt, key + "=" + value);
}

void IniFile::insertLine(std::size_t at, std::string text)
{
    // A last line without a line end gets one before a line follows it.
    if (at > 0 && m_lines[at - 1].end.empty())
        m_lines[at - 1].end = m_lineEnd;
    // Every inserted line gets m_lineEnd, so a file edited at its end finishes with a line end
    // even if it had none before.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Line{std::move(text), m_lineEnd});
}

std::string IniFile::text() const
{
    // Each line's text is followed by its own end, so mixed CR LF and LF endings come back
    // unchanged.
    std::string out;
    for (const auto &line : m_lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}
