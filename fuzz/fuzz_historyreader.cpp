// The run history reader on arbitrary bytes, fed in pieces. Beyond the
// sanitizers it checks that the fast pass over lines outside a time window
// finds exactly the lines a full read finds inside that window, with the same
// line numbers, that no more bytes are held than the longest line allows,
// and that the one-pass reading of a record gives the line its fields give.
#include "csvfield.h"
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

using Found = std::vector<std::pair<std::uint64_t, HistoryLine>>;

// Feeds `bytes` in pieces of `piece` bytes (all at once for 0), line ends
// looked for with `finder`.
Found read(std::string_view bytes, std::size_t piece, const std::int64_t *window,
           HistoryReader::LineFinder finder)
{
    Found found;
    HistoryReader reader([&found](const HistoryLine &line,
                                  std::uint64_t number) { found.emplace_back(number, line); },
                         [](std::uint64_t, LineDamage) {});
    reader.useLineFinder(finder);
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

// Every line of `bytes` read in one pass and field by field: where the
// first gives a line, the second gives the same.
void compareRecordReadings(std::string_view bytes)
{
    std::vector<std::string_view> fields;
    std::string unquoted, scratch;
    while (!bytes.empty()) {
        const std::size_t nl = bytes.find('\n');
        std::string_view record = bytes.substr(0, nl);
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
        if (!record.empty() && record.back() == '\r')
            record.remove_suffix(1);
        HistoryLine fast, byFields;
        LineDamage damage;
        if (decodeWrittenRecord(record, fast, scratch) &&
            !(splitCsvRecord(record, fields, unquoted) &&
              decodeHistoryFields(fields, byFields, damage) && byFields == fast))
            std::abort();
    }
}

} // namespace

// Input: one byte for the piece size (and the finder), one for the window,
// then the file.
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

    compareRecordReadings(bytes);

    // The plain way of finding line ends against one the processor has.
    static const std::vector<HistoryReader::LineFinder> finders = HistoryReader::lineFinders();
    const HistoryReader::LineFinder finder = finders[data[0] % finders.size()];
    const Found all = read(bytes, 0, nullptr, HistoryReader::LineFinder::Plain);
    if (read(bytes, piece, nullptr, finder) != all)
        std::abort(); // neither the pieces nor the finder may change what is read

    Found expected;
    for (const auto &entry : all) {
        const HistoryLine &line = entry.second;
        if (line.end.minuteNumber() >= window[0] && line.begin.minuteNumber() <= window[1])
            expected.push_back(entry);
    }
    Found windowed;
    for (const auto &entry : read(bytes, piece, window, finder)) {
        const HistoryLine &line = entry.second;
        if (line.end.minuteNumber() >= window[0] && line.begin.minuteNumber() <= window[1])
            windowed.push_back(entry);
    }
    if (windowed != expected)
        std::abort();
    return 0;
}
