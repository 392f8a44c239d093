#pragma once

#include "historyline.h"

#include <cstdint>
#include <string>

// The first line of a history that stands out of the order this program
// writes in, and the line above it that it should have come before.
struct OutOfOrderLine {
    std::uint64_t line = 0; // 0: every line in order
    LocalDateTime moment;
    std::uint64_t laterLine = 0;
    LocalDateTime laterMoment;
};

// Tells a history whose lines were put in another order (a spreadsheet's
// sort by Projekt or by Minuten, or newest first) from one this program
// wrote. The program writes the lines of the kinds that happen when they are
// written one after the other: "Zeitnahme" at its Ende, "Neu", "Änderung",
// "Löschung", "Eröffnung" and "Abgleich" at their Beginn (= Ende). Those
// moments only go forward in the file, but for the clock
// itself going back: a daylight-saving change (1 hour), a clock set right by
// hand, a journey across time zones (at most 26 hours: from UTC+14 to
// UTC−12). A line of those kinds whose moment lies more than maxClockSetBack
// before the latest moment of the lines above it is out of order; measured
// against the latest, not the line just above, so a file sorted newest first
// in small steps is caught too.
//
// It does not look at the lines that carry the dates of an earlier run: the
// corrections ("Storno", "Korrektur", "Nachtrag"), which may be weeks old,
// and "Nachbuchung", a run a crash cut off, booked at the next start (after
// that start's "Eröffnung" or "Abgleich" lines) with the Ende of its last
// minute, days before when the computer stayed off over a weekend.
// Damaged lines are not read and so not looked at either; a line left out
// (a failed append, a conversion that dropped damaged lines) takes nothing
// from the order of the others. A history sorted by Beginn keeps the order
// wherever no run outlasted the rule (a run over 26 hours with other lines
// written while it ran).
class HistoryOrder
{
public:
    static constexpr std::int64_t maxClockSetBack = 26 * 60; // minutes

    // The good lines in file order, with their numbers (the header is 1).
    void add(const HistoryLine &line, std::uint64_t lineNumber);

    bool inOrder() const { return first_.line == 0; }
    const OutOfOrderLine &firstOutOfOrder() const { return first_; }

private:
    bool anyMoment_ = false;
    LocalDateTime latestMoment_;
    std::uint64_t latestLine_ = 0;
    OutOfOrderLine first_;
};

// What the time sheet and the window say of a history out of order (UTF-8,
// no line end): the line, that the file was probably sorted, and what may
// bring it back. `fileName` as the user should read it.
std::string outOfOrderText(const OutOfOrderLine &outOfOrder, const std::string &fileName);
