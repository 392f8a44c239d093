#include "historyreader.h"

#include "csvfield.h"
#include "historyfile.h"
#include "regularfile.h"
#include "taktomaterror.h"
#include "textcodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>

namespace
{

bool oddQuotes(std::string_view bytes)
{
    // Most lines hold no quote or two: hop from one to the next.
    bool odd = false;
    for (std::size_t at = bytes.find('"'); at != std::string_view::npos;
         at = bytes.find('"', at + 1))
        odd = !odd;
    return odd;
}

std::string_view withoutLineEnd(std::string_view bytes)
{
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    return bytes;
}

// The column names of the header row, UTF-8.
const std::vector<std::string> &headerNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string_view> fields;
        std::string unquoted;
        const std::string &header = historyHeader();
        splitCsvRecord(withoutLineEnd(header), fields, unquoted);
        return std::vector<std::string>(fields.begin(), fields.end());
    }();
    return names;
}

} // namespace

HistoryReader::HistoryReader(LineHandler onLine, DamageHandler onDamage)
    : onLine_(std::move(onLine)), onDamage_(std::move(onDamage))
{
}

// Each line that ends in `bytes` goes on to physicalLine: where it stands when
// it lies in this piece whole, else joined to its start from earlier pieces.
// The rest waits for the next piece.
void HistoryReader::feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto *nl = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        if (!nl) {
            appendCurrent(bytes);
            return;
        }
        const std::string_view line =
            bytes.substr(0, static_cast<std::size_t>(nl - bytes.data()) + 1);
        bytes.remove_prefix(line.size());
        if (current_.empty() && !currentTooLong_) {
            physicalLine(line, nextNumber_++, line.size() > maxLineBytes);
            continue;
        }
        appendCurrent(line);
        physicalLine(current_, nextNumber_++, currentTooLong_);
        current_.clear();
        currentTooLong_ = false;
    }
}

// Part of a line whose end is still to come; beyond maxLineBytes only the
// fact that it is too long is kept.
void HistoryReader::appendCurrent(std::string_view piece)
{
    if (currentTooLong_)
        return;
    if (current_.size() + piece.size() > maxLineBytes) {
        currentTooLong_ = true;
        std::string().swap(current_);
        return;
    }
    current_.append(piece);
    peakHeld_ = std::max(peakHeld_, current_.size() + pendingBytes_ + heldBytes_);
}

void HistoryReader::finish()
{
    if (holding_)
        judgeHeldLines();
    finished_ = true;
    if (!current_.empty() || currentTooLong_) {
        tornLastLine_ = true;
        ++nextNumber_;
        std::string().swap(current_);
        currentTooLong_ = false;
    }
    while (!pending_.empty())
        resync(LineDamage::Quoting);
}

// One line of the file, its line end included. A line with an odd number of
// quotes opens a quoted field, which the next lines go on until the quotes
// are even again; then the lines are read as one record.
void HistoryReader::physicalLine(std::string_view bytes, std::uint64_t number, bool tooLong)
{
    // The header row; or in its place a good line of the own form (a header
    // taken out by hand: record() tells); anything else makes the file no
    // history.
    if (number == 1) {
        lineSeen_ = true;
        if (bytes.substr(0, 3) == utf8Bom)
            bytes.remove_prefix(3);
        if (!tooLong && readHeader(bytes)) {
            tally(1, false);
            return;
        }
    }
    if (holding_) {
        hold(bytes, number, tooLong);
        return;
    }
    LineDamage damage;

    if (pending_.empty()) {
        if (tooLong)
            damaged(number, LineDamage::TooLong);
        else if (!oddQuotes(bytes)) {
            if (!record(bytes, number, damage))
                damaged(number, damage);
        } else {
            pending_.push_back({number, std::string(bytes), false});
            pendingBytes_ = bytes.size();
            peakHeld_ = std::max(peakHeld_, pendingBytes_);
            pendingOdd_ = true;
        }
        return;
    }

    pending_.push_back({number, tooLong ? std::string() : std::string(bytes), tooLong});
    pendingBytes_ += tooLong ? 0 : bytes.size();
    peakHeld_ = std::max(peakHeld_, pendingBytes_);
    if (tooLong || pendingBytes_ > maxLineBytes) {
        resync(LineDamage::Quoting);
        return;
    }
    if (oddQuotes(bytes))
        pendingOdd_ = !pendingOdd_;
    if (pendingOdd_)
        return;

    std::string joined;
    joined.reserve(pendingBytes_);
    for (const PhysicalLine &l : pending_)
        joined += l.bytes;
    if (!record(joined, pending_.front().number, damage)) {
        resync(damage);
        return;
    }
    pending_.clear();
    pendingBytes_ = 0;
}

