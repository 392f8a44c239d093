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

// ";" and each number, written at `p`; returns the end.
char *putNumbers(char *p, char *end, std::initializer_list<std::int32_t> values)
{
    for (const std::int32_t value : values) {
        *p++ = ';';
        p = std::to_chars(p, end, value).ptr;
    }
    return p;
}

} // namespace

void appendHistoryLine(std::string &out, const HistoryLine &line)
{
    // A line is put together in three pieces: the dates, the kind and the
    // row; the name; the numbers. Only the name can hold ";", '"' or a line
    // break: dates, kinds and numbers never need quotes. A table's worth of
    // opening lines is written at a first start, so each append counts.
    char text[2 * LocalDateTime::isoRoom + 64];
    char *p = line.begin.putIso(text);
    *p++ = ';';
    p = line.end.putIso(p);
    *p++ = ';';
    const std::string_view kind = kindWord(line.kind);
    p = std::copy(kind.begin(), kind.end(), p);
    p = putNumbers(p, text + sizeof text, {line.row});
    *p++ = ';';
    out.append(text, p);
    // ";", '"', CR and LF are the same bytes in Windows-1252 and UTF-8: a
    // name without them goes straight in (most names; 100,000 of them make
    // the opening lines of a large table).
    if (csvFieldNeedsQuotes(line.name))
        appendCsvField(out, cp1252ToUtf8(line.name));
    else
        appendCp1252AsUtf8(out, line.name);
    p = putNumbers(text, text + sizeof text,
                   {line.counted, line.before, line.after, line.taktRund, line.sumRund});
    // No note, no eleventh field: such a line stays byte for byte what it
    // was before notes came, and an empty last field marks a cut-off line.
    if (!line.note.empty()) {
        *p++ = ';';
        out.append(text, p);
        appendCsvField(out, line.note);
        out += "\r\n";
        return;
    }
    *p++ = '\r';
    *p++ = '\n';
    out.append(text, p);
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
    case LineDamage::NoteTooLong: {
        static const std::string text =
            "Notiz l\xC3\xA4nger als " + std::to_string(maxNoteCharacters) + " Zeichen";
        return text.c_str();
    }
    }
    return "";
}

namespace
{

// readInt32 itself, for the decoder to have it in place.
inline std::size_t int32At(std::string_view text, std::int32_t &value)
{
    const char *const start = text.data();
    const char *const end = start + text.size();
    const bool negative = start != end && *start == '-';
    const char *const digits = start + negative;
    const char *p = digits;
    std::uint64_t v = 0; // wraps around past 20 digits: more than 10 are refused anyway
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            break;
        v = v * 10 + digit;
    }
    // 1 to 10 digits, and no leading zero: "0" is the one number that starts
    // with one.
    const std::ptrdiff_t count = p - digits;
    if (count == 0 || count > 10 || (count > 1 && *digits == '0'))
        return 0;
    // -2147483648 is one more than 2147483647.
    const std::uint64_t most = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + negative;
    if (v > most)
        return 0;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v)
                                               : static_cast<std::int64_t>(v));
    return static_cast<std::size_t>(p - start);
}

} // namespace

std::size_t readInt32(std::string_view text, std::int32_t &value)
{
    return int32At(text, value);
}

bool parseInt32(std::string_view text, std::int32_t &value)
{
    std::int32_t read = 0;
    if (text.empty() || int32At(text, read) != text.size())
        return false;
    value = read;
    return true;
}

