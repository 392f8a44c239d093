#pragma once

#include "historyline.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads the run history as a stream of bytes, in pieces of any size, and
// hands on each good line. Memory stays bounded by the longest line it
// accepts (maxLineBytes) and a list of line ends of fixed size, whatever the
// file's size: a longer line is skipped while its bytes go by, never held.
//
// A damaged line (wrong number of fields, bad date or number, unknown kind,
// not UTF-8, too long) is skipped and reported with its line number as an
// editor shows it (the header is line 1). A quoted field may span lines; a
// record that does not decode is reported at its first line and the lines
// after it are read again on their own, so a line cut off inside quotes
// never swallows the good lines that follow. The last line without a line
// break is a line cut off by a crash: it is ignored, not reported.
class HistoryReader
{
public:
    using LineHandler = std::function<void(const HistoryLine &, std::uint64_t lineNumber)>;
    using DamageHandler = std::function<void(std::uint64_t lineNumber, LineDamage)>;

    static constexpr std::size_t maxLineBytes = 64 * 1024;

    HistoryReader(LineHandler onLine, DamageHandler onDamage);

    // Lines whose Ende lies before `fromMinute` or whose Beginn lies after
    // `toMinute` (LocalDateTime::minuteNumber) are passed over once the form
    // of their two dates is seen to be right; the rest of such a line is not
    // checked. ISO date-times sort as their bytes do, so this costs a few
    // word compares at the line's start: it keeps a month's time sheet near
    // the cost of reading the file.
    void setWindow(std::int64_t fromMinute, std::int64_t toMinute);

    // How line ends are looked for: with the widest compares the processor
    // has, or with a narrower one (the tests read the same bytes with each).
    enum class LineFinder { Plain, Avx2, Avx512 };
    static std::vector<LineFinder> lineFinders(); // those this processor has
    void useLineFinder(LineFinder finder) { finder_ = finder; }

    void feed(std::string_view bytes);
    void finish();

    std::uint64_t linesRead() const { return linesRead_; }
    std::uint64_t linesDamaged() const { return linesDamaged_; }
    bool tornLastLine() const { return tornLastLine_; }
    // The most bytes of lines held at any one time (the memory bound).
    std::size_t peakHeld() const { return peakHeld_; }

    // The two dates at a line's start, as the writer puts them
    // ("JJJJ-MM-TT hh:mm;JJJJ-MM-TT hh:mm;"), tested against the window in
    // 8-byte words (public for the ways of finding line ends).
    struct QuickWindow {
        std::uint64_t formMask[2], formBytes[2]; // digits' high nibble, separators
        std::uint64_t digitAdd[2], digitMask[2]; // no digit above '9'
        unsigned __int128 from = 0, to = 0;      // the window's dates as big-endian keys
    };
    static bool datesInForm(const QuickWindow &window, const char *line);

private:
    struct PhysicalLine {
        std::uint64_t number;
        std::string bytes;
        bool tooLong;
    };

    void scanLines(std::string_view bytes);
    template <class Lines> void scanWith(std::string_view bytes);
    void wholeLine(const char *line, std::size_t size);
    void scanAvx512(std::string_view bytes);
    void scanAvx2(std::string_view bytes);
    void appendCurrent(std::string_view piece);
    // Whether a line's quotes are balanced, when the caller already knows.
    enum class Quotes { Unknown, Even, Odd };
    void physicalLine(std::string_view bytes, std::uint64_t number, bool tooLong,
                      Quotes quotes = Quotes::Unknown);
    void record(std::string_view bytes, std::uint64_t number);
    // `passOver`: a record outside the window is skipped on its dates alone.
    // Only for a record of one line: whether a record of several lines is
    // damaged decides how the lines after its first are read, so it is
    // always decoded.
    bool decodeRecord(std::string_view bytes, HistoryLine &line, LineDamage &damage, bool &skip,
                      bool passOver);
    bool outsideWindow(std::string_view bytes) const;
    static bool skipQuickly(const QuickWindow &window, const char *line);
    static bool outsideQuickly(const QuickWindow &window, const char *line);
    void resync(LineDamage damage);
    void damaged(std::uint64_t number, LineDamage damage);

    static LineFinder bestLineFinder();

    LineFinder finder_ = bestLineFinder();
    LineHandler onLine_;
    DamageHandler onDamage_;
    bool windowSet_ = false;
    std::int64_t fromMinute_ = 0;
    std::int64_t toMinute_ = 0;
    QuickWindow quick_;

    std::uint64_t nextNumber_ = 1;
    std::string current_; // the line read so far, up to maxLineBytes
    bool currentTooLong_ = false;

    // Lines of a record whose quotes are still open.
    std::deque<PhysicalLine> pending_;
    std::size_t pendingBytes_ = 0;
    bool pendingOdd_ = false;

    // Reused from line to line, so that reading a line allocates nothing.
    std::vector<std::string_view> fields_;
    std::string unquoted_;
    HistoryLine line_;
    std::uint64_t linesRead_ = 0;
    std::uint64_t linesDamaged_ = 0;
    bool tornLastLine_ = false;
    std::size_t peakHeld_ = 0;
};

// Reads the file at `path` through `reader` in pieces of readPieceBytes
// (large enough that the calls to read() cost little, small enough to stay
// in the processor's cache while the lines are looked at). False when the
// file does not exist (no history yet); TaktomatError when it cannot be read.
constexpr std::size_t readPieceBytes = 256 * 1024;
bool readHistoryFile(const std::string &path, HistoryReader &reader);

// The short form: every good line to `onLine`, every damaged line number to
// `onDamage` (may be empty).
bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage = {});
