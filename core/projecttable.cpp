#include "projecttable.h"

#include <algorithm>

namespace {
const std::string emptyText;
const std::string blankText(" ");
// A table file may announce any column count; room is made ahead for no more
// than this many cells of a row.
constexpr std::size_t maxReservedCols = 16;
} // namespace

const std::string &ProjectTable::cell(std::int32_t col, std::int32_t row) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return emptyText;
    const Row &r = m_rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) < r.cells.size())
        return r.cells[static_cast<std::size_t>(col)];
    return r.blankTail && col < m_colCount ? blankText : emptyText;
}

void ProjectTable::setCell(std::int32_t col, std::int32_t row, std::string text)
{
    if (row < 0 || col < 0)
        return;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(col);
    if (r >= m_rows.size()) {
        if (text.empty())
            return;
        m_rows.resize(r + 1);
    }
    Row &target = m_rows[r];
    if (c >= target.cells.size()) {
        if (text.empty() && !target.blankTail)
            return;
        // A row is written column by column (the table file's load, a new
        // project): its first cell makes room for all of the usual columns at
        // once, instead of growing the row four times for five cells.
        if (target.cells.empty() && m_colCount > 0)
            target.cells.reserve(
                std::max(c + 1, std::min<std::size_t>(m_colCount, maxReservedCols)));
        target.cells.resize(c + 1, target.blankTail ? blankText : emptyText);
    }
    target.cells[c] = std::move(text);
}

void ProjectTable::clearRow(std::int32_t row)
{
    if (row >= 0 && static_cast<std::size_t>(row) < m_rows.size())
        m_rows[static_cast<std::size_t>(row)] = Row();
}

void ProjectTable::takeOverRow(std::int32_t to, std::int32_t from)
{
    if (to < 0 || from < 0)
        return;
    const auto t = static_cast<std::size_t>(to);
    if (t >= m_rows.size())
        m_rows.resize(t + 1);
    Row moved;
    if (static_cast<std::size_t>(from) < m_rows.size())
        moved = m_rows[static_cast<std::size_t>(from)];
    for (auto &text : moved.cells) {
        if (text.empty())
            text = blankText;
    }
    moved.blankTail = true;
    m_rows[t] = std::move(moved);
}
