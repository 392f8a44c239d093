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
#include <unistd.h>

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

// A date and time as one number in the order of time, without counting days:
// 2026-06-01 08:05 is 202606010805. Cheaper than minuteNumber() for the
// window's test, which every line of the file meets.
std::int64_t timeOrder(const LocalDateTime &t)
{
    return (((std::int64_t(t.date.year) * 100 + t.date.month) * 100 + t.date.day) * 100 + t.hour) *
               100 +
           t.minute;
}

} // namespace

HistoryReader::HistoryReader(LineHandler onLine, DamageHandler onDamage)
    : onLine_(std::move(onLine)), onDamage_(std::move(onDamage))
{
}

void HistoryReader::setWindow(std::int64_t fromMinute, std::int64_t toMinute)
{
    windowSet_ = true;
    from_ = timeOrder(LocalDateTime::fromMinuteNumber(fromMinute));
    to_ = timeOrder(LocalDateTime::fromMinuteNumber(toMinute));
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
    peakHeld_ = std::max(peakHeld_, current_.size() + pendingBytes_);
}

void HistoryReader::finish()
{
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
    if (number == 1 && bytes.substr(0, 3) == utf8Bom)
        bytes.remove_prefix(3);
    LineDamage damage;

    if (pending_.empty()) {
        if (tooLong)
            damaged(number, LineDamage::TooLong);
        else if (!oddQuotes(bytes)) {
            if (!record(bytes, number, true, damage))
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
    if (!record(joined, pending_.front().number, false, damage)) {
        resync(damage);
        return;
    }
    pending_.clear();
    pendingBytes_ = 0;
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

bool HistoryReader::record(std::string_view bytes, std::uint64_t number, bool oneLine,
                           LineDamage &damage)
{
    // A line ends in CRLF; a bare LF (a file saved by an editor) is taken too.
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    if (bytes.empty() || isHistoryHeader(bytes))
        return true;

    const bool split = splitCsvRecord(bytes, fields_, unquoted_);
    if (split && decodeHistoryFields(fields_, line_, damage)) {
        if (!windowSet_ || !outside(line_.begin, line_.end)) {
            ++linesRead_;
            onLine_(line_, number);
        }
        return true;
    }
    if (oneLine && windowSet_ && datesOutsideWindow(bytes))
        return true;
    if (!split)
        damage = LineDamage::Quoting;
    if (!isValidUtf8(bytes))
        damage = LineDamage::Encoding;
    return false;
}

bool HistoryReader::outside(const LocalDateTime &begin, const LocalDateTime &end) const
{
    return timeOrder(end) < from_ || timeOrder(begin) > to_;
}

// Whether the record begins with two dates that read ("JJJJ-MM-TT hh:mm;"
// twice, real calendar days, Ende not before Beginn) and lie outside the
// window.
bool HistoryReader::datesOutsideWindow(std::string_view bytes) const
{
    LocalDateTime begin, end;
    if (bytes.size() < 34 || bytes[16] != ';' || bytes[33] != ';' ||
        !parseIsoDateTime(bytes.substr(0, 16), begin) ||
        !parseIsoDateTime(bytes.substr(17, 16), end) || end < begin)
        return false;
    return outside(begin, end);
}

void HistoryReader::damaged(std::uint64_t number, LineDamage damage)
{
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
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.get(), readPieceBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw TaktomatError(historyReadMessage(errno, path));
        if (n == 0)
            break;
        reader.feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
    }
    reader.finish();
    return true;
}

bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage)
{
    HistoryReader reader(onLine, onDamage);
    return readHistoryFile(path, reader);
}
