#pragma once

#include "projekt.h"

#include <cstdint>
#include <optional>
#include <string>

// One timing run: the project it times as its row held it at the start, the
// minute counter minzaehler, and the moments of the start and of the last
// tick. It is a plain value: the project book owns the current run, the run
// journal writes and reads it, and start-up books one that a crash left
// behind, all through the operations below.
//
// Minutes are counted by ticks alone. The two moments date the run; they are
// never turned into minutes.
//
// An absence (nobody at the machine, or the machine asleep) is held in the
// run while it lasts and while its question waits for an answer, so the run
// journal keeps it through a crash; absence.h decides what it does to the
// count.
struct Absence {
    std::int64_t beginMs = 0; // milliseconds since 1970: the last input, or when the sleep began
    // While still away: the moment the latest stretch away began (the last
    // input). Once back: the return.
    std::int64_t endMs = 0;
    std::int64_t awayMs = 0;         // the stretches away that have ended, added up
    std::int64_t sleptMs = 0;        // of the time away, asleep: the ticks did not count it
    std::int32_t counterAtBegin = 0; // minzaehler when the absence began
    bool away = true;                // false once the user is back and the question is open

    bool operator==(const Absence &o) const;
    bool operator!=(const Absence &o) const { return !(*this == o); }
};

struct TimingRun {
    std::int32_t row = 0;        // the project's table row, AktP.PNr
    std::string name;            // the project's name, AktP.PName
    std::int32_t bisher = 0;     // minutes booked in the row when the run started
    std::int32_t TaktRund = 0;   // work unit in minutes
    std::int32_t SumRund = 0;    // sum-rounding step in minutes
    std::int32_t minzaehler = 0; // bisher + 1 + the ticks so far
    std::int64_t startTime = 0;  // seconds since 1970 at the start
    std::int64_t lastTick = 0;   // seconds since 1970 at the last tick, or the start
    std::string note;            // the run's note: UTF-8, at most 500 characters
    // Where an absence was taken out and the run went on, the part before it
    // is in the history already as a line that books nothing; startTime is
    // then the return, and countedBefore the minutes counted in those parts
    // (booked 10, counter 41 when the absence began: 31 minutes).
    std::int32_t countedBefore = 0;
    std::optional<Absence> absence; // an absence not yet answered

    // The run of project p begun at `now`. The minute in which it starts
    // counts in full: booked 7 starts the counter at 8. The billing time is
    // computed first, so a work unit or step of 0 raises "Division by zero"
    // and no run exists.
    static TimingRun start(const projekt &p, std::int64_t now);

    // One minute more, counted at `now`.
    void tick(std::int64_t now);

    // The timer events so far: minzaehler - (bisher + 1).
    std::int32_t ticks() const;

    // The minutes this run counts that no history line holds yet: the
    // counter above bisher, less the parts before an absence taken out.
    std::int32_t countedSoFar() const;

    // The billing time the monitor shows: the counter up to whole work units,
    // then up to whole steps. Booked 0, unit 10, step 15: 15 at the start,
    // 30 after ten ticks (counter 11 -> 20 -> 30).
    std::int32_t billingTime() const;

    // What a stop now writes into the row: the counter up to whole work
    // units (booked 7, unit 5, no tick: 10). None while the counter is 0 or
    // below (booked -1 and no tick yet): the row keeps its text.
    std::optional<std::int32_t> minutesToBook() const;

    // The minutes a stop now adds to the row: minutesToBook() − bisher, 0
    // where it books nothing. Unit 15, booked 105, counted 245 (counter
    // 350): up(350, 15) = 360, 255 minutes. 64-bit: both ends are arbitrary
    // 32-bit values.
    std::int64_t bookedMinutes() const;

    // The run with its row's minutes moved by `minutes` under it (a
    // correction of an earlier run of its project booked them): bisher, the
    // counter and an absence's counter move alike, so the run's own count
    // stays and a stop books it on top of the row's new minutes. Unit 15,
    // bisher 360, counter 371, shifted by -120: bisher 240, counter 251, and
    // a stop books up(251) = 255.
    TimingRun shiftedBy(std::int64_t minutes) const;

    bool operator==(const TimingRun &o) const;
    bool operator!=(const TimingRun &o) const { return !(*this == o); }
};
