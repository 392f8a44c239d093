#include "historyreader.h"

#include "csvfield.h"
#include "historyfile.h"
#include "taktomaterror.h"
#include "textcodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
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

namespace
{

std::uint64_t loadWord(const char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The word's bytes in the order they stand, so that words compare as the
// bytes do.
std::uint64_t bigEndian(std::uint64_t w)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return w;
#else
    return __builtin_bswap64(w);
#endif
}

unsigned __int128 dateKey(std::uint64_t high, std::uint64_t low)
{
    return (static_cast<unsigned __int128>(bigEndian(high)) << 64) | bigEndian(low);
}

// A word whose bytes are `bytes` laid out as they stand in memory.
std::uint64_t wordOf(const unsigned char (&bytes)[8])
{
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

// Where a line ends ('\n') and where its quotes stand, as bits of a block of
// 64 bytes, so that a line costs a few bit operations instead of a pass of
// its own over its bytes.
struct BlockBits {
    std::uint64_t newlines;
    std::uint64_t quotes;
};

constexpr std::size_t blockBytes = 64;

BlockBits blockBits(const char *p)
{
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    BlockBits bits{0, 0};
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        bits.newlines |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline))))
                         << (16 * i);
        bits.quotes |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))))
                       << (16 * i);
    }
    return bits;
#else
    BlockBits bits{0, 0};
    for (std::size_t i = 0; i < blockBytes; ++i) {
        bits.newlines |= std::uint64_t(p[i] == '\n') << i;
        bits.quotes |= std::uint64_t(p[i] == '"') << i;
    }
    return bits;
#endif
}

// The last, short block: copied into a block of zeros, which holds neither
// '\n' nor '"'.
BlockBits tailBits(const char *p, std::size_t size)
{
    char block[blockBytes] = {};
    std::memcpy(block, p, size);
    return blockBits(block);
}

} // namespace

void HistoryReader::setWindow(std::int64_t fromMinute, std::int64_t toMinute)
{
    windowSet_ = true;
    fromMinute_ = fromMinute;
    toMinute_ = toMinute;

    // "JJJJ-MM-" and "TT hh:mm": digits ('0' to '9') and fixed separators.
    static const char halves[2][9] = {"0000-00-", "00 00:00"};
    for (int h = 0; h < 2; ++h) {
        unsigned char formMask[8], formBytes[8], digitAdd[8], digitMask[8];
        for (int i = 0; i < 8; ++i) {
            const bool digit = halves[h][i] == '0';
            formMask[i] = digit ? 0xF0 : 0xFF;
            formBytes[i] = digit ? 0x30 : static_cast<unsigned char>(halves[h][i]);
            digitAdd[i] = digit ? 0x06 : 0x00;
            digitMask[i] = digit ? 0x40 : 0x00;
        }
        quick_.formMask[h] = wordOf(formMask);
        quick_.formBytes[h] = wordOf(formBytes);
        quick_.digitAdd[h] = wordOf(digitAdd);
        quick_.digitMask[h] = wordOf(digitMask);
    }
    const std::string from = LocalDateTime::fromMinuteNumber(fromMinute).iso();
    const std::string to = LocalDateTime::fromMinuteNumber(toMinute).iso();
    quick_.from = dateKey(loadWord(from.data()), loadWord(from.data() + 8));
    quick_.to = dateKey(loadWord(to.data()), loadWord(to.data() + 8));
}

