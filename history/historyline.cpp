#include "historyline.h"

#include "csvfield.h"
#include "textcodec.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace
{

struct KindName {
    HistoryKind kind;
    const char *word;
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
            return k.word;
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

void appendNumber(std::string &out, std::int32_t value)
{
    char text[12];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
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
    out += ';';
    appendNumber(out, line.row);
    out += ';';
    appendCsvField(out, cp1252ToUtf8(line.name));
    for (const std::int32_t n :
         {line.counted, line.before, line.after, line.taktRund, line.sumRund}) {
        out += ';';
        appendNumber(out, n);
    }
    // No note, no eleventh field: such a line stays byte for byte what it
    // was before notes came, and an empty last field marks a cut-off line.
    if (!line.note.empty()) {
        out += ';';
        appendCsvField(out, line.note);
    }
    out += "\r\n";
}

std::string encodeHistoryLine(const HistoryLine &line)
{
    std::string out;
    appendHistoryLine(out, line);
    return out;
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

namespace
{

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// An optional "-" and 1 to 10 decimal digits, no leading zero, within 32
// bits, from `p` on; moves `p` past them. What follows is the caller's to
// look at.
bool readDecimal32(const char *&p, const char *end, std::int32_t &value)
{
    const bool negative = p < end && *p == '-';
    const char *const digits = p + negative;
    const char *const limit = digits + std::min<std::ptrdiff_t>(end - digits, 11);
    const char *q = digits;
    std::int64_t v = 0;
    while (q < limit && isDigit(*q))
        v = v * 10 + (*q++ - '0');
    const std::ptrdiff_t count = q - digits;
    if (count == 0 || count > 10 || (count > 1 && *digits == '0'))
        return false;
    if (negative)
        v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    p = q;
    return true;
}

} // namespace

bool parseInt32(std::string_view text, std::int32_t &value)
{
    if (text.empty())
        return false;
    const char *p = text.data();
    const char *const end = p + text.size();
    std::int32_t v;
    if (!readDecimal32(p, end, v) || p != end)
        return false;
    value = v;
    return true;
}

bool decodeHistoryFields(const std::vector<std::string_view> &fields, HistoryLine &line,
                         LineDamage &damage)
{
    // An empty note field is a cut-off line closed by the next append.
    const bool withNote = fields.size() == historyColumnCount;
    if ((!withNote && fields.size() != historyColumnCountWithoutNote) ||
        (withNote && fields[10].empty())) {
        damage = LineDamage::FieldCount;
        return false;
    }
    if (!parseIsoDateTime(fields[0], line.begin) || !parseIsoDateTime(fields[1], line.end) ||
        line.end < line.begin) {
        damage = LineDamage::Date;
        return false;
    }
    if (!kindFromWord(fields[2], line.kind)) {
        damage = isValidUtf8(fields[2]) ? LineDamage::Kind : LineDamage::Encoding;
        return false;
    }
    if (!utf8ToCp1252(fields[4], line.name)) {
        damage = LineDamage::Encoding;
        return false;
    }
    std::int32_t *const numbers[] = {&line.row,   &line.counted,  &line.before,
                                     &line.after, &line.taktRund, &line.sumRund};
    const std::size_t columns[] = {3, 5, 6, 7, 8, 9};
    for (std::size_t i = 0; i < 6; ++i)
        if (!parseInt32(fields[columns[i]], *numbers[i])) {
            damage = LineDamage::Number;
            return false;
        }
    line.note.clear();
    if (withNote) {
        if (!isValidUtf8(fields[10])) {
            damage = LineDamage::Encoding;
            return false;
        }
        if (!isValidNote(fields[10])) {
            damage = LineDamage::NoteTooLong;
            return false;
        }
        line.note.assign(fields[10]);
    }
    return true;
}

namespace
{

int twoDigits(const char *p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// "JJJJ-MM-TT hh:mm" at `p`, read as parseIsoDateTime reads it: digits where
// the form has them, a real calendar day, a year from 1 to 9999.
bool writtenDateTime(const char *p, LocalDateTime &out)
{
    static const char form[] = "0000-00-00 00:00";
    unsigned off = 0; // no branch for each byte
    for (std::size_t i = 0; i < sizeof form - 1; ++i)
        off |= form[i] == '0' ? unsigned(!isDigit(p[i])) : unsigned(p[i] != form[i]);
    if (off != 0)
        return false;
    const int year = twoDigits(p) * 100 + twoDigits(p + 2);
    const int month = twoDigits(p + 5);
    const int day = twoDigits(p + 8);
    const int hour = twoDigits(p + 11);
    const int minute = twoDigits(p + 14);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59)
        return false;
    out.date = CivilDate{year, month, day};
    out.hour = hour;
    out.minute = minute;
    return true;
}

// The field from `p` to the next ";", moving `p` past that; false when
// there is none.
bool nextField(const char *&p, const char *end, std::string_view &field)
{
    const auto *stop = static_cast<const char *>(std::memchr(p, ';', end - p));
    if (!stop)
        return false;
    field = std::string_view(p, static_cast<std::size_t>(stop - p));
    p = stop + 1;
    return true;
}

// A number field from `p`, read as parseInt32 reads it, ending in ";" (or
// at `end`, for the last); moves `p` past it.
bool nextNumber(const char *&p, const char *end, bool last, std::int32_t &value)
{
    const char *q = p;
    if (!readDecimal32(q, end, value) || (last ? q != end : q == end || *q != ';'))
        return false;
    p = last ? end : q + 1;
    return true;
}

} // namespace

bool decodeWrittenRecord(std::string_view record, HistoryLine &line, std::string &scratch)
{
    line.note.clear();
    // Two dates and their ";" come first, always of the same length.
    if (record.size() < 34 || record[16] != ';' || record[33] != ';' ||
        !writtenDateTime(record.data(), line.begin) ||
        !writtenDateTime(record.data() + 17, line.end) ||
        std::memcmp(record.data() + 17, record.data(), 16) < 0) // Ende before Beginn
        return false;
    const char *p = record.data() + 34;
    const char *const end = record.data() + record.size();
    std::string_view field;
    if (!nextField(p, end, field) || !kindFromWord(field, line.kind) ||
        !nextNumber(p, end, false, line.row))
        return false;

    // The name: as it stands, or in quotes with a quote in it doubled.
    if (p < end && *p == '"') {
        scratch.clear();
        for (++p;;) {
            const auto *quote = static_cast<const char *>(std::memchr(p, '"', end - p));
            if (!quote)
                return false;
            scratch.append(p, quote);
            p = quote + 1;
            if (p < end && *p == '"') {
                scratch += '"';
                ++p;
                continue;
            }
            break;
        }
        if (p == end || *p != ';')
            return false;
        ++p;
        if (!utf8ToCp1252(scratch, line.name))
            return false;
    } else {
        if (!nextField(p, end, field) || field.find('"') != std::string_view::npos ||
            !utf8ToCp1252(field, line.name))
            return false;
    }

    std::int32_t *const numbers[] = {&line.counted, &line.before, &line.after, &line.taktRund,
                                     &line.sumRund};
    for (std::size_t i = 0; i < 5; ++i)
        if (!nextNumber(p, end, i == 4, *numbers[i]))
            return false;
    return true;
}
