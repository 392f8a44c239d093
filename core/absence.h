#pragma once

#include "timingrun.h"

#include <cstdint>
#include <optional>
#include <string>

class Clock;

// Away time during a timing run, as plain decisions: what an absence does to
// the run's count, where the run ends and which history lines it gets. The
// events come from outside (the idle source, the sleep watch, the question
// on return, the save points, the start-up's recovery); nothing here reads a
// clock, asks anything or writes a file.
//
// Two kinds of away time, and the ticks treat them differently:
// - idle: nobody at the machine; the minute ticks went on and counted it.
//   Its minutes are the whole clock minutes since the last input.
// - asleep: the machine was suspended; the ticks stood still (their timer
//   runs on the monotonic clock) and did not count it.
// An absence begins at the last input or where the sleep began, and ends at
// the return. While it lasts and while its question waits, it is held in the
// run (TimingRun::absence), so the run journal keeps it through a crash.
//
// Every event takes the book's run, or none when no run is on: then nothing
// happens and no question is asked.

// The three answers of the question on return. Enter and Escape give Drop:
// a question nobody answers never bills the absence.
enum class AbsenceAnswer {
    Count,      // "Mitzählen": idle minutes stay counted, slept minutes are added
    Drop,       // "Nicht zählen": idle minutes taken out, slept minutes stay out
    DropAndEnd, // "Nicht zählen und beenden": taken out, the run ends where the absence began
};

// The length of the minute the ticks count and the threshold of an absence.
// The fast-tick test build ticks every 200 ms and scales both with it.
struct AbsenceRules {
    std::int64_t minuteMs = 60000;
    std::int32_t thresholdMinutes = 10;

    std::int64_t thresholdMs() const { return minuteMs * thresholdMinutes; }
    // Whole minutes of a span: 66 min 40 s is 66; none below 0.
    std::int32_t wholeMinutes(std::int64_t ms) const;
};

// The minutes of an absence that has ended: away in all, of which the ticks
// counted (idle) and did not count (asleep). Away 12:03:30 to 13:10:10 with a
// sleep of 20 min 5 s: 66 away, 46 counted, 20 slept.
std::int32_t awayMinutes(const Absence &a, const AbsenceRules &rules);
std::int32_t countedMinutes(const Absence &a, const AbsenceRules &rules);
std::int32_t sleptMinutes(const Absence &a, const AbsenceRules &rules);

// --- events; each returns whether the run changed (its journal is due) ---

// The idle source: no input since sinceMs, and the threshold passed at
// nowMs. The ticks since sinceMs were counted already: the counter stood
// wholeMinutes(now - since) lower when the absence began. While the
// question is open this is a second absence, which extends the first.
bool absenceBegins(std::optional<TimingRun> &run, std::int64_t sinceMs, std::int64_t nowMs,
                   const AbsenceRules &rules);

// The sleep watch: the machine slept for sleptMs from beginMs. Called before
// the tick that noticed it counts its minute. Inside a stretch away the sleep
// only counts as slept; otherwise a sleep of at least the threshold is an
// absence that has ended (the machine is awake again), and a shorter one is
// left out by the ticks as always.
bool sleepNoticed(std::optional<TimingRun> &run, std::int64_t beginMs, std::int64_t sleptMs,
                  const AbsenceRules &rules);

// Input again at atMs: the stretch away ends and the question is open.
bool absenceEnds(std::optional<TimingRun> &run, std::int64_t atMs);

// Whether the run's absence waits for an answer (the question is shown).
bool questionOpen(const std::optional<TimingRun> &run);

// "Abwesend von 12:03 bis 13:10 (67 Minuten)." in local time; with the
// dates when the absence spans midnight.
std::string absenceQuestion(const Absence &a, const Clock &clock, const AbsenceRules &rules);

// --- decisions ---

struct AbsenceDecision {
    // The run afterwards, its absence settled. When it ends, the run as it is
    // to be booked (as BREAK books it).
    TimingRun run;
    bool ends = false;
    std::int64_t end = 0; // seconds since 1970, when it ends

    // Where the absence was taken out and a part of the run lies before it:
    // that part, written to the history as a run line that books nothing.
    struct Part {
        std::int64_t begin = 0; // seconds since 1970
        std::int64_t end = 0;
        std::int32_t counted = 0;
        bool operator==(const Part &o) const
        {
            return begin == o.begin && end == o.end && counted == o.counted;
        }
    };
    std::optional<Part> partBefore;
};

// The answer to the question. An absence still away when it comes is taken
// to end at nowMs. Without an absence the run stays as it is.
//
// Booked 10, started 9:00 (counter 11), away from 12:03 to 13:10: 67 idle
// minutes, the counter 194 when the absence began and 261 at the return:
// - Count: the counter stays 261;
// - Drop: the counter goes to 194, the part 9:00-12:03 (counted 184) books
//   nothing, and the run goes on from 13:10;
// - DropAndEnd: the counter goes to 194 and the run ends at 12:03.
// Never below the minute every start counts (booked 10: 11).
AbsenceDecision decideAbsence(const TimingRun &run, AbsenceAnswer answer, const AbsenceRules &rules,
                              std::int64_t nowMs);

// The run as it is booked when it ends at `end` (seconds since 1970). Where
// an absence was taken out and the run went on, the part after it that holds
// no minute books nothing: back at 13:11:00 and ended at 13:11:40, that part
// counts 0 and the run books what its parts before counted. A tick in that
// minute still belongs to the absence (away 12:04:50 to 13:11:00 takes out 66
// whole minutes, while 67 ticks counted them), and the minute every start
// counts lies with the run's start, in the first part.
TimingRun runAtItsEnd(const TimingRun &run, std::int64_t end, const AbsenceRules &rules);

// The session save of a log-out, which does not book: an open absence is
// taken out as Drop takes it out, and the run goes on.
AbsenceDecision settleAtSessionSave(const TimingRun &run, const AbsenceRules &rules,
                                    std::int64_t nowMs);

// A save point that books (BREAK, a command, closing, a signal, the last save
// at quit) at endMs, or the start-up's recovery of a crashed run at its last
// tick: the run ends, an open absence taken out as Drop takes it out. One
// still away never came back, so nothing follows it: the run ends where it
// began, counted as it stood then.
AbsenceDecision settleAtBooking(const TimingRun &run, const AbsenceRules &rules,
                                std::int64_t endMs);
