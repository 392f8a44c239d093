// The run history reader on arbitrary bytes, fed in pieces. Beyond the
// sanitizers it checks that
// - pieces of any size read the same lines and name the same damaged lines,
//   with the same line numbers and damages;
// - a read with a time window hands on exactly the lines a full read finds
//   in that window, and names the damaged lines a full read names, leaving
//   out only lines whose two dates read and lie outside the window (a line
//   whose dates are no calendar dates is always named);
// - no more bytes are held than the longest line allows.
// Run it with -max_len above 64 KiB (see README.md), so that inputs reach the
// reader's limit for a line.
#include "historyline.h"
#include "historyreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// Feeds `bytes` in pieces of `piece` bytes (all at once for 0).
Found read(std::string_view bytes, std::size_t piece, const std::int64_t *window)
{
    Found found;
    HistoryReader reader([&found](const HistoryLine &line,
                                  std::uint64_t number) { found.lines.emplace_back(number, line); },
                         [&found](std::uint64_t number, LineDamage damage) {
                             found.damaged.emplace_back(number, damage);
                         });
    if (window)
        reader.setWindow(window[0], window[1]);
    if (piece == 0)
        piece = bytes.size() + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        reader.feed(bytes.substr(at, piece));
    reader.finish();
    if (reader.peakHeld() > 3 * HistoryReader::maxLineBytes)
        std::abort();
    return found;
}

bool inWindow(const HistoryLine &line, const std::int64_t *window)
{
    return line.end.minuteNumber() >= window[0] && line.begin.minuteNumber() <= window[1];
}

// Whether the line that begins at `start` opens with two dates that read
// ("JJJJ-MM-TT hh:mm;" twice, Ende not before Beginn) and lie outside the
// window: the only damaged lines a read with the window may leave unnamed.
bool datesOutside(std::string_view start, const std::int64_t *window)
{
    LocalDateTime begin, end;
    if (start.size() < 34 || start[16] != ';' || start[33] != ';' ||
        !parseIsoDateTime(start.substr(0, 16), begin) ||
        !parseIsoDateTime(start.substr(17, 16), end) || end < begin)
        return false;
    return end.minuteNumber() < window[0] || begin.minuteNumber() > window[1];
}

} // namespace

// Input: one byte for the piece size, one for the window, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t piece = data[0];
    // Windows around the dates seeds and mutations tend to hold: a month of
    // 2026 chosen by the second byte, or from the year 1 / up to the year 9999.
    const int month = data[1] % 14;
    const std::int64_t from =
        LocalDateTime{{2026, month == 0 ? 1 : (month > 12 ? 12 : month), 1}, 0, 0}.minuteNumber();
    const std::int64_t to =
        month == 13 ? LocalDateTime{{9999, 12, 31}, 23, 59}.minuteNumber()
                    : LocalDateTime{{2026, month == 0 ? 12 : (month > 12 ? 12 : month), 28}, 23, 59}
                          .minuteNumber();
    const std::int64_t window[2] = {
        month == 0 ? LocalDateTime{{1, 1, 1}, 0, 0}.minuteNumber() : from, to};
    const std::string_view bytes(reinterpret_cast<const char *>(data + 2), size - 2);

    const Found all = read(bytes, 0, nullptr);
    if (read(bytes, piece, nullptr) != all)
        std::abort(); // the pieces may not change what is read

    Found expected;
    for (const auto &entry : all.lines)
        if (inWindow(entry.second, window))
            expected.lines.push_back(entry);
    const Found windowed = read(bytes, piece, window);
    if (windowed.lines != expected.lines)
        std::abort();

    // Where each line begins (line 1 after a byte-order mark).
    std::vector<std::size_t> starts{bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3u : 0u};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
            starts.push_back(i + 1);
    // Where the header does not begin with the two dates (a spreadsheet moved
    // the columns or added one in front), a damaged line's dates cannot be
    // told from here: the damaged lines are compared only where it does.
    const std::string_view head = bytes.substr(starts[0], 12);
    if (head != "Beginn;Ende;" && head != "Beginn,Ende," && head != "Beginn\tEnde\t")
        return 0;
    // The damaged lines of the windowed read, in order, are those of the full
    // read with some left out, and only ones whose dates lie outside.
    std::size_t next = 0;
    for (const auto &damage : all.damaged) {
        if (next < windowed.damaged.size() && windowed.damaged[next] == damage) {
            ++next;
            continue;
        }
        const std::size_t start = starts.at(damage.first - 1);
        if (!datesOutside(bytes.substr(start), window))
            std::abort();
    }
    if (next != windowed.damaged.size())
        std::abort();
    return 0;
}
