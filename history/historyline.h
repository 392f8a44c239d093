#pragma once

#include "localdatetime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of the run history "taktomat-verlauf.csv": an event that changed a
// project's booked minutes or its identity. The columns, in this order:
//
//   Beginn;Ende;Art;Zeile;Projekt;Minuten gezählt;vorher;nachher;Arbeitseinheit;Summenrundung
//   2026-12-14 09:05;2026-12-14 10:12;Zeitnahme;3;Müller & Söhne;67;120;195;15;60
//
// The booked minutes of a line are nachher − vorher, so the lines of a
// project add up to the minutes its table row holds. This type holds the
// name as the table does (Windows-1252 bytes); the file holds UTF-8.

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
};

// The German word of the "Art" column (UTF-8).
const char *kindWord(HistoryKind kind);
bool kindFromWord(std::string_view word, HistoryKind &kind);

// Runs are what the time sheet counts; the other kinds keep the history's
// sum in step with the table.
inline bool isRunKind(HistoryKind kind)
{
    return kind == HistoryKind::Run || kind == HistoryKind::Recovery;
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

    // The minutes this line books: nachher − vorher (64-bit: both are
    // arbitrary 32-bit values when read back).
    std::int64_t booked() const { return static_cast<std::int64_t>(after) - before; }

    bool operator==(const HistoryLine &o) const;
};

// The header row (UTF-8, CRLF included) and the number of columns.
const std::string &historyHeader();
constexpr std::size_t historyColumnCount = 10;

// The line as the file holds it: UTF-8, ";", quoted where needed, CRLF.
std::string encodeHistoryLine(const HistoryLine &line);
// The same, appended to `out` (a table's worth of lines without a string
// for each field).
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
};
const char *damageText(LineDamage damage); // German, for the notes

// Reads the fields of one record back. The name must be well-formed UTF-8;
// dates must be real and Ende not before Beginn; numbers are decimal 32-bit
// integers with an optional "-". On false, `line` holds nothing of use.
bool decodeHistoryFields(const std::vector<std::string_view> &fields, HistoryLine &line,
                         LineDamage &damage);

// Decimal text of a 32-bit integer, exactly: no sign "+", no blanks, no
// leading zeros beyond one "0" (they would be read back all the same, but a
// spreadsheet shows them as typed).
bool parseInt32(std::string_view text, std::int32_t &value);
