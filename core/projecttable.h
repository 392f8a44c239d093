#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The columns of a project row, in the table file's order. The names are the
// fields of `projekt` each column holds, as its text.
namespace Column
{
enum : std::int32_t {
    PNr,      // the project's number, also its row
    PName,    // its name
    TaktRund, // work unit in minutes
    SumRund,  // sum-rounding step in minutes
    PMinuten, // minutes booked so far
    Count     // how many columns a project row has
};
} // namespace Column

// The project table (PTabelle): text cells addressed by column and row, row 0 the header
// row, rows 1..panzahl the projects. Cells hold Windows-1252 bytes as they are
// stored in the table file; nothing here converts them.
//
// The column and row counts are the table's nominal dimensions: they are what
// the table file's header records. They do not bound the table: a cell past
// them is held like any other. Memory grows with the cells actually written,
// not with the nominal counts.
//
// A row written column by column from its first cell on (as the table file is
// loaded, 100,000 projects at a time) is kept packed: its texts one after the
// other in one block shared by all rows, a few bytes a cell. A row gets cells
// of its own (one string each) when it is changed or when cell() is asked for
// one of its texts, so the references cell() gives stay valid as before.
class ProjectTable
{
public:
    ProjectTable() = default;

    std::int32_t ColCount() const { return m_colCount; }
    std::int32_t RowCount() const { return m_rowCount; }
    void setColCount(std::int32_t count) { m_colCount = count; }
    void setRowCount(std::int32_t count) { m_rowCount = count; }

    // A cell never written reads as the empty text.
    const std::string &cell(std::int32_t col, std::int32_t row) const;
    // The same text without giving the row cells of its own: for reading
    // every row (the list, the table file). Valid until the table changes.
    std::string_view cellView(std::int32_t col, std::int32_t row) const;
    void setCell(std::int32_t col, std::int32_t row, std::string text);
    // The same for a text that is not a string of its own yet (the load):
    // a text that goes into a packed row is copied only once.
    void setCellText(std::int32_t col, std::int32_t row, std::string_view text);

    void clearRow(std::int32_t row);

    // Row `to` takes over every cell of row `from`, columns 0..ColCount-1;
    // an empty cell arrives as a single blank " " (the way the project list
    // deletion has always moved rows up).
    void takeOverRow(std::int32_t to, std::int32_t from);

    // Empties every cell; the nominal counts stay.
    void clear();

    // Makes room ahead for `rows` rows and `textBytes` bytes of packed text.
    void reserve(std::int32_t rows, std::size_t textBytes);

private:
    // A row of its own cells.
    struct Cells {
        std::vector<std::string> cells;
        // Cells past `cells` and below ColCount read as " " (a taken-over row).
        bool blankTail = false;
    };
    // A row: packed texts in m_packed[packedBegin, packedEnd), each a length
    // byte and its bytes; or cells of its own in m_cells[own]; or nothing.
    struct Row {
        std::uint32_t packedBegin = 0;
        std::uint32_t packedEnd = 0;
        std::int32_t own = -1;
    };

    static bool isPacked(const Row &row) { return row.packedEnd > row.packedBegin; }
    // Puts the text into a packed row if it may go there; false if not.
    bool pack(std::int32_t col, std::size_t row, std::string_view text);
    std::vector<std::string> unpack(const Row &row) const;
    const Cells *ownCells(const Row &row) const;
    Cells &makeOwnCells(std::size_t row) const;

    std::int32_t m_colCount = Column::Count;
    std::int32_t m_rowCount = 1000;
    // Mutable: cell() gives a packed row cells of its own on first reading.
    mutable std::vector<Row> m_rows;
    std::string m_packed;
    // Cells of rows that have them; a deque, so they never move. An emptied
    // row's cells stay here to be used again by the same row.
    mutable std::deque<Cells> m_cells;
    // The row whose packed texts end m_packed, and how many it has: only that
    // row can take one more text without cells of its own.
    mutable std::int64_t m_lastPacked = -1;
    std::int32_t m_lastPackedCount = 0;
};
