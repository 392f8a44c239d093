#include "historyreader.h"

#include "csvfield.h"
#include "historyfile.h"
#include "taktomaterror.h"
#include "textcodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool oddQuotes(std::string_view bytes)
{
    return (std::count(bytes.begin(), bytes.end(), '"') & 1) != 0;
}

std::string_view headerFields()
{
    const std::string &header = historyHeader();
    return std::string_view(header).substr(0, header.size() - 2);
}

} // namespace

HistoryReader::HistoryReader(LineHandler onLine, DamageHandler onDamage)
    : onLine_(std::move(onLine)), onDamage_(std::move(onDamage))
{
}

void HistoryReader::setWindow(std::int64_t fromMinute, std::int64_t toMinute)
{
    windowSet_ = true;
    fromMinute_ = fromMinute;
    toMinute_ = toMinute;
    fromText_ = LocalDateTime::fromMinuteNumber(fromMinute).iso();
    toText_ = LocalDateTime::fromMinuteNumber(toMinute).iso();
}

namespace
{

// "dddd-dd-dd dd:dd": the form of a date-time, without its calendar check.
bool dateTimeForm(const char *p)
{
    static const char form[] = "0000-00-00 00:00";
    for (int i = 0; i < 16; ++i) {
        if (form[i] == '0' ? (p[i] < '0' || p[i] > '9') : p[i] != form[i])
            return false;
    }
    return true;
}

} // namespace

// A whole line with its quotes balanced, both dates in form, and wholly before or after
// the window: nothing more of it is needed.
bool HistoryReader::skipQuickly(std::string_view line) const
{
    if (line.size() < 35 || line[16] != ';' || line[33] != ';')
        return false;
    const char *p = line.data();
    if (std::memcmp(p + 17, fromText_.data(), 16) >= 0 && std::memcmp(p, toText_.data(), 16) <= 0)
        return false;
    // Balanced quotes: the line is a record of its own, not the start of one
    // whose quoted field goes on in the next line.
    return dateTimeForm(p) && dateTimeForm(p + 17) && std::memcmp(p + 17, p, 16) >= 0 &&
           (!std::memchr(p, '"', line.size()) || !oddQuotes(line));
}

void HistoryReader::feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const void *nl = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t take =
            nl ? static_cast<std::size_t>(static_cast<const char *>(nl) - bytes.data()) + 1
               : bytes.size();
        const std::string_view piece = bytes.substr(0, take);
        bytes.remove_prefix(take);

        if (nl && current_.empty() && !currentTooLong_) {
            // The usual case: the whole line lies in this piece.
            if (windowSet_ && pending_.empty() && piece.size() <= maxLineBytes &&
                skipQuickly(piece)) {
                ++nextNumber_;
                continue;
            }
            physicalLine(piece, nextNumber_++, piece.size() > maxLineBytes);
            continue;
        }
        if (!currentTooLong_) {
            if (current_.size() + piece.size() > maxLineBytes) {
                currentTooLong_ = true;
                std::string().swap(current_);
            } else {
                current_.append(piece);
                peakHeld_ = std::max(peakHeld_, current_.size() + pendingBytes_);
            }
        }
        if (nl) {
            physicalLine(current_, nextNumber_++, currentTooLong_);
            current_.clear();
            currentTooLong_ = false;
        }
    }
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

void HistoryReader::physicalLine(std::string_view bytes, std::uint64_t number, bool tooLong)
{
    if (number == 1 && bytes.substr(0, 3) == utf8Bom)
        bytes.remove_prefix(3);

    if (pending_.empty()) {
        if (tooLong) {
            damaged(number, LineDamage::TooLong);
            return;
        }
        if (!oddQuotes(bytes)) {
            HistoryLine line;
            LineDamage damage;
            bool skip = false;
            if (!decodeRecord(bytes, line, damage, skip))
                damaged(number, damage);
            else if (!skip) {
                ++linesRead_;
                onLine_(line, number);
            }
            return;
        }
        // A quote stays open: the record goes on in the next line.
        pending_.push_back({number, std::string(bytes), false});
        pendingBytes_ = bytes.size();
        peakHeld_ = std::max(peakHeld_, pendingBytes_);
        pendingOdd_ = true;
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
    HistoryLine line;
    LineDamage damage;
    bool skip = false;
    if (!decodeRecord(joined, line, damage, skip)) {
        resync(damage);
        return;
    }
    const std::uint64_t first = pending_.front().number;
    pending_.clear();
    pendingBytes_ = 0;
    if (!skip) {
        ++linesRead_;
        onLine_(line, first);
    }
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

bool HistoryReader::decodeRecord(std::string_view bytes, HistoryLine &line, LineDamage &damage,
                                 bool &skip)
{
    // A line ends in CRLF; a bare LF (a file saved by an editor) is taken too.
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    if (bytes.empty() || (windowSet_ && outsideWindow(bytes)) || bytes == headerFields()) {
        skip = true;
        return true;
    }
    if (!splitCsvRecord(bytes, fields_))
        damage = LineDamage::Quoting;
    else if (decodeHistoryFields(fields_, line, damage))
        return true;
    if (!isValidUtf8(bytes))
        damage = LineDamage::Encoding;
    return false;
}

bool HistoryReader::outsideWindow(std::string_view bytes) const
{
    LocalDateTime begin, end;
    if (bytes.size() < 34 || bytes[16] != ';' || bytes[33] != ';' ||
        !parseIsoDateTime(bytes.substr(0, 16), begin) ||
        !parseIsoDateTime(bytes.substr(17, 16), end) || end < begin)
        return false;
    return end.minuteNumber() < fromMinute_ || begin.minuteNumber() > toMinute_;
}

void HistoryReader::damaged(std::uint64_t number, LineDamage damage)
{
    ++linesDamaged_;
    if (onDamage_)
        onDamage_(number, damage);
}

bool readHistoryFile(const std::string &path, HistoryReader &reader)
{
    // Without blocking, and only a regular file: a pipe would stop the
    // start-up in open(), a device would never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw TaktomatError(historyReadMessage(errno, path));
    }
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = ENODEV;
    if (err != 0) {
        ::close(fd);
        throw TaktomatError(historyReadMessage(err, path));
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            throw TaktomatError(historyReadMessage(err, path));
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    reader.finish();
    return true;
}

bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage)
{
    HistoryReader reader(onLine, onDamage);
    return readHistoryFile(path, reader);
}
