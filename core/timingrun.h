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
struct TimingRun {
    std::int32_t row = 0;        // the project's table row, AktP.PNr
    std::string name;            // the project's name, AktP.PName
    std::int32_t bisher = 0;     // minutes booked in the row when the run started
    std::int32_t TaktRund = 0;   // work unit in minutes
    std::int32_t SumRund = 0;    // sum-rounding step in minutes
    std::int32_t minzaehler = 0; // bisher + 1 + the ticks so far
    std::int64_t startTime = 0;  // seconds since 1970 at the start
    std::int64_t lastTick = 0;   // seconds since 1970 at the last tick, or the start

    // The run of project p begun at `now`. The minute in which it starts
    // counts in full: booked 7 starts the counter at 8. The billing time is
    // computed first, so a work unit or step of 0 raises "Division by zero"
    // and no run exists.
    static TimingRun start(const projekt &p, std::int64_t now);

    // One minute more, counted at `now`.
    void tick(std::int64_t now);

    // The timer events so far: minzaehler - (bisher + 1).
    std::int32_t ticks() const;

    // The billing time the monitor shows: the counter up to whole work units,
    // then up to whole steps. Booked 0, unit 10, step 15: 15 at the start,
    // 30 after ten ticks (counter 11 -> 20 -> 30).
    std::int32_t billingTime() const;

    // What a stop now writes into the row: the counter up to whole work
    // units (booked 7, unit 5, no tick: 10). None while the counter is 0 or
    // below (booked -1 and no tick yet): the row keeps its text.
    std::optional<std::int32_t> minutesToBook() const;

    bool operator==(const TimingRun &o) const;
    bool operator!=(const TimingRun &o) const { return !(*this == o); }
};
