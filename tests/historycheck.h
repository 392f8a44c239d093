#pragma once

#include "historyreader.h"
#include "numbertext.h"
#include "projectbook.h"
#include "runkeys.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// What the run history says, checked against a project table: the lines of
// the file (and those still due), the minutes they book per row, and their
// runs.
struct HistoryContents {
    std::vector<HistoryLine> lines;
    std::uint64_t damaged = 0;
    bool exists = false;
};

inline HistoryContents readHistoryContents(const std::string &path)
{
    HistoryContents h;
    h.exists = readHistory(
        path, [&](const HistoryLine &l, std::uint64_t) { h.lines.push_back(l); },
        [&](std::uint64_t, LineDamage) { ++h.damaged; });
    return h;
}

// The booked minutes per row (row 1 at index 0): every line adds nachher −
// vorher to its row, a "Löschung" removes its row and moves the later ones up.
inline std::vector<std::int64_t> bookedPerRow(const std::vector<HistoryLine> &lines)
{
    std::vector<std::int64_t> rows;
    for (const HistoryLine &l : lines) {
        if (l.row < 1)
            continue;
        const std::size_t r = static_cast<std::size_t>(l.row);
        if (l.kind == HistoryKind::Deletion) {
            if (r <= rows.size())
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r - 1));
            continue;
        }
        if (r > rows.size())
            rows.resize(r);
        rows[r - 1] += l.booked();
    }
    return rows;
}

// Where the lines' minutes differ from the table's (a cell that holds no
// number counts 0); empty when they add up row by row.
inline std::string historyDiff(const std::vector<HistoryLine> &lines, const ProjectBook &book)
{
    const std::vector<std::int64_t> rows = bookedPerRow(lines);
    if (static_cast<std::int64_t>(rows.size()) != book.projectCount())
        return "the history has " + std::to_string(rows.size()) + " rows, the table " +
               std::to_string(book.projectCount());
    for (std::int32_t r = 1; r <= book.projectCount(); ++r) {
        const std::int64_t table = tryStrToInt(book.table().cell(Column::PMinuten, r)).value_or(0);
        if (rows[static_cast<std::size_t>(r - 1)] != table)
            return "row " + std::to_string(r) + ": the history books " +
                   std::to_string(rows[static_cast<std::size_t>(r - 1)]) +
                   " minutes, the table holds " + std::to_string(table);
    }
    return {};
}

// Run keys in the order of their start minute, then their row.
struct RunKeyOrder {
    bool operator()(const RunKey &a, const RunKey &b) const
    {
        return std::make_pair(a.beginMinute, a.row) < std::make_pair(b.beginMinute, b.row);
    }
};
using RunKeySet = std::set<RunKey, RunKeyOrder>;

// The keys of the run lines of the history at `path`; empty when there is no
// history yet. Damaged lines are left out.
inline RunKeySet readRunKeys(const std::string &path)
{
    RunKeySet keys;
    readHistory(path, [&keys](const HistoryLine &line, std::uint64_t) {
        if (isRunKind(line.kind))
            keys.insert(runKeyOf(line));
    });
    return keys;
}

inline bool hasRunLine(const RunKeySet &keys, const RunKey &key)
{
    return keys.count(key) != 0;
}

// The number of run lines, or -1 when a run (start minute and row) appears
// twice.
inline long runLineCount(const std::vector<HistoryLine> &lines)
{
    RunKeySet keys;
    long count = 0;
    for (const HistoryLine &l : lines) {
        if (!isRunKind(l.kind))
            continue;
        if (!keys.insert(runKeyOf(l)).second)
            return -1;
        ++count;
    }
    return count;
}
