// The run history reader on arbitrary bytes, fed in pieces. Beyond the
// sanitizers it checks that
// - pieces of any size, the first one of another size, read the same lines
//   and name the same damaged lines, with the same line numbers and damages;
// - every line handed on, written again in the own form under the own
//   header (what the conversion of a spreadsheet's file does), reads back as
//   the same line (unless, grown to UTF-8, it no longer fits the limit for
//   a line);
// - no more bytes are held than the longest line allows.
// Run it with -max_len above 64 KiB (see README.md), so that inputs reach the
// reader's limit for a line.
#include "csvfield.h"
#include "historyline.h"
#include "historyreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

struct Found {
    std::vector<std::pair<std::uint64_t, HistoryLine>> lines;
    std::vector<std::pair<std::uint64_t, LineDamage>> damaged;
    bool operator!=(const Found &o) const { return lines != o.lines || damaged != o.damaged; }
};

// Feeds `bytes` in a first piece of `first` bytes and then pieces of `piece`
// bytes (all at once for 0).
Found read(std::string_view bytes, std::size_t first, std::size_t piece)
{
    Found found;
    HistoryReader reader([&found](const HistoryLine &line,
                                  std::uint64_t number) { found.lines.emplace_back(number, line); },
                         [&found](std::uint64_t number, LineDamage damage) {
                             found.damaged.emplace_back(number, damage);
                         });
    if (piece == 0)
        piece = bytes.size() + 1;
    if (first == 0)
        first = piece;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = at == 0 ? first : piece;
        reader.feed(bytes.substr(at, n));
        at += n;
    }
    reader.finish();
    if (reader.peakHeld() > 3 * HistoryReader::maxLineBytes)
        std::abort();
    return found;
}

} // namespace

// Input: one byte for the size of the first piece, one for the pieces after
// it, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data + 2), size - 2);

    const Found all = read(bytes, 0, 0);
    if (read(bytes, data[0], data[1]) != all)
        std::abort(); // the pieces may not change what is read

    std::string again = utf8Bom;
    again += historyHeader();
    for (const auto &entry : all.lines) {
        const std::size_t from = again.size();
        appendHistoryLine(again, entry.second);
        // A name of Windows-1252 grows in UTF-8: one near the limit for a
        // line may no longer fit (a name of some 30,000 letters).
        if (again.size() - from > HistoryReader::maxLineBytes)
            return 0;
    }
    const Found back = read(again, 0, 0);
    if (!back.damaged.empty() || back.lines.size() != all.lines.size())
        std::abort();
    for (std::size_t i = 0; i < back.lines.size(); ++i)
        if (!(back.lines[i].second == all.lines[i].second))
            std::abort(); // the own form holds every line the reader hands on
    return 0;
}
