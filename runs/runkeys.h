#pragma once

#include "historyline.h"

#include <cstdint>
#include <string>

// A timing run is known by the minute it started and its table row. At
// start-up the run journal names a run that may or may not have reached the
// history before a crash; its key tells whether its line is still due, so a
// run appears in the history exactly once.
struct RunKey {
    std::int64_t beginMinute = 0; // LocalDateTime::minuteNumber
    std::int32_t row = 0;

    bool operator==(const RunKey &o) const { return beginMinute == o.beginMinute && row == o.row; }
};

RunKey runKeyOf(const HistoryLine &line);
RunKey runKeyOf(const LocalDateTime &begin, std::int32_t row);

// Whether the history at `path` holds the run line ("Zeitnahme",
// "Nachbuchung") of the run begun at `begin` on `row`: for start-up, which
// asks about the one run of the journal. Damaged lines are left out; no
// history holds no run.
bool historyHasRun(const std::string &path, const LocalDateTime &begin, std::int32_t row);
