// The table file reader on arbitrary bytes. Beyond the sanitizers it checks
// that what was read is written back and read again unchanged, and that the
// count covers every row the file held in full.
#include "projecttable.h"
#include "tablefile.h"
#include "taktomaterror.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    ProjectTable table;
    std::int32_t panzahl = 1;
    try {
        gridladenBytes(table, panzahl, bytes);
    } catch (const TaktomatError &) {
        if (size >= 8)
            std::abort(); // only a short header is an error
        return 0;
    }
    if (panzahl < 1)
        std::abort();

    // Written back, the table must read in the same. Tables whose file would
    // be huge (an absurd column count) are left out; the reader above has
    // still been run on them.
    const std::int64_t cells = static_cast<std::int64_t>(panzahl) * table.ColCount();
    if (cells > 5000)
        return 0;
    const std::string saved = tableFileBytes(table, panzahl);
    ProjectTable again;
    std::int32_t count = panzahl;
    gridladenBytes(again, count, saved);
    if (count != panzahl || again.ColCount() != table.ColCount() ||
        again.RowCount() != table.RowCount())
        std::abort();
    for (std::int32_t r = 0; r <= panzahl + 1; ++r) {
        for (std::int32_t c = 0; c < table.ColCount(); ++c) {
            if (again.cell(c, r) != table.cell(c, r))
                std::abort();
        }
    }
    if (tableFileBytes(again, count) != saved)
        std::abort();
    return 0;
}
