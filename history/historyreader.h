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
    bool windowSet() const { return windowSet_; }
    // Where a line that begins with these bytes lies by its Beginn: before
    // the window's first minute (-1), after its last (1), or in it, or not
    // to be told from these bytes, or no window (0). A line before it may
    // still reach into it by its Ende.
    int sideOfWindow(std::string_view lineStart) const;

    // How line ends are looked for: with the widest compares the processor
    // has, or with a narrower one (the tests read the same bytes with each).
    enum class LineFinder { Plain, Avx2, Avx512 };
    static std::vector<LineFinder> lineFinders(); // those this processor has
    void useLineFinder(LineFinder finder) { finder_ = finder; }

    void feed(std::string_view bytes);
    void finish();

    // Reading one file on two threads (readHistoryFile): the reader of the
    // lines after a point between two records takes this one's window and
    // way of finding line ends; its first line is not the file's first, so a
    // byte-order mark there is not taken for one.
    void readAsRestOf(const HistoryReader &first);
    // Whether the bytes fed so far end with a whole record: then the lines
    // after them read the same on their own.
    bool betweenRecords() const { return current_.empty() && !currentTooLong_ && pending_.empty(); }
    // What the reader of the rest handed on, kept in the order it came: the
    // lines with their names one after another in one string, so that
    // holding a line allocates nothing of its own.
    class HeldLines
    {
    public:
        void line(const HistoryLine &line, std::uint64_t lineNumber);
        void damage(std::uint64_t lineNumber, LineDamage damage);
        std::size_t size() const { return held_.size(); }
        void release();

    private:
        friend class HistoryReader;
        struct Held {
            std::uint64_t lineNumber; // counted from the rest's first line
            bool damaged;
            LineDamage damage;
            HistoryKind kind;
            LocalDateTime begin, end;
            std::int32_t row, counted, before, after, taktRund, sumRund;
            std::uint32_t nameSize, noteSize; // both in names_, one after the other
        };
        std::vector<Held> held_;
        std::string names_;
    };
    // Hands on the rest's lines and damages as if this reader had read them
    // after its own, with their numbers in the whole file.
    void takeOverRest(const HistoryReader &rest, const HeldLines &held);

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
    // `passOver`: a record outside the window is skipped on its dates alone.
    // Only for a record of one line: whether a record of several lines is
    // damaged decides how the lines after its first are read, so it is
    // always decoded.
    bool decodeRecord(std::string_view bytes, HistoryLine &line, LineDamage &damage, bool &skip,
                      bool passOver);
    bool outsideWindow(std::string_view bytes) const;
    // Whether a line of these dates lies wholly before or after the window.
    bool outside(const LocalDateTime &begin, const LocalDateTime &end) const;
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
    bool atFileStart_ = true; // line 1 may begin with the byte-order mark
    std::string current_;     // the line read so far, up to maxLineBytes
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
//
// A large file read through a window (a time sheet) is cut into parts at
// line ends and read by two threads at once; the lines reach `reader`'s
// handlers on the calling thread, in the file's order, exactly as a read by
// one thread gives them.
constexpr std::size_t readPieceBytes = 256 * 1024;
struct HistoryFileRead {
    // From this size on, a read with a window is shared by two threads.
    std::uint64_t inTwoFromBytes = 4 * 1024 * 1024;
    // Parts of about this size (at most maxParts of them), so that the two
    // threads end close together.
    std::uint64_t partBytes = 4 * 1024 * 1024;
    static constexpr std::uint64_t maxParts = 32;
    // The most lines and damages the parts may hold for the calling thread
    // at one time, all together; beyond it (a window of years) the calling
    // thread reads on by itself from the part that met the limit.
    std::size_t restLimit = 32 * 1024;
};
bool readHistoryFile(const std::string &path, HistoryReader &reader,
                     const HistoryFileRead &how = {});

// The short form: every good line to `onLine`, every damaged line number to
// `onDamage` (may be empty).
bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage = {});
