#include "duejournal.h"

#include "historykeeper.h"
#include "historyreader.h"
#include "projectbook.h"

#include <algorithm>
#include <deque>
#include <optional>

std::string dueJournalBytes(const std::vector<HistoryLine> &lines)
{
    std::string bytes = historyHeader();
    for (const HistoryLine &l : lines)
        appendHistoryLine(bytes, l);
    return bytes;
}

std::vector<HistoryLine> readDueJournal(const std::string &path)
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

std::size_t linesAtHistoryEnd(const std::string &path, const std::vector<HistoryLine> &lines)
{
    if (lines.empty())
        return 0;
    // The last lines.size() lines of the file: a history of 100,000 lines is
    // read once and never held.
    std::deque<HistoryLine> last;
    readHistory(path, [&](const HistoryLine &l, std::uint64_t) {
        last.push_back(l);
        if (last.size() > lines.size())
            last.pop_front();
    });
    for (std::size_t k = std::min(last.size(), lines.size()); k > 0; --k)
        if (std::equal(last.end() - static_cast<std::ptrdiff_t>(k), last.end(), lines.begin()))
            return k;
    return 0;
}

namespace
{

// Whether the table stands where the first `count` lines leave it. Rows are
// followed through the deletions among them: a "Löschung" moves the rows
// below it up by one, as the table's deletion does.
bool tableHolds(const std::vector<HistoryLine> &lines, std::size_t count, const ProjectBook &book)
{
    // For each row as the lines leave it: the last of the lines on that
    // project, if any.
    std::vector<const HistoryLine *> rows;
    std::vector<const HistoryLine *> deleted;
    // Rows past the table's and every row a "Neu" may add are no row of it.
    const std::size_t limit =
        static_cast<std::size_t>(std::max(0, book.projectCount())) + count + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const HistoryLine &l = lines[i];
        if (l.row < 1 || static_cast<std::size_t>(l.row) > limit)
            return false;
        const auto r = static_cast<std::size_t>(l.row);
        if (rows.size() < r)
            rows.resize(r, nullptr);
        if (l.kind == HistoryKind::Deletion) {
            deleted.push_back(&l);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r - 1));
        } else {
            rows[r - 1] = &l;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HistoryLine *l = rows[i];
        if (!l)
            continue;
        const auto row = static_cast<std::int32_t>(i + 1);
        if (!book.holdsProject(row) ||
            !(HistoryKeeper::rowOf(book, row) ==
              HistoryKeeper::RowValues{l->name, l->after, l->taktRund, l->sumRund}))
            return false;
    }
    // A deletion the table save never made leaves the project in its row.
    for (const HistoryLine *l : deleted)
        if (book.holdsProject(l->row) &&
            HistoryKeeper::rowOf(book, l->row) ==
                HistoryKeeper::RowValues{l->name, l->before, l->taktRund, l->sumRund})
            return false;
    return true;
}

} // namespace

std::size_t linesTheTableHolds(const std::vector<HistoryLine> &lines, const ProjectBook &book)
{
    // Most often all of them (the kill came after the table save): one pass.
    for (std::size_t count = lines.size(); count > 0; --count)
        if (tableHolds(lines, count, book))
            return count;
    return 0;
}