// Which of the header rows this is, and in what form: the separator that
// splits it into the column names, UTF-8 or else Windows-1252, and whether
// it is this program's own header byte for byte (then the first lines are
// held to judge the rest). A spreadsheet may quote names and pad the row
// with empty cells.
bool HistoryReader::readHeader(std::string_view bytes)
{
    const std::string_view record = withoutLineEnd(bytes);
    const bool crLf = bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
    const bool utf8 = isValidUtf8(record);
    const std::string text = utf8 ? std::string(record) : cp1252ToUtf8(record);
    for (const char separator : {';', ',', '\t'}) {
        if (!splitCsvRecord(text, fields_, unquoted_, separator))
            continue;
        std::size_t count = fields_.size();
        while (count > historyColumnCountWithoutNote && fields_[count - 1].empty())
            --count;
        if (!findColumns(count))
            continue;
        known_ = true;
        namesColumns_ = true;
        form_.separator = separator;
        form_.windows1252 = !utf8;
        holding_ = !columnsMoved_ && crLf && isHistoryHeader(record);
        form_.spreadsheet = !holding_;
        return true;
    }
    return false;
}

// The history's columns among the header's first `count` names (the first
// of a name that stands twice). Where they stand in their own places with
// nothing after them (this program's header, or the older one of ten), the
// fields are read where they are; else each record is put in order first.
bool HistoryReader::findColumns(std::size_t count)
{
    const std::vector<std::string> &names = headerNames();
    columnAt_.fill(noColumn);
    for (std::size_t f = 0; f < count; ++f)
        for (std::size_t c = 0; c < names.size(); ++c)
            if (columnAt_[c] == noColumn && fields_[f] == names[c]) {
                columnAt_[c] = f;
                break;
            }
    for (std::size_t c = 0; c < historyColumnCountWithoutNote; ++c)
        if (columnAt_[c] == noColumn)
            return false;
    bool inPlace = count == historyColumnCount || count == historyColumnCountWithoutNote;
    for (std::size_t c = 0; c < historyColumnCount && inPlace; ++c)
        inPlace = columnAt_[c] == c ||
                  (c == historyColumnCountWithoutNote && count == historyColumnCountWithoutNote);
    columnsMoved_ = !inPlace;
    return true;
}

bool HistoryReader::orderFields()
{
    ordered_.assign(historyColumnCount, std::string_view());
    for (std::size_t c = 0; c < historyColumnCount; ++c) {
        const std::size_t f = columnAt_[c];
        if (f < fields_.size())
            ordered_[c] = fields_[f];
        else if (c < historyColumnCountWithoutNote)
            return false; // a row cut short before one of the ten
    }
    return true;
}

void HistoryReader::hold(std::string_view bytes, std::uint64_t number, bool tooLong)
{
    held_.push_back({number, tooLong ? std::string() : std::string(bytes), tooLong});
    heldBytes_ += held_.back().bytes.size();
    peakHeld_ = std::max(peakHeld_, heldBytes_);
    if (number >= judgedLines || heldBytes_ >= maxLineBytes / 2)
        judgeHeldLines();
}

// Under this program's own header, a spreadsheet shows itself in the lines:
// dates in another form in most of them (one changed by hand in an editor is
// damage), or rows padded to eleven cells where this program writes ten. Two
// such rows and not one of ten fields: one could be a line cut off by a crash
// and closed with ";" (HistoryAppender), which is damage. Then the held
// lines are read in the form judged.
void HistoryReader::judgeHeldLines()
{
    bool tenFields = false;
    std::size_t emptyNotes = 0, isoDates = 0, otherDates = 0;
    for (const PhysicalLine &l : held_) {
        if (l.tooLong || oddQuotes(l.bytes) ||
            !splitCsvRecord(withoutLineEnd(l.bytes), fields_, unquoted_))
            continue;
        tenFields |= fields_.size() == historyColumnCountWithoutNote;
        emptyNotes += fields_.size() == historyColumnCount && fields_.back().empty();
        LocalDateTime t;
        if (parseIsoDateTime(fields_[HistoryColumn::Begin], t))
            ++isoDates;
        else if (parseSpreadsheetDateTime(fields_[HistoryColumn::Begin], t))
            ++otherDates;
    }
    form_.spreadsheet = otherDates > isoDates || (!tenFields && emptyNotes >= 2);
    holding_ = false;
    std::deque<PhysicalLine> lines;
    lines.swap(held_);
    heldBytes_ = 0;
    for (const PhysicalLine &l : lines)
        physicalLine(l.bytes, l.number, l.tooLong);
}