// A whole line of at least 35 bytes with its quotes balanced: true when both
// dates are in form ("dddd-dd-dd dd:dd", without the calendar check), Ende is
// not before Beginn and the line lies wholly before or after the window;
// nothing more of it is needed then. A byte is a digit when its high nibble
// is 3 and adding 6 does not reach 0x40; once the first holds, no addition
// carries into the next byte. Bits or-ed together, no branch.
inline bool HistoryReader::skipQuickly(const char *line) const
{
    const std::uint64_t b0 = loadWord(line), b1 = loadWord(line + 8);
    const std::uint64_t e0 = loadWord(line + 17), e1 = loadWord(line + 25);
    const QuickWindow &q = quick_;
    const std::uint64_t off =
        ((b0 & q.formMask[0]) ^ q.formBytes[0]) | ((e0 & q.formMask[0]) ^ q.formBytes[0]) |
        ((b1 & q.formMask[1]) ^ q.formBytes[1]) | ((e1 & q.formMask[1]) ^ q.formBytes[1]) |
        (((b0 + q.digitAdd[0]) | (e0 + q.digitAdd[0])) & q.digitMask[0]) |
        (((b1 + q.digitAdd[1]) | (e1 + q.digitAdd[1])) & q.digitMask[1]) |
        static_cast<unsigned char>(line[16] ^ ';') | static_cast<unsigned char>(line[33] ^ ';');
    const unsigned __int128 begin = dateKey(b0, b1), end = dateKey(e0, e1);
    return (off == 0) & (end >= begin) & ((end < q.from) | (begin > q.to));
}

void HistoryReader::feed(std::string_view bytes)
{
    if (!current_.empty() || currentTooLong_) {
        // The end of a line begun in an earlier piece.
        const void *nl = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t take =
            nl ? static_cast<std::size_t>(static_cast<const char *>(nl) - bytes.data()) + 1
               : bytes.size();
        appendCurrent(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (!nl)
            return;
        physicalLine(current_, nextNumber_++, currentTooLong_);
        current_.clear();
        currentTooLong_ = false;
    }
    scanLines(bytes);
}

inline void HistoryReader::wholeLine(const char *line, std::size_t size, bool quoteOpen)
{
    // Balanced quotes: the line is a record of its own, not the start of one
    // whose quoted field goes on in the next line.
    if (windowSet_ && !quoteOpen && size >= 35 && size <= maxLineBytes && pending_.empty() &&
        skipQuickly(line)) {
        ++nextNumber_;
        return;
    }
    physicalLine(std::string_view(line, size), nextNumber_++, size > maxLineBytes);
}

namespace
{

// The quotes from the block's start up to and including each byte, as odd
// (1) or even (0), carried on from the blocks before by `carry`. The carry
// comes from the block's parity, not from the prefix, so that one block need
// not wait for the whole of the last.
std::uint64_t quoteState(std::uint64_t quotes, std::uint64_t &carry)
{
    std::uint64_t state = quotes ^ (quotes << 1);
    state ^= state << 2;
    state ^= state << 4;
    state ^= state << 8;
    state ^= state << 16;
    state ^= state << 32;
    state ^= carry;
    carry ^= std::uint64_t(0) - static_cast<std::uint64_t>(__builtin_parityll(quotes));
    return state;
}

// A line end as its offset in the chunk, with the quote state at it in the
// top bit.
std::uint32_t lineEnd(std::size_t offset, unsigned at, std::uint64_t state)
{
    return static_cast<std::uint32_t>(offset + at) |
           static_cast<std::uint32_t>(((state >> at) & 1) << 31);
}

// The line ends of one block into `ends`, the first two without a branch
// (a block of history lines holds one or two); how many there are.
std::size_t listBlockEnds(std::uint64_t newlines, std::uint64_t state, std::size_t offset,
                          std::uint32_t *ends)
{
    const std::uint64_t top = std::uint64_t(1) << 63; // ctz of an empty word
    const std::uint64_t second = newlines & (newlines - 1);
    ends[0] = lineEnd(offset, static_cast<unsigned>(__builtin_ctzll(newlines | top)), state);
    ends[1] = lineEnd(offset, static_cast<unsigned>(__builtin_ctzll(second | top)), state);
    std::size_t count = (newlines != 0) + (second != 0);
    for (std::uint64_t rest = second & (second - 1); rest != 0; rest &= rest - 1)
        ends[count++] = lineEnd(offset, static_cast<unsigned>(__builtin_ctzll(rest)), state);
    return count;
}

// The line ends of a chunk (at most 16 KiB, so an end fits in 31 bits);
// `ends` has room for two more than its bytes.
std::size_t listLineEnds(const char *chunk, std::size_t size, std::uint64_t &carry,
                         std::uint32_t *ends)
{
    std::size_t count = 0;
    for (std::size_t base = 0; base < size; base += blockBytes) {
        const BlockBits bits = size - base >= blockBytes ? blockBits(chunk + base)
                                                         : tailBits(chunk + base, size - base);
        count += listBlockEnds(bits.newlines, quoteState(bits.quotes, carry), base, ends + count);
    }
    return count;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define HISTORY_READER_AVX2 1

// The same with 32-byte compares, the quote state by one carry-less multiply
// and the parity by popcnt, on processors that have them.
__attribute__((target("avx2,pclmul,popcnt,bmi"))) std::size_t
listLineEndsAvx2(const char *chunk, std::size_t size, std::uint64_t &carry, std::uint32_t *ends)
{
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i quote = _mm256_set1_epi8('"');
    const __m128i ones = _mm_set1_epi8(-1);
    std::size_t count = 0;
    for (std::size_t base = 0; base < size; base += blockBytes) {
        char tail[blockBytes];
        const char *p = chunk + base;
        if (size - base < blockBytes) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, p, size - base);
            p = tail;
        }
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        const std::uint64_t newlines =
            std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, newline)))) |
            std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, newline))))
                << 32;
        const std::uint64_t quotes =
            std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, quote)))) |
            std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, quote)))) << 32;
        const std::uint64_t state =
            std::uint64_t(_mm_cvtsi128_si64(
                _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(quotes)), ones, 0))) ^
            carry;
        carry ^= std::uint64_t(0) - static_cast<std::uint64_t>(__builtin_popcountll(quotes) & 1);
        count += listBlockEnds(newlines, state, base, ends + count);
    }
    return count;
}
#endif

} // namespace

