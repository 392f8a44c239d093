#pragma once

#include "historyline.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

// A timing run is known by the minute it started and its table row. At
// start-up the run journal names a run that may or may not have reached the
// history before a crash; its key tells whether its line is still due, so a
// run appears in the history exactly once.
struct RunKey {
    std::int64_t beginMinute = 0; // LocalDateTime::minuteNumber
    std::int32_t row = 0;

    bool operator<(const RunKey &o) const
    {
        return std::make_pair(beginMinute, row) < std::make_pair(o.beginMinute, o.row);
    }
    bool operator==(const RunKey &o) const { return beginMinute == o.beginMinute && row == o.row; }
};

RunKey runKeyOf(const HistoryLine &line);
RunKey runKeyOf(const LocalDateTime &begin, std::int32_t row);

using RunKeySet = std::set<RunKey>;

// The keys of the run lines ("Zeitnahme", "Nachbuchung") of the history at
// `path`; empty when there is no history yet. Damaged lines are left out.
RunKeySet readRunKeys(const std::string &path);

inline bool hasRunLine(const RunKeySet &keys, const RunKey &key)
{
    return keys.count(key) != 0;
}

// The same question for one run, reading the file once without keeping the
// keys: for start-up, which asks about the one run of the journal.
bool historyHasRun(const std::string &path, const LocalDateTime &begin, std::int32_t row);
