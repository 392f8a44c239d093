#pragma once

#include "localdatetime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of the run history "taktomat-verlauf.csv": an event that changed a
// project's booked minutes or its identity. The columns, in this order:
//
//   Beginn;Ende;Art;Zeile;Projekt;Minuten gezählt;vorher;nachher;Arbeitseinheit;Summenrundung;Notiz
//   2026-12-14 09:05;2026-12-14 10:12;Zeitnahme;3;Müller & Söhne;67;120;195;15;60;Angebot
//
// The booked minutes of a line are nachher − vorher, so the lines of a
// project add up to the minutes its table row holds. This type holds the
// name as the table does (Windows-1252 bytes); the file holds UTF-8.
//
// "Notiz" came later: a line without a note is written with ten fields, as
// before, and a history begun with the ten-column header takes eleven-field
// lines after its old ones (nothing before them is rewritten). An eleventh
// field that is empty is damage, never "no note": it is what a line cut off
// by a crash becomes once the next append closes it with ";" (see
// HistoryAppender).

enum class HistoryKind {
    Opening,  // "Eröffnung": the minutes a project held when the history began
    Run,      // "Zeitnahme": a timing run booked
    Recovery, // "Nachbuchung": a run booked at start-up from the run journal
    New,      // "Neu": a project entered
    Change,   // "Änderung": a project's values changed by hand
    Deletion, // "Löschung": a project deleted
    // "Abgleich": the minutes of a row set to what the table holds, where a
    // crash between a table save and its history lines left them apart
    Reconciliation,
    // A run's correction: a change of a run is "Storno" + "Korrektur", a
    // deletion "Storno" alone, a forgotten run "Nachtrag".
    // "Storno": the run as it stood, cancelled. Its Beginn, Ende, count
    // (negated: 245 becomes -245), unit, step and note; vorher is the row's
    // minutes then, nachher that less what the run had booked.
    Cancellation,
    // "Korrektur": the run as corrected (two lines for a split), with its new
    // times, count and whole note; nachher adds its booked minutes.
    Correction,
    // "Nachtrag": a run that was not timed, added afterwards; counted is its
    // span in clock minutes.
    LateEntry,
};

// The German word of the "Art" column (UTF-8).
const char *kindWord(HistoryKind kind);
bool kindFromWord(std::string_view word, HistoryKind &kind);

// A run the program timed and booked itself ("Zeitnahme", "Nachbuchung"): one
// line per run, known by its start minute and row (runkeys.h), so a crashed
// run is booked exactly once. The corrections' kinds are not: a "Korrektur"
// keeps the start minute and row of the run it replaces.
inline bool isRunKind(HistoryKind kind)
{
    return kind == HistoryKind::Run || kind == HistoryKind::Recovery;
}

// A line that stands for a run as it is now shown and billed: the timed
// ones, "Nachtrag" and "Korrektur" (a "Storno" takes one of them away again).
inline bool addsRun(HistoryKind kind)
{
    return isRunKind(kind) || kind == HistoryKind::LateEntry || kind == HistoryKind::Correction;
}

// A project's values typed in by hand ("Neu", "Änderung"): the minutes they
// move are set, neither worked nor booked by a run.
inline bool isHandEntry(HistoryKind kind)
{
    return kind == HistoryKind::New || kind == HistoryKind::Change;
}

// A line of a run's correction ("Storno", "Korrektur", "Nachtrag"), written
// afterwards for a run the program timed earlier or never.
inline bool isCorrectionKind(HistoryKind kind)
{
    return kind == HistoryKind::Cancellation || kind == HistoryKind::Correction ||
           kind == HistoryKind::LateEntry;
}

// A line whose minutes are worked and booked time on the time sheet: the runs
// and the "Storno" lines that cancel them (with their negative count and
// booked minutes). The other kinds keep the history's sum in step with the
// table.
inline bool countsAsWork(HistoryKind kind)
{
    return addsRun(kind) || kind == HistoryKind::Cancellation;
}

struct HistoryLine {
    LocalDateTime begin;
    LocalDateTime end;
    HistoryKind kind = HistoryKind::Run;
    std::int32_t row = 0;
    std::string name;         // Windows-1252, as in the table
    std::int32_t counted = 0; // "Minuten gezählt": the counter minus the minutes before
    std::int32_t before = 0;
    std::int32_t after = 0;
    std::int32_t taktRund = 0;
    std::int32_t sumRund = 0;
    std::string note; // "Notiz", UTF-8; empty: none

    // The minutes this line books: nachher − vorher (64-bit: both are
    // arbitrary 32-bit values when read back).
    std::int64_t booked() const { return static_cast<std::int64_t>(after) - before; }

    bool operator==(const HistoryLine &o) const;
};

