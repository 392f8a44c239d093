#include "projecttable.h"

#include <algorithm>
#include <cstdint>

namespace
{
const std::string emptyText;
const std::string blankText(" ");
// A table file may announce any column count; room is made ahead for no more
// than this many cells of a row.
constexpr std::size_t maxReservedCols = 16;
// A packed text's length byte holds at most this; a longer text (which the
// table file could not store anyway) goes into a cell of its own.
constexpr std::size_t maxPackedText = 255;
} // namespace

// A packed row's texts as cells of its own. Trailing empty texts are left out:
// they are the texts that setCell never stored as cells either.
std::vector<std::string> ProjectTable::unpack(const Row &row) const
{
    std::vector<std::string> cells;
    if (m_colCount > 0)
        cells.reserve(std::min<std::size_t>(static_cast<std::size_t>(m_colCount), maxReservedCols));
    std::size_t kept = 0;
    for (std::size_t pos = row.packedBegin; pos < row.packedEnd;) {
        const auto length = static_cast<unsigned char>(m_packed[pos]);
        cells.emplace_back(m_packed, pos + 1, length);
        if (length > 0)
            kept = cells.size();
        pos += 1 + length;
    }
    cells.resize(kept);
    return cells;
}

const ProjectTable::Cells *ProjectTable::ownCells(const Row &row) const
{
    return row.own >= 0 ? &m_cells[static_cast<std::size_t>(row.own)] : nullptr;
}

ProjectTable::Cells &ProjectTable::makeOwnCells(std::size_t row) const
{
    Row &r = m_rows[row];
    if (r.own < 0) {
        m_cells.emplace_back();
        r.own = static_cast<std::int32_t>(m_cells.size() - 1);
    }
    Cells &own = m_cells[static_cast<std::size_t>(r.own)];
    if (isPacked(r)) {
        own.cells = unpack(r);
        own.blankTail = false;
        r.packedBegin = r.packedEnd = 0;
        if (m_lastPacked == static_cast<std::int64_t>(row))
            m_lastPacked = -1;
    }
    return own;
}

const std::string &ProjectTable::cell(std::int32_t col, std::int32_t row) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return emptyText;
    const auto r = static_cast<std::size_t>(row);
    const Cells *own = isPacked(m_rows[r]) ? &makeOwnCells(r) : ownCells(m_rows[r]);
    if (!own)
        return emptyText;
    if (static_cast<std::size_t>(col) < own->cells.size())
        return own->cells[static_cast<std::size_t>(col)];
    return own->blankTail && col < m_colCount ? blankText : emptyText;
}

std::string_view ProjectTable::cellView(std::int32_t col, std::int32_t row) const
{
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return {};
    const Row &r = m_rows[static_cast<std::size_t>(row)];
    if (isPacked(r)) {
        std::size_t pos = r.packedBegin;
        for (std::int32_t c = 0; pos < r.packedEnd; ++c) {
            const auto length = static_cast<unsigned char>(m_packed[pos]);
            if (c == col)
                return std::string_view(m_packed).substr(pos + 1, length);
            pos += 1 + length;
        }
        return {};
    }
    const Cells *own = ownCells(r);
    if (!own)
        return {};
    if (static_cast<std::size_t>(col) < own->cells.size())
        return own->cells[static_cast<std::size_t>(col)];
    return own->blankTail && col < m_colCount ? std::string_view(blankText) : std::string_view();
}

bool ProjectTable::pack(std::int32_t col, std::size_t r, std::string_view text)
{
    Row &target = m_rows[r];
    // Packed: the first text of an empty row, or the next text of the row
    // packed last. Every other change gives the row cells of its own.
    const Cells *own = ownCells(target);
    const bool empty = !isPacked(target) && (!own || (own->cells.empty() && !own->blankTail));
    const bool next = m_lastPacked == static_cast<std::int64_t>(r) && isPacked(target) &&
                      target.packedEnd == m_packed.size() && col == m_lastPackedCount;
    if (!(next || (empty && col == 0)) || col >= m_colCount || text.size() > maxPackedText ||
        m_packed.size() + 1 + text.size() > UINT32_MAX)
        return false;
    if (!next) {
        target.packedBegin = target.packedEnd = static_cast<std::uint32_t>(m_packed.size());
        m_lastPacked = static_cast<std::int64_t>(r);
        m_lastPackedCount = 0;
    }
    m_packed.push_back(static_cast<char>(text.size()));
    m_packed.append(text);
    target.packedEnd = static_cast<std::uint32_t>(m_packed.size());
    ++m_lastPackedCount;
    return true;
}

void ProjectTable::setCellText(std::int32_t col, std::int32_t row, std::string_view text)
{
    if (row < 0 || col < 0)
        return;
    const auto r = static_cast<std::size_t>(row);
    if (r < m_rows.size() || !text.empty()) {
        if (r >= m_rows.size())
            m_rows.resize(r + 1);
        if (pack(col, r, text))
            return;
    }
    setCell(col, row, std::string(text));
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
    if (pack(col, r, text))
        return;
    const Row &target = m_rows[r];
    const Cells *own = ownCells(target);
    const bool empty = !isPacked(target) && (!own || (own->cells.empty() && !own->blankTail));
    if (empty && text.empty())
        return; // an empty text past the row's cells is not stored

    Cells &cells = makeOwnCells(r);
    if (c >= cells.cells.size()) {
        if (text.empty() && !cells.blankTail)
            return;
        // A row is written column by column (a new project): its first cell
        // makes room for all of the usual columns at once, instead of growing
        // the row four times for five cells.
        if (cells.cells.empty() && m_colCount > 0)
            cells.cells.reserve(
                std::max(c + 1, std::min<std::size_t>(m_colCount, maxReservedCols)));
        cells.cells.resize(c + 1, cells.blankTail ? blankText : emptyText);
    }
    cells.cells[c] = std::move(text);
}

void ProjectTable::clearRow(std::int32_t row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return;
    Row &r = m_rows[static_cast<std::size_t>(row)];
    r.packedBegin = r.packedEnd = 0;
    if (r.own >= 0)
        m_cells[static_cast<std::size_t>(r.own)] = Cells();
    if (m_lastPacked == row)
        m_lastPacked = -1;
}

void ProjectTable::takeOverRow(std::int32_t to, std::int32_t from)
{
    if (to < 0 || from < 0)
        return;
    Cells moved;
    if (static_cast<std::size_t>(from) < m_rows.size()) {
        const Row &source = m_rows[static_cast<std::size_t>(from)];
        if (isPacked(source))
            moved.cells = unpack(source);
        else if (const Cells *own = ownCells(source))
            moved = *own;
    }
    for (auto &text : moved.cells) {
        if (text.empty())
            text = blankText;
    }
    moved.blankTail = true;

    const auto t = static_cast<std::size_t>(to);
    if (t >= m_rows.size())
        m_rows.resize(t + 1);
    Row &target = m_rows[t];
    target.packedBegin = target.packedEnd = 0;
    if (m_lastPacked == to)
        m_lastPacked = -1;
    makeOwnCells(t) = std::move(moved);
}

void ProjectTable::clear()
{
    m_rows.clear();
    m_packed.clear();
    m_cells.clear();
    m_lastPacked = -1;
}

void ProjectTable::reserve(std::int32_t rows, std::size_t textBytes)
{
    if (rows > 0)
        m_rows.reserve(static_cast<std::size_t>(rows));
    m_packed.reserve(std::min<std::size_t>(textBytes, UINT32_MAX));
}
