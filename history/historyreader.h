#pragma once

#include "historyline.h"
#include "historyorder.h"
#include "regularfile.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads the run history as a stream of bytes, in pieces of any size, and
// hands on each good line. Memory stays bounded by the longest line it
// accepts (maxLineBytes), whatever the file's size: a longer line is skipped
// while its bytes go by, never held.
//
// A damaged line (wrong number of fields, bad date or number, unknown kind,
// not UTF-8, too long) is skipped and reported with its line number as an
// editor shows it (the header is line 1). A quoted field may span lines; a
// record that does not decode is reported at its first line and the lines
// after it are read again on their own, so a line cut off inside quotes
// never swallows the good lines that follow. The last line without a line
// break is a line cut off by a crash: it is ignored, not reported.
//
// Every line is decoded and handed on: the time sheet, the run list and the
// run keys each take what they need from all of them (a project is followed
// through the whole history, so no line can be passed over on its dates).
//
// The header row tells the file's form (HistoryForm): this program's own, or
// what a spreadsheet made of it when it saved the file back (another
// separator, Windows-1252, other dates, padded rows). Where the header is
// byte for byte this program's, the first lines tell whether a spreadsheet
// saved it all the same (Excel keeps ";" and the header, but writes German
// dates; LibreOffice may keep the dates, but gives every row its empty last
// cell): they are held until that is judged, at most judgedLines of them
// and maxLineBytes / 2 bytes. A file whose first line is a good line of the
// own form is a history whose header was taken out by hand.
//
// A spreadsheet's header is read by its column names: the history's ten
// columns (and "Notiz", where it is there) in any order among others a user
// added ("Betrag"), whose cells are passed over.
//
// The good lines also go through HistoryOrder: whether the file stands in
// the order this program writes it in is known once the file has ended.
class HistoryReader
{
public:
    using LineHandler = std::function<void(const HistoryLine &, std::uint64_t lineNumber)>;
    using DamageHandler = std::function<void(std::uint64_t lineNumber, LineDamage)>;

    static constexpr std::size_t maxLineBytes = 64 * 1024;

    HistoryReader(LineHandler onLine, DamageHandler onDamage);

    void feed(std::string_view bytes);
    void finish();

    // The form of the file read, once its first lines are judged.
    const HistoryForm &form() const { return form_; }
    // No Taktomat history: no header the reader knows (nor a good line in
    // its place), or more than half of the first judgedLines lines damaged.
    bool unreadable() const;
    // Whether lines in the own form may be appended: a readable history in
    // the own form, or an empty file. A file that is nothing but a line cut
    // off (a header torn by a crash) may not: its first line would join the
    // first one appended.
    bool appendable() const;
    // Whether form() and unreadable() are known: the first judgedLines lines
    // are read, or the file has ended.
    bool judged() const;
    static constexpr std::uint64_t judgedLines = 100;
    // Whether the header row names the history's columns: such a file is a
    // history, however many of its lines are damaged.
    bool namesColumns() const { return namesColumns_; }
    // The order of the good lines read so far.
    const HistoryOrder &order() const { return order_; }

    std::uint64_t linesDamaged() const { return linesDamaged_; }
    bool tornLastLine() const { return tornLastLine_; }
    // The most bytes of lines held at any one time (the memory bound).
    std::size_t peakHeld() const { return peakHeld_; }

private:
    struct PhysicalLine {
        std::uint64_t number;
        std::string bytes;
        bool tooLong;
    };

    void appendCurrent(std::string_view piece);
    void physicalLine(std::string_view bytes, std::uint64_t number, bool tooLong);
    bool readHeader(std::string_view bytes);
    bool findColumns(std::size_t count);
    // The fields of the record in the history's order, from a header whose
    // columns stand elsewhere; false when one of the ten is missing.
    bool orderFields();
    void hold(std::string_view bytes, std::uint64_t number, bool tooLong);
    void judgeHeldLines();
    void tally(std::uint64_t number, bool damaged);
    // A whole record: handed on, or reported as damaged (false, with the
    // damage).
    bool record(std::string_view bytes, std::uint64_t number, LineDamage &damage);
    void resync(LineDamage damage);
    void damaged(std::uint64_t number, LineDamage damage);

    LineHandler onLine_;
    DamageHandler onDamage_;

    std::uint64_t nextNumber_ = 1;
    std::string current_; // a line begun in an earlier piece, up to maxLineBytes
    bool currentTooLong_ = false;

    // Lines of a record whose quotes are still open.
    std::deque<PhysicalLine> pending_;
    std::size_t pendingBytes_ = 0;
    bool pendingOdd_ = false;

    HistoryForm form_;
    bool namesColumns_ = false;
    // Where the header has the history's columns in another place or among
    // others: the field of each column of the history, or noColumn.
    static constexpr std::size_t noColumn = static_cast<std::size_t>(-1);
    bool columnsMoved_ = false;
    std::array<std::size_t, historyColumnCount> columnAt_{};
    std::vector<std::string_view> ordered_;
    HistoryOrder order_;
    bool lineSeen_ = false;
    bool known_ = false;   // a header read, or a good first line
    bool holding_ = false; // the lines after an own header wait for judging
    std::deque<PhysicalLine> held_;
    std::size_t heldBytes_ = 0;
    std::uint64_t earlyRecords_ = 0; // among the first judgedLines lines
    std::uint64_t earlyDamaged_ = 0;
    bool finished_ = false;

    // Reused from line to line.
    std::vector<std::string_view> fields_;
    std::string unquoted_;
    std::string utf8_; // a Windows-1252 record as UTF-8
    HistoryLine line_;

    std::uint64_t linesDamaged_ = 0;
    bool tornLastLine_ = false;
    std::size_t peakHeld_ = 0;
};

// Reads the file at `path` through `reader` in pieces of readPieceBytes
// (regularfile.h). False when the file does not exist (no history yet);
// TaktomatError (German, naming the history) when it cannot be read.
bool readHistoryFile(const std::string &path, HistoryReader &reader);

// Feeds the next piece of the open history file `fd` to `reader`, read into
// `buffer` of readPieceBytes; false at its end (the reader is not finished).
// TaktomatError as above.
bool feedHistoryPiece(int fd, char *buffer, HistoryReader &reader, const std::string &path);

// The short form: every good line to `onLine`, every damaged line number to
// `onDamage` (may be empty).
bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage = {});
