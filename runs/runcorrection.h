#pragma once

#include "historyline.h"
#include "runlist.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TimingRun;

// The lines a correction of a run appends to the history. The past is never
// rewritten: a change of a run is a "Storno" of the run as it stood and a
// "Korrektur" with the run as corrected; a deletion is a "Storno" alone; a
// forgotten run is a "Nachtrag". The lines chain from the row's minutes now,
// so that nachher − vorher per row still adds up to the table's minutes, and
// the result names the row's minutes after them, for the table.
//
// A run's booked minutes come from TimingRun's one booking rule, for a run
// that began with `vorher` minutes in its row and counted `count`:
// minutesToBook() − vorher. Example, unit 15: a run 11:31–15:35 with 245
// counted from 105 booked 360 − 105 = 255 (105 → 360). Shortened to end at
// 13:35, it counted 120 fewer, 125: it books up(105 + 125) − 105 = 135.
// Storno 360 → 105, Korrektur 105 → 240: the row holds 240.
//
// The lines carry the run's unit and step (a "Nachtrag" the project's), so a
// correction never changes them for billing: only "Neu", "Änderung",
// "Eröffnung" and "Abgleich" do. A note that isValidNote refuses, or times
// out of order, raise TaktomatError with a German message and give no lines.

// The project as its table row holds it now: the lines go to this row and
// carry its name; they chain from its minutes.
struct ProjectNow {
    std::int32_t row = 0;
    std::string name; // Windows-1252
    std::int32_t minutes = 0;
    std::int32_t taktRund = 0; // for a "Nachtrag"
    std::int32_t sumRund = 0;
};

struct Correction {
    std::vector<HistoryLine> lines; // to append, in this order
    std::int32_t minutes = 0;       // the row's minutes after them
};

// A note as a run may carry it: TaktomatError with the German message for
// one that is no valid text or longer than maxNoteCharacters.
void checkNote(const std::string &note);

// What a run that began with `before` minutes in its row and counted
// `counted` books, by TimingRun::minutesToBook (0 where it books nothing).
std::int32_t bookedByRule(std::int32_t before, std::int32_t counted, std::int32_t taktRund);

// New Beginn and Ende of `run` (its newest version, as in the run list):
// Storno + Korrektur. The count changes by as many minutes as the span does,
// down to 0 at least; booked by the rule from the run's own vorher. A count
// that stays (the run moved as a whole) books what it booked. The same times:
// no lines.
Correction changeRunTimes(const HistoryLine &run, const ProjectNow &now, const LocalDateTime &begin,
                          const LocalDateTime &end);

// Storno alone.
Correction deleteRun(const HistoryLine &run, const ProjectNow &now);

// A run that was not timed, `begin` before `end`: Nachtrag, counted its span
// in clock minutes, booked by the rule from the row's minutes now.
Correction addRun(const ProjectNow &now, const LocalDateTime &begin, const LocalDateTime &end,
                  const std::string &note);

// A break from `breakFrom` to `breakTo` taken out of the run, both strictly
// inside it: Storno + a Korrektur before the break + one after it, both with
// the run's note. The run's count less the break's minutes (at least 0) is
// divided by the pieces' clock minutes, rounded to the nearest minute, the
// rest to the second. Each piece is booked by the rule as if timed on its
// own: the first from the run's vorher, the second from that plus the first's
// booked minutes. Example, unit 15: the run above with 12:00–13:00 taken out
// keeps 185 of its 245; 29 and 155 clock minutes give 29 and 156: booked 30
// (105 → 135) and 165 (135 → 300).
Correction splitRun(const HistoryLine &run, const ProjectNow &now, const LocalDateTime &breakFrom,
                    const LocalDateTime &breakTo);

// Storno + Korrektur with the same times and count, booking the same, and
// the new note (the whole of it). The same note: no lines.
Correction setRunNote(const HistoryLine &run, const ProjectNow &now, const std::string &note);

// The inverse of a correction's lines, last first: a Storno of each
// "Korrektur" and "Nachtrag" it wrote, a "Korrektur" giving back each run it
// cancelled, with what that run booked. Lines of other kinds are no part of
// a correction and are left out.
Correction undoCorrection(const std::vector<HistoryLine> &lines, const ProjectNow &now);

// The running run with its start `minutes` earlier (0 or more): it counted
// them too. Booked 105, counter 150, started 11:31: four minutes back gives
// counter 154, started 11:27.
TimingRun startMovedBack(const TimingRun &run, std::int32_t minutes);

// The question a run typed in by hand from `begin` to `end` asks before it is
// made, where it is longer than a day's work would be: more than 12 hours, or
// over more than one midnight (a slip such as 30.12. for 30.11. bills a day
// or a month). "Die Zeitnahme dauert 25:43 Stunden. Trotzdem übernehmen?"
// (Windows-1252); none for a run of 12 hours or less.
std::optional<std::string> longRunQuestion(const LocalDateTime &begin, const LocalDateTime &end);

// The runs of `list` (their places) whose minutes a run from `begin` to
// `end` would share, of any project, leaving out the places in `leaving`
// (the run being changed). Runs that only meet, one ending at 10:00 and the
// next beginning then, share none.
std::vector<std::size_t> overlappingRuns(const RunList &list, const LocalDateTime &begin,
                                         const LocalDateTime &end,
                                         const std::vector<std::size_t> &leaving = {});