namespace
{

// The fields of a record already split and put in the history's order, read
// one after the other as CsvCursor reads them from the record's bytes.
class OrderedFields
{
public:
    explicit OrderedFields(const std::vector<std::string_view> &fields) : fields_(fields) {}
    bool more() const { return at_ < fields_.size(); }
    bool next(std::string_view &field)
    {
        if (!more())
            return false;
        field = fields_[at_++];
        return true;
    }
    bool broken() const { return false; }

private:
    const std::vector<std::string_view> &fields_;
    std::size_t at_ = 0;
};

// A field read and decoded, read and not decoded, or not there (none left,
// or the record's quoting broken).
enum class Field { Good, Bad, None };

template <class Fields> Field numberField(Fields &fields, std::int32_t &value)
{
    std::string_view text;
    if (!fields.next(text))
        return Field::None;
    return parseInt32(text, value) ? Field::Good : Field::Bad;
}

// In the record's bytes a number is read where it stands, and its end is
// where the separator must follow: no search for it.
inline Field numberField(CsvCursor &fields, std::int32_t &value)
{
    const std::string_view rest = fields.rest();
    const std::size_t n = int32At(rest, value);
    if (n != 0 && (n == rest.size() || rest[n] == fields.separator())) {
        fields.skip(n);
        return Field::Good;
    }
    // Not a number as the own form writes it: found as any field is.
    return numberField<CsvCursor>(fields, value);
}

template <class Fields> Field dateField(Fields &fields, LocalDateTime &t, const HistoryForm &form)
{
    std::string_view text;
    if (!fields.next(text))
        return Field::None;
    const bool read =
        form.spreadsheet ? parseSpreadsheetDateTime(text, t) : parseIsoDateTime(text, t);
    return read ? Field::Good : Field::Bad;
}

// A date as the own form writes it is read where it stands ("2026-12-14
// 09:05" holds no separator and no quote); a spreadsheet takes it too.
inline Field dateField(CsvCursor &fields, LocalDateTime &t, const HistoryForm &form)
{
    constexpr std::size_t isoLength = 16;
    const std::string_view rest = fields.rest();
    if (rest.size() >= isoLength &&
        (rest.size() == isoLength || rest[isoLength] == fields.separator()) &&
        parseIsoDateTime(rest.substr(0, isoLength), t)) {
        fields.skip(isoLength);
        return Field::Good;
    }
    return dateField<CsvCursor>(fields, t, form);
}

// The ten fields before the note, in the file's order, each decoded where it
// is found. False at the first field that is not there (`read` tells how
// many were) or that does not decode (then `damage` says why).
template <class Fields>
bool decodeTen(Fields &fields, HistoryLine &line, LineDamage &damage, const HistoryForm &form,
               std::size_t &read)
{
    const auto took = [&](Field field, LineDamage bad) {
        if (field == Field::None)
            return false;
        ++read;
        if (field == Field::Bad)
            damage = bad;
        return field == Field::Good;
    };
    std::string_view text;
    if (!took(dateField(fields, line.begin, form), LineDamage::Date) ||
        !took(dateField(fields, line.end, form), LineDamage::Date))
        return false;
    if (line.end < line.begin) {
        damage = LineDamage::Date;
        return false;
    }
    if (!fields.next(text))
        return false;
    ++read;
    if (!kindFromWord(text, line.kind)) {
        damage = isValidUtf8(text) ? LineDamage::Kind : LineDamage::Encoding;
        return false;
    }
    if (!took(numberField(fields, line.row), LineDamage::Number))
        return false;
    if (!fields.next(text))
        return false;
    ++read;
    if (!utf8ToCp1252(text, line.name)) {
        damage = LineDamage::Encoding;
        return false;
    }
    for (std::int32_t *number :
         {&line.counted, &line.before, &line.after, &line.taktRund, &line.sumRund})
        if (!took(numberField(fields, *number), LineDamage::Number))
            return false;
    return true;
}

// The one decoder, over the record's bytes or over fields put in order.
template <class Fields>
bool decodeFields(Fields &fields, HistoryLine &line, LineDamage &damage, const HistoryForm &form)
{
    LineDamage fieldDamage = LineDamage::FieldCount;
    std::size_t count = 0;
    const bool ten = decodeTen(fields, line, fieldDamage, form, count);

    // The rest of the record: the note and any field after it. Every field
    // is looked at, since broken quotes anywhere make the record Quoting.
    std::string_view note, text;
    // The fields up to the last one not empty, from the note's place on: a
    // spreadsheet pads every row with empty cells, which are none.
    std::size_t filled = HistoryColumn::Note;
    while (fields.next(text)) {
        if (count == HistoryColumn::Note)
            note = text;
        ++count;
        if (!text.empty() && count > HistoryColumn::Note)
            filled = count;
    }
    if (fields.broken()) {
        damage = LineDamage::Quoting;
        return false;
    }
    // In this program's form an empty note field is a cut-off line closed by
    // the next append.
    const std::size_t kept = form.spreadsheet && count > HistoryColumn::Note ? filled : count;
    const bool withNote = kept == historyColumnCount;
    if ((!withNote && kept != historyColumnCountWithoutNote) || (withNote && note.empty())) {
        damage = LineDamage::FieldCount;
        return false;
    }
    if (!ten) {
        damage = fieldDamage;
        return false;
    }
    line.note.clear();
    if (withNote) {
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

} // namespace

bool decodeHistoryRecord(std::string_view record, HistoryLine &line, LineDamage &damage,
                         const HistoryForm &form, std::string &unquoted)
{
    CsvCursor fields(record, unquoted, form.separator);
    return decodeFields(fields, line, damage, form);
}

bool decodeHistoryFields(const std::vector<std::string_view> &fields, HistoryLine &line,
                         LineDamage &damage, const HistoryForm &form)
{
    OrderedFields ordered(fields);
    return decodeFields(ordered, line, damage, form);
}
