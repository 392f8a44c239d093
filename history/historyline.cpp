#include "historyline.h"

#include "csvfield.h"
#include "textcodec.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>

namespace
{

struct KindName {
    HistoryKind kind;
    std::string_view word; // a literal: data() ends in a zero byte
};

const KindName kindNames[] = {
    {HistoryKind::Opening, "Er\xC3\xB6"
                           "ffnung"},
    {HistoryKind::Run, "Zeitnahme"},
    {HistoryKind::Recovery, "Nachbuchung"},
    {HistoryKind::New, "Neu"},
    {HistoryKind::Change, "\xC3\x84nderung"},
    {HistoryKind::Deletion, "L\xC3\xB6schung"},
    {HistoryKind::Reconciliation, "Abgleich"},
    {HistoryKind::Cancellation, "Storno"},
    {HistoryKind::Correction, "Korrektur"},
    {HistoryKind::LateEntry, "Nachtrag"},
};

} // namespace

const char *kindWord(HistoryKind kind)
{
    for (const KindName &k : kindNames)
        if (k.kind == kind)
            return k.word.data();
    return "";
}

bool kindFromWord(std::string_view word, HistoryKind &kind)
{
    for (const KindName &k : kindNames)
        if (word == k.word) {
            kind = k.kind;
            return true;
        }
    return false;
}

bool HistoryLine::operator==(const HistoryLine &o) const
{
    return begin == o.begin && end == o.end && kind == o.kind && row == o.row && name == o.name &&
           counted == o.counted && before == o.before && after == o.after &&
           taktRund == o.taktRund && sumRund == o.sumRund && note == o.note;
}

const std::string &historyHeader()
{
    static const std::string header =
        csvRecord({"Beginn", "Ende", "Art", "Zeile", "Projekt", "Minuten gez\xC3\xA4hlt", "vorher",
                   "nachher", "Arbeitseinheit", "Summenrundung", "Notiz"});
    return header;
}

bool isHistoryHeader(std::string_view record)
{
    // Every line of the file meets this test: a line that does not begin as
    // the header does is none, without a look at the rest.
    if (record.empty() || record.front() != 'B')
        return false;
    // The header without its CRLF; the older one also without ";Notiz".
    const std::string_view header =
        std::string_view(historyHeader()).substr(0, historyHeader().size() - 2);
    const std::string_view note = ";Notiz";
    return record == header || record == header.substr(0, header.size() - note.size());
}

bool isValidNote(std::string_view note)
{
    if (!isValidUtf8(note))
        return false;
    // Every character has one byte that is not a continuation byte 10xxxxxx.
    const auto characters = std::count_if(note.begin(), note.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<std::size_t>(characters) <= maxNoteCharacters;
}

namespace
{

// ";" and each number, appended at once.
void appendNumbers(std::string &out, std::initializer_list<std::int32_t> values)
{
    char text[6 * 12];
    char *p = text;
    for (const std::int32_t value : values) {
        *p++ = ';';
        p = std::to_chars(p, text + sizeof text, value).ptr;
    }
    out.append(text, p);
}

} // namespace

void appendHistoryLine(std::string &out, const HistoryLine &line)
{
    // Only the name can hold ";", '"' or a line break: dates, kinds and
    // numbers never need quotes.
    line.begin.appendIso(out);
    out += ';';
    line.end.appendIso(out);
    out += ';';
    out += kindWord(line.kind);
    appendNumbers(out, {line.row});
    out += ';';
    // ";", '"', CR and LF are the same bytes in Windows-1252 and UTF-8: a
    // name without them goes straight in (most names; 100,000 of them make
    // the opening lines of a large table).
    if (csvFieldNeedsQuotes(line.name))
        appendCsvField(out, cp1252ToUtf8(line.name));
    else
        appendCp1252AsUtf8(out, line.name);
    appendNumbers(out, {line.counted, line.before, line.after, line.taktRund, line.sumRund});
    // No note, no eleventh field: such a line stays byte for byte what it
    // was before notes came, and an empty last field marks a cut-off line.
    if (!line.note.empty()) {
        out += ';';
        appendCsvField(out, line.note);
    }
    out += "\r\n";
}

const char *damageText(LineDamage damage)
{
    switch (damage) {
    case LineDamage::FieldCount:
        return "falsche Anzahl Felder";
    case LineDamage::Quoting:
        return "Anf\xC3\xBChrungszeichen falsch gesetzt";
    case LineDamage::Date:
        return "ung\xC3\xBCltige Zeitangabe";
    case LineDamage::Kind:
        return "unbekannte Art";
    case LineDamage::Number:
        return "ung\xC3\xBCltige Zahl";
    case LineDamage::Encoding:
        return "kein g\xC3\xBCltiges UTF-8";
    case LineDamage::TooLong:
        return "Zeile zu lang";
    case LineDamage::NoteTooLong:
        return "Notiz l\xC3\xA4nger als 500 Zeichen";
    }
    return "";
}

bool parseInt32(std::string_view text, std::int32_t &value)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    // 1 to 10 digits, and no leading zero: "0" is the one number that starts
    // with one.
    const std::ptrdiff_t count = end - p;
    if (count == 0 || count > 10 || (count > 1 && *p == '0'))
        return false;
    std::uint64_t v = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    // -2147483648 is one more than 2147483647.
    const std::uint64_t most = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + negative;
    if (v > most)
        return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v)
                                               : static_cast<std::int64_t>(v));
    return true;
}