// A line's Beginn and Ende as minute numbers (LocalDateTime::minuteNumber):
// counted once where a line is taken in, and handed on with it to the steps
// that follow (the time sheet's days, the run list's window).
struct LineMinutes {
    std::int64_t begin;
    std::int64_t end;

    explicit LineMinutes(const HistoryLine &line)
        : begin(line.begin.minuteNumber()), end(line.end.minuteNumber())
    {
    }
};

// The columns of a line, in the file's order, as the fields of a record are
// numbered.
namespace HistoryColumn
{
enum : std::size_t {
    Begin,    // "Beginn"
    End,      // "Ende"
    Kind,     // "Art"
    Row,      // "Zeile"
    Name,     // "Projekt"
    Counted,  // "Minuten gezählt"
    Before,   // "vorher"
    After,    // "nachher"
    TaktRund, // "Arbeitseinheit"
    SumRund,  // "Summenrundung"
    Note,     // "Notiz"
    Count
};
} // namespace HistoryColumn

// The header row (UTF-8, CRLF included) and the number of columns.
const std::string &historyHeader();
constexpr std::size_t historyColumnCount = HistoryColumn::Count;
// A line written before "Notiz" came has one column less; it stays valid.
constexpr std::size_t historyColumnCountWithoutNote = HistoryColumn::Note;
// Whether a record (without its line end) is a header row: the one above, or
// the ten-column one of a history begun before "Notiz" came.
bool isHistoryHeader(std::string_view record);

// A note holds well-formed UTF-8 of at most 500 characters (not bytes: "ä" is
// one); line breaks are kept, the CSV quotes carry them.
constexpr std::size_t maxNoteCharacters = 500;
bool isValidNote(std::string_view note);

// The line as the file holds it, appended to `out`: UTF-8, ";", quoted where
// needed, CRLF (a table's worth of lines without a string for each field).
void appendHistoryLine(std::string &out, const HistoryLine &line);

// Why a line of the file was not taken.
enum class LineDamage {
    FieldCount,
    Quoting,
    Date,
    Kind,
    Number,
    Encoding,
    TooLong,
    NoteTooLong,
};
const char *damageText(LineDamage damage); // German, for the notes

// The form a history file is in, as its header row shows (historyreader.h
// tells it). This program writes one form: ";" between the fields, UTF-8,
// "2026-11-02 09:54". A spreadsheet that saves the file back may write ","
// or a tab, Windows-1252, "02.11.2026 09:54" or "2026/11/02 09:54:00", and
// pads every row with empty cells up to the widest one: in its form an empty
// "Notiz" is simply no note.
struct HistoryForm {
    char separator = ';';
    bool windows1252 = false;
    // Saved by a spreadsheet: trailing empty fields are none, and the dates
    // may be in any of parseSpreadsheetDateTime's forms.
    bool spreadsheet = false;

    // Lines in this program's form can be appended to the file.
    bool own() const { return !spreadsheet; }
};

// Reads one record (its line end taken off) back, in one pass: each field is
// decoded where it is found, and only the name and the note are kept as
// text. Ten fields, or eleven with a note that is not empty and passes
// isValidNote. The name must be well-formed UTF-8; dates must be real and
// Ende not before Beginn; numbers are decimal 32-bit integers with an
// optional "-" (parseInt32). On false, `line` holds nothing of use and
// `damage` says why: a record that breaks the quoting rules is Quoting, one
// of another number of fields FieldCount, before what its first field that
// does not decode shows. In a spreadsheet's form, empty fields after the
// tenth are none and the dates are read in any of the spreadsheet's forms;
// the record is UTF-8 here too (the reader turns Windows-1252 into UTF-8
// first). `unquoted` holds the quoted fields meanwhile.
bool decodeHistoryRecord(std::string_view record, HistoryLine &line, LineDamage &damage,
                         const HistoryForm &form, std::string &unquoted);

// The same for the fields of a record already split and put in the
// history's order (a spreadsheet's header with the columns elsewhere):
// historyColumnCount of them, the note's empty where there is none.
bool decodeHistoryFields(const std::vector<std::string_view> &fields, HistoryLine &line,
                         LineDamage &damage, const HistoryForm &form);

// Decimal text of a 32-bit integer, exactly: no sign "+", no blanks, no
// leading zeros beyond one "0" (they would be read back all the same, but a
// spreadsheet shows them as typed).
bool parseInt32(std::string_view text, std::int32_t &value);
// The same number at the start of `text`, up to its first byte that is no
// digit: how many bytes it takes, or 0 (and `value` left alone) when the
// digits there break the rules. "135;60" takes 3 bytes for 135; "0123;"
// and "12345678901;" take none.
std::size_t readInt32(std::string_view text, std::int32_t &value);
