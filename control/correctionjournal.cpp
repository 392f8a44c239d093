/*
 * Stores a correction's lines as a small history and checks them against the real one: the bytes
 * are the header with each line appended, and reading returns no lines once any line is reported
 * damaged.
 */
#include "correctionjournal.h"

#include "historyreader.h"

#include <algorithm>
#include <deque>

std::string correctionJournalBytes(const std::vector<HistoryLine> &lines)
{
    std::string bytes = historyHeader();
    for (const HistoryLine &l : lines)
        appendHistoryLine(bytes, l);
    return bytes;
}

std::vector<HistoryLine> readCorrectionJournal(const std::string &path)
{
    std::vector<HistoryLine> lines;
    bool damaged = false;
    readHistory(
        path, [&lines](const HistoryLine &l, std::uint64_t) { lines.push_back(l); },
        [&damaged](std::uint64_t, LineDamage) { damaged = true; });
    if (damaged)
        lines.clear();
    return lines;
}

bool historyHoldsLines(const std::string &path, const std::vector<HistoryLine> &lines)
{
    if (lines.empty())
        return true;
    // The last lines.size() lines read so far, compared after every line: a
    // history of 100,000 lines is read once and never held.
    std::deque<HistoryLine> last;
    bool found = false;
    // After a match, later lines are skipped; the window slides, so a match anywhere counts: for
    // two lines and a history A, B, C the windows are A B, then B C.
    readHistory(path, [&](const HistoryLine &l, std::uint64_t) {
        if (found)
            return;
        last.push_back(l);
        if (last.size() > lines.size())
            last.pop_front();
        found = last.size() == lines.size() && std::equal(last.begin(), last.end(), lines.begin());
    });
    return found;
}