bool decodeHistoryFields(const std::vector<std::string_view> &fields, HistoryLine &line,
                         LineDamage &damage, const HistoryForm &form)
{
    // In this program's form an empty note field is a cut-off line closed by
    // the next append; a spreadsheet pads every row with empty cells.
    std::size_t count = fields.size();
    if (form.spreadsheet)
        while (count > historyColumnCountWithoutNote && fields[count - 1].empty())
            --count;
    const bool withNote = count == historyColumnCount;
    if ((!withNote && count != historyColumnCountWithoutNote) ||
        (withNote && fields[HistoryColumn::Note].empty())) {
        damage = LineDamage::FieldCount;
        return false;
    }
    const std::string_view begin = fields[HistoryColumn::Begin];
    const std::string_view end = fields[HistoryColumn::End];
    const bool datesRead = form.spreadsheet ? parseSpreadsheetDateTime(begin, line.begin) &&
                                                  parseSpreadsheetDateTime(end, line.end)
                                            : parseIsoDateTime(begin, line.begin) &&
                                                  parseIsoDateTime(end, line.end);
    if (!datesRead || line.end < line.begin) {
        damage = LineDamage::Date;
        return false;
    }
    const std::string_view kind = fields[HistoryColumn::Kind];
    if (!kindFromWord(kind, line.kind)) {
        damage = isValidUtf8(kind) ? LineDamage::Kind : LineDamage::Encoding;
        return false;
    }
    if (!utf8ToCp1252(fields[HistoryColumn::Name], line.name)) {
        damage = LineDamage::Encoding;
        return false;
    }
    if (!parseInt32(fields[HistoryColumn::Row], line.row) ||
        !parseInt32(fields[HistoryColumn::Counted], line.counted) ||
        !parseInt32(fields[HistoryColumn::Before], line.before) ||
        !parseInt32(fields[HistoryColumn::After], line.after) ||
        !parseInt32(fields[HistoryColumn::TaktRund], line.taktRund) ||
        !parseInt32(fields[HistoryColumn::SumRund], line.sumRund)) {
        damage = LineDamage::Number;
        return false;
    }
    line.note.clear();
    if (withNote) {
        const std::string_view note = fields[HistoryColumn::Note];
        if (!isValidUtf8(note)) {
            damage = LineDamage::Encoding;
            return false;
        }
        if (!isValidNote(note)) {
            damage = LineDamage::NoteTooLong;
            return false;
        }
        line.note.assign(note);
    }
    return true;
}
