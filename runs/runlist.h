#pragma once

#include "historyline.h"
#include "projecttrail.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The runs of the history as they stand now, for the "Verlauf" window and
// the corrections: every "Zeitnahme", "Nachbuchung", "Nachtrag" and
// "Korrektur" line adds a run; a "Storno" takes away the run it cancels,
// named by its project (followed through the history, projecttrail.h), its
// Beginn, Ende and count, negated: the first such run still standing.
// A change of a run is a "Storno" and a "Korrektur", so the run's newest
// version is the "Korrektur" line, and it stands where that line stands.
//
// Example: Zeitnahme 11:31–15:35 (245 counted, line 7), later Storno
// 11:31–15:35 (−245) and Korrektur 11:31–13:35 (125, line 12): one run,
// 11:31–13:35, line 12.
struct Run {
    ProjectId project = noProject;
    // Its newest version as the history holds it: Beginn, Ende, count,
    // vorher/nachher (what it booked), unit, step, note, kind; the row and
    // name the project had when it was written.
    HistoryLine line;
    std::uint64_t lineNumber = 0; // of that line in the file (the header is line 1)
    bool projectDeleted = false;  // shown, never corrected
};

struct RunList {
    std::vector<Run> runs; // in file order of their newest versions
    ProjectTrail trail;
    std::uint64_t linesDamaged = 0;
    // "Storno" lines that named no standing run (a history edited by hand).
    std::uint64_t unmatchedCancellations = 0;

    // The runs (their places in `runs`) that have a minute on `day`: a run
    // 23:30–00:40 touches both days, one 23:00–00:00 only the first, and one
    // of no minutes the day it stands on.
    std::vector<std::size_t> touchingDay(const CivilDate &day) const;
};

class RunListBuilder
{
public:
    // Only the runs of a range are kept where the list is asked for them
    // (the time sheet's): the runs whose Beginn is by `toMinute` and whose
    // Ende is from `fromMinute` on (LocalDateTime::minuteNumber), the lines
    // the sheet counts in that range. A "Storno" cancels a run of its own
    // Beginn and Ende, so one outside the range is passed over as its run
    // was. With `fromMinute` after `toMinute` no run is kept: the projects
    // alone are followed. Call before the first line.
    void keepOnly(std::int64_t fromMinute, std::int64_t toMinute);

    // The lines in file order; the line's project (projecttrail.h).
    ProjectId add(const HistoryLine &line, std::uint64_t lineNumber)
    {
        return add(line, lineNumber, LineMinutes(line));
    }
    // The same, with the line's minute numbers counted by the caller.
    ProjectId add(const HistoryLine &line, std::uint64_t lineNumber, const LineMinutes &minutes);
    void damaged() { ++list_.linesDamaged; }
    const ProjectTrail &trail() const { return list_.trail; }
    RunList finish();

private:
    // Project, Beginn, Ende and count of a run standing: its places in runs.
    using Key = std::tuple<ProjectId, std::int64_t, std::int64_t, std::int32_t>;
    std::multimap<Key, std::size_t> standing_;
    std::vector<bool> cancelled_;
    RunList list_;
    bool windowed_ = false;
    std::int64_t fromMinute_ = 0;
    std::int64_t toMinute_ = 0;
};

// The list from the history file (throws TaktomatError with the German
// message when it cannot be read or is out of order, historyorder.h; no
// file: an empty list).
RunList readRunList(const std::string &path);