// Every line that ends in `bytes` goes to wholeLine with the parity of its
// quotes; the rest is kept for the next piece. A chunk at a time, its line
// ends are first listed, and then gone through in one loop: the branches
// stay predictable.
void HistoryReader::scanLines(std::string_view bytes)
{
#ifdef HISTORY_READER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                             __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
#endif
    const char *data = bytes.data();
    const std::size_t size = bytes.size();
    ends_.resize(scanChunkBytes + 2);
    std::uint32_t *ends = ends_.data();
    std::size_t lineStart = 0;
    std::uint64_t carry = 0;      // quote state at the chunk's start
    std::uint32_t startState = 0; // quote state before lineStart
    for (std::size_t chunk = 0; chunk < size; chunk += scanChunkBytes) {
        const std::size_t chunkSize = std::min(scanChunkBytes, size - chunk);
#ifdef HISTORY_READER_AVX2
        const std::size_t count = avx2 ? listLineEndsAvx2(data + chunk, chunkSize, carry, ends)
                                       : listLineEnds(data + chunk, chunkSize, carry, ends);
#else
        const std::size_t count = listLineEnds(data + chunk, chunkSize, carry, ends);
#endif
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t end = chunk + (ends[k] & 0x7FFFFFFFu) + 1;
            const std::uint32_t state = ends[k] >> 31;
            wholeLine(data + lineStart, end - lineStart, state != startState);
            lineStart = end;
            startState = state;
        }
    }
    if (lineStart < size)
        appendCurrent(bytes.substr(lineStart));
}

// Part of a line whose end is still to come; beyond maxLineBytes only its
// length is noted.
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
            if (!decodeRecord(bytes, line, damage, skip, true))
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
    if (!decodeRecord(joined, line, damage, skip, false)) {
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
                                 bool &skip, bool passOver)
{
    // A line ends in CRLF; a bare LF (a file saved by an editor) is taken too.
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    const bool outside = windowSet_ && outsideWindow(bytes);
    if (bytes.empty() || (outside && passOver) || bytes == headerFields()) {
        skip = true;
        return true;
    }
    if (!splitCsvRecord(bytes, fields_))
        damage = LineDamage::Quoting;
    else if (decodeHistoryFields(fields_, line, damage)) {
        skip = outside;
        return true;
    }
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
    std::vector<char> buffer(readPieceBytes);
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
