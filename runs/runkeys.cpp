/*
 * Identifies a timing run by its begin minute and table row, and scans the whole history for a run
 * line carrying that key.
 */
#include "runkeys.h"

#include "historyreader.h"

RunKey runKeyOf(const LocalDateTime &begin, std::int32_t row)
{
    return RunKey{begin.minuteNumber(), row};
}

RunKey runKeyOf(const HistoryLine &line)
{
    return runKeyOf(line.begin, line.row);
}

bool historyHasRun(const std::string &path, const LocalDateTime &begin, std::int32_t row)
{
    const RunKey wanted = runKeyOf(begin, row);
    bool found = false;
    readHistory(path, [&](const HistoryLine &line, std::uint64_t) {
        // The read does not stop at a match; found simply stays true until the end.
        if (isRunKind(line.kind) && runKeyOf(line) == wanted)
            found = true;
    });
    return found;
}