bool HistoryReader::unreadable() const
{
    return lineSeen_ && (!known_ || earlyDamaged_ * 2 > earlyRecords_);
}

bool HistoryReader::appendable() const
{
    return !unreadable() && form_.own() && (lineSeen_ || !tornLastLine_);
}

bool HistoryReader::judged() const
{
    return finished_ || (lineSeen_ && !holding_ && pending_.empty() && nextNumber_ > judgedLines);
}

void HistoryReader::tally(std::uint64_t number, bool damaged)
{
    if (number > judgedLines)
        return;
    ++earlyRecords_;
    earlyDamaged_ += damaged;
}

// The record that begins at the first pending line does not decode: that
// line is damaged, and the lines after it are read again on their own.
void HistoryReader::resync(LineDamage damage)
{
    std::deque<PhysicalLine> rest;
    rest.swap(pending_);
    damaged(rest.front().number, damage);
    rest.pop_front();
    pendingBytes_ = 0;
    pendingOdd_ = false;
    for (const PhysicalLine &l : rest)
        physicalLine(l.bytes, l.number, l.tooLong);
}

bool HistoryReader::record(std::string_view bytes, std::uint64_t number, LineDamage &damage)
{
    // A line ends in CRLF; a bare LF (a file saved by an editor) is taken too.
    bytes = withoutLineEnd(bytes);
    if (bytes.empty())
        return true;
    // Every line meets this test: only one that begins as the header does
    // is compared with it.
    if (bytes.front() == 'B' && isHistoryHeader(bytes)) {
        tally(number, false);
        return true;
    }
    // Windows-1252 is read as UTF-8: the separators and quotes are the same
    // bytes in both.
    if (form_.windows1252) {
        utf8_.clear();
        appendCp1252AsUtf8(utf8_, bytes);
        bytes = utf8_;
    }

    bool decoded;
    if (!columnsMoved_) {
        decoded = decodeHistoryRecord(bytes, line_, damage, form_, unquoted_);
    } else {
        const bool split = splitCsvRecord(bytes, fields_, unquoted_, form_.separator);
        const bool placed = split && orderFields();
        decoded = placed && decodeHistoryFields(ordered_, line_, damage, form_);
        if (!split)
            damage = LineDamage::Quoting;
        else if (!placed)
            damage = LineDamage::FieldCount;
    }
    if (decoded) {
        tally(number, false);
        known_ |= number == 1;
        order_.add(line_, number);
        onLine_(line_, number);
        return true;
    }
    if (!isValidUtf8(bytes))
        damage = LineDamage::Encoding;
    return false;
}

void HistoryReader::damaged(std::uint64_t number, LineDamage damage)
{
    tally(number, true);
    ++linesDamaged_;
    if (onDamage_)
        onDamage_(number, damage);
}

bool readHistoryFile(const std::string &path, HistoryReader &reader)
{
    // Only a regular file, opened without waiting: a pipe would stop the
    // start-up in open(), a device would never end.
    const FileDescriptor file = openRegularFile(path, O_RDONLY, ENODEV);
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return false;
        throw TaktomatError(historyReadMessage(errno, path));
    }
    const auto buffer = std::make_unique<char[]>(readPieceBytes);
    while (feedHistoryPiece(file.get(), buffer.get(), reader, path)) {
    }
    reader.finish();
    return true;
}

bool feedHistoryPiece(int fd, char *buffer, HistoryReader &reader, const std::string &path)
{
    std::size_t got;
    try {
        got = readPiece(fd, buffer, readPieceBytes, path);
    } catch (const TaktomatError &e) {
        // The read says why in the table's words; the history speaks German.
        throw TaktomatError(historyReadMessage(e.systemError(), path));
    }
    reader.feed(std::string_view(buffer, got));
    return got > 0;
}

bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage)
{
    HistoryReader reader(onLine, onDamage);
    return readHistoryFile(path, reader);
}
