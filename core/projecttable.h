#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The project table (PTabelle): text cells addressed by column and row, row 0 the header
// row, rows 1..panzahl the projects. Cells hold Windows-1252 bytes as they are
// stored in the table file; nothing here converts them.
//
// The column and row counts are the table's nominal dimensions: they are what
// the table file's header records. They do not bound the table: a cell past
// them is held like any other. Memory grows with the cells actually written,
// not with the nominal counts.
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
    void setCell(std::int32_t col, std::int32_t row, std::string text);

    void clearRow(std::int32_t row);

    // Row `to` takes over every cell of row `from`, columns 0..ColCount-1;
    // an empty cell arrives as a single blank " " (the way the project list
    // deletion has always moved rows up).
    void takeOverRow(std::int32_t to, std::int32_t from);

    // Empties every cell; the nominal counts stay.
    void clear() { m_rows.clear(); }

private:
    struct Row {
        std::vector<std::string> cells;
        // Cells past `cells` and below ColCount read as " " (a taken-over row).
        bool blankTail = false;
    };

    std::int32_t m_colCount = 5;
    std::int32_t m_rowCount = 1000;
    std::vector<Row> m_rows;
};
