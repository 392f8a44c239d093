#include "historyreader.h"

#include "csvfield.h"
#include "textcodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

bool oddQuotes(std::string_view bytes)
{
    return (std::count(bytes.begin(), bytes.end(), '"') & 1) != 0;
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

// The end of the line that begins at `p`, looked for in the next
// lineSpan bytes (which must be readable), and whether its quotes are
// balanced: a line found at once costs a few compares of whole 64-byte
// blocks, with no loop over its bytes and no branch that depends on them.
struct LineEnd {
    std::size_t size; // 0: no line end in the span
    bool balanced;
};

constexpr std::size_t lineSpan = 128;

// The end from two 64-bit masks of line ends and of quotes over the span.
inline LineEnd endFromMasks(std::uint64_t newlinesLo, std::uint64_t newlinesHi,
                            std::uint64_t quotesLo, std::uint64_t quotesHi)
{
    if (newlinesLo != 0) {
        const unsigned at = static_cast<unsigned>(__builtin_ctzll(newlinesLo));
        const std::uint64_t upTo = (std::uint64_t(2) << at) - 1; // bits 0..at
        return {at + 1u, (__builtin_popcountll(quotesLo & upTo) & 1) == 0};
    }
    if (newlinesHi != 0) {
        const unsigned at = static_cast<unsigned>(__builtin_ctzll(newlinesHi));
        const std::uint64_t upTo = (std::uint64_t(2) << at) - 1;
        return {65u + at,
                ((__builtin_popcountll(quotesLo) + __builtin_popcountll(quotesHi & upTo)) & 1) ==
                    0};
    }
    return {0, false};
}

// Where the line ends and the quotes stand in 64 bytes, one bit a byte.
struct BlockMarks {
    std::uint64_t newlines, quotes;
};

// The bytes the two dates may hold, position by position, for a compare of
// whole blocks: a digit from '0' to '9', a separator only itself; the rest of
// the block anything.
struct DateBounds {
    alignas(64) unsigned char low[64];
    alignas(64) unsigned char high[64];
    DateBounds()
    {
        const char form[] = "0000-00-00 00:00;0000-00-00 00:00;";
        for (std::size_t i = 0; i < 64; ++i) {
            const bool inForm = i < sizeof form - 1;
            const bool digit = inForm && form[i] == '0';
            low[i] = !inForm ? 0x00 : digit ? '0' : static_cast<unsigned char>(form[i]);
            high[i] = !inForm ? 0xFF : digit ? '9' : static_cast<unsigned char>(form[i]);
        }
    }
};
const DateBounds dateBounds;

// Any processor.
struct PlainLines {
    static LineEnd find(const char *p)
    {
        const void *nl = std::memchr(p, '\n', lineSpan);
        if (!nl)
            return {0, false};
        const std::size_t size = static_cast<std::size_t>(static_cast<const char *>(nl) - p) + 1;
        return {size, (std::count(p, p + size, '"') & 1) == 0};
    }
    static bool datesInForm(const HistoryReader::QuickWindow &q, const char *line)
    {
        return HistoryReader::datesInForm(q, line);
    }
    static BlockMarks marks(const char *p)
    {
        BlockMarks m{0, 0};
        for (unsigned i = 0; i < 64; ++i) {
            m.newlines |= std::uint64_t(p[i] == '\n') << i;
            m.quotes |= std::uint64_t(p[i] == '"') << i;
        }
        return m;
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define HISTORY_READER_X86 1

struct Avx2Lines {
    __attribute__((target("avx2,popcnt"))) static std::uint64_t mask(const char *p, char c)
    {
        const __m256i v = _mm256_set1_epi8(c);
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, v)))) |
               std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, v)))) << 32;
    }
    __attribute__((target("avx2,popcnt"))) static LineEnd find(const char *p)
    {
        return endFromMasks(mask(p, '\n'), mask(p + 64, '\n'), mask(p, '"'), mask(p + 64, '"'));
    }
    __attribute__((target("avx2"))) static BlockMarks marks(const char *p)
    {
        return {mask(p, '\n'), mask(p, '"')};
    }
    // Bytes 0 to 31 in one compare each way (signed: every allowed byte is
    // below 0x80, every byte above is negative and fails), 32 and 33 alone.
    __attribute__((target("avx2"))) static bool datesInForm(const HistoryReader::QuickWindow &,
                                                            const char *line)
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(line));
        const __m256i one = _mm256_set1_epi8(1);
        const __m256i below = _mm256_sub_epi8(
            _mm256_load_si256(reinterpret_cast<const __m256i *>(dateBounds.low)), one);
        const __m256i above = _mm256_add_epi8(
            _mm256_load_si256(reinterpret_cast<const __m256i *>(dateBounds.high)), one);
        const __m256i in =
            _mm256_and_si256(_mm256_cmpgt_epi8(v, below), _mm256_cmpgt_epi8(above, v));
        return _mm256_movemask_epi8(in) == -1 && line[32] >= '0' && line[32] <= '9' &&
               line[33] == ';';
    }
};

struct Avx512Lines {
    __attribute__((target("avx512f,avx512bw,popcnt"))) static LineEnd find(const char *p)
    {
        const __m512i newline = _mm512_set1_epi8('\n');
        const __m512i quote = _mm512_set1_epi8('"');
        const __m512i lo = _mm512_loadu_si512(p);
        const __m512i hi = _mm512_loadu_si512(p + 64);
        return endFromMasks(_mm512_cmpeq_epi8_mask(lo, newline),
                            _mm512_cmpeq_epi8_mask(hi, newline), _mm512_cmpeq_epi8_mask(lo, quote),
                            _mm512_cmpeq_epi8_mask(hi, quote));
    }
    __attribute__((target("avx512f,avx512bw"))) static BlockMarks marks(const char *p)
    {
        const __m512i v = _mm512_loadu_si512(p);
        return {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')),
                _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"'))};
    }
    __attribute__((target("avx512f,avx512bw"))) static bool
    datesInForm(const HistoryReader::QuickWindow &, const char *line)
    {
        const __m512i v = _mm512_loadu_si512(line);
        const __mmask64 in = _mm512_cmpge_epu8_mask(v, _mm512_load_si512(dateBounds.low)) &
                             _mm512_cmple_epu8_mask(v, _mm512_load_si512(dateBounds.high));
        return in == ~__mmask64(0);
    }
};
#endif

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

// A whole line of at least 35 bytes with its quotes balanced is passed over
// when both dates are in form ("dddd-dd-dd dd:dd;" twice, without the
// calendar check), Ende is not before Beginn and the line lies wholly before
// or after the window; nothing more of it is needed then.

// The form, in 8-byte words: a byte is a digit when its high nibble is 3 and
// adding 6 does not reach 0x40; once the first holds, no addition carries
// into the next byte. Bits or-ed together, no branch.
inline bool HistoryReader::datesInForm(const QuickWindow &q, const char *line)
{
    const std::uint64_t b0 = loadWord(line), b1 = loadWord(line + 8);
    const std::uint64_t e0 = loadWord(line + 17), e1 = loadWord(line + 25);
    const std::uint64_t off =
        ((b0 & q.formMask[0]) ^ q.formBytes[0]) | ((e0 & q.formMask[0]) ^ q.formBytes[0]) |
        ((b1 & q.formMask[1]) ^ q.formBytes[1]) | ((e1 & q.formMask[1]) ^ q.formBytes[1]) |
        (((b0 + q.digitAdd[0]) | (e0 + q.digitAdd[0])) & q.digitMask[0]) |
        (((b1 + q.digitAdd[1]) | (e1 + q.digitAdd[1])) & q.digitMask[1]) |
        static_cast<unsigned char>(line[16] ^ ';') | static_cast<unsigned char>(line[33] ^ ';');
    return off == 0;
}

// The order, on the dates' bytes: ISO date-times sort as their bytes do.
inline bool HistoryReader::outsideQuickly(const QuickWindow &q, const char *line)
{
    const unsigned __int128 begin = dateKey(loadWord(line), loadWord(line + 8));
    const unsigned __int128 end = dateKey(loadWord(line + 17), loadWord(line + 25));
    return (end >= begin) & ((end < q.from) | (begin > q.to));
}

inline bool HistoryReader::skipQuickly(const QuickWindow &q, const char *line)
{
    return datesInForm(q, line) && outsideQuickly(q, line);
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

// Every line that ends in `bytes` is passed over on its dates or goes to
// physicalLine; the rest is kept for the next piece. Line by line: a line
// whose end lies within lineSpan bytes is found with a few compares; the
// values the loop needs stay in registers, and only a line that is not
// passed over leaves the loop.
template <class Lines> inline void HistoryReader::scanWith(std::string_view bytes)
{
    const char *data = bytes.data();
    const std::size_t size = bytes.size();
    const QuickWindow window = quick_;
    std::uint64_t number = nextNumber_;
    bool quick = windowSet_ && pending_.empty();
    std::size_t start = 0;
    while (size - start >= lineSpan) {
        const char *line = data + start;
        // Two dates in form hold neither a line end nor a quote: the end is
        // looked for in the 64 bytes after them, and the quotes counted there.
        const bool inForm = quick && Lines::datesInForm(window, line);
        if (inForm) {
            const BlockMarks after = Lines::marks(line + 34);
            if (after.newlines != 0) {
                const unsigned at = static_cast<unsigned>(__builtin_ctzll(after.newlines));
                const std::uint64_t upTo = (std::uint64_t(2) << at) - 1;
                const bool balanced = (__builtin_popcountll(after.quotes & upTo) & 1) == 0;
                const std::size_t lineSize = 35 + at;
                start += lineSize;
                if (balanced && outsideQuickly(window, line)) {
                    ++number;
                    continue;
                }
                nextNumber_ = number;
                physicalLine(std::string_view(line, lineSize), nextNumber_++, false,
                             balanced ? Quotes::Even : Quotes::Odd);
                number = nextNumber_;
                quick = windowSet_ && pending_.empty();
                continue;
            }
        }
        // A longer line, or one whose dates are not in form.
        const LineEnd end = Lines::find(line);
        std::size_t lineSize = end.size;
        if (lineSize >= 35 && inForm && end.balanced && outsideQuickly(window, line)) {
            ++number;
            start += lineSize;
            continue;
        }
        if (lineSize == 0) {
            // A line longer than the look ahead: found the plain way.
            const void *nl = std::memchr(line + lineSpan, '\n', size - start - lineSpan);
            if (!nl)
                break;
            lineSize = static_cast<std::size_t>(static_cast<const char *>(nl) - line) + 1;
        }
        nextNumber_ = number;
        if (end.size != 0) // not to be passed over: read in full, its quotes known
            physicalLine(std::string_view(line, lineSize), nextNumber_++, false,
                         end.balanced ? Quotes::Even : Quotes::Odd);
        else
            wholeLine(line, lineSize);
        number = nextNumber_;
        quick = windowSet_ && pending_.empty();
        start += lineSize;
    }
    nextNumber_ = number;
    // The last lines of the piece, too close to its end for the look ahead.
    while (start < size) {
        const void *nl = std::memchr(data + start, '\n', size - start);
        if (!nl)
            break;
        const std::size_t lineSize =
            static_cast<std::size_t>(static_cast<const char *>(nl) - (data + start)) + 1;
        wholeLine(data + start, lineSize);
        start += lineSize;
    }
    if (start < size)
        appendCurrent(bytes.substr(start));
}

// A line found the slow way: passed over on its dates when it can be, else
// read in full.
__attribute__((noinline)) void HistoryReader::wholeLine(const char *line, std::size_t size)
{
    if (windowSet_ && pending_.empty() && size >= 35 && size <= maxLineBytes &&
        !oddQuotes(std::string_view(line, size)) && skipQuickly(quick_, line)) {
        ++nextNumber_;
        return;
    }
    physicalLine(std::string_view(line, size), nextNumber_++, size > maxLineBytes);
}

#ifdef HISTORY_READER_X86
__attribute__((target("avx512f,avx512bw,popcnt"), flatten)) void
HistoryReader::scanAvx512(std::string_view bytes)
{
    scanWith<Avx512Lines>(bytes);
}

__attribute__((target("avx2,popcnt"), flatten)) void HistoryReader::scanAvx2(std::string_view bytes)
{
    scanWith<Avx2Lines>(bytes);
}
#endif

std::vector<HistoryReader::LineFinder> HistoryReader::lineFinders()
{
    std::vector<LineFinder> finders{LineFinder::Plain};
#ifdef HISTORY_READER_X86
    if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("avx2"))
        finders.push_back(LineFinder::Avx2);
    if (__builtin_cpu_supports("popcnt") && __builtin_cpu_supports("avx512bw"))
        finders.push_back(LineFinder::Avx512);
#endif
    return finders;
}

HistoryReader::LineFinder HistoryReader::bestLineFinder()
{
    static const LineFinder best = lineFinders().back();
    return best;
}

void HistoryReader::scanLines(std::string_view bytes)
{
    switch (finder_) {
#ifdef HISTORY_READER_X86
    case LineFinder::Avx512:
        return scanAvx512(bytes);
    case LineFinder::Avx2:
        return scanAvx2(bytes);
#endif
    default:
        return scanWith<PlainLines>(bytes);
    }
}

// Part of a line whose end is still to come; beyond maxLineBytes only its
// length is noted.
__attribute__((noinline)) void HistoryReader::appendCurrent(std::string_view piece)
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

__attribute__((noinline)) void HistoryReader::physicalLine(std::string_view bytes,
                                                           std::uint64_t number, bool tooLong,
                                                           Quotes quotes)
{
    if (number == 1 && atFileStart_ && bytes.substr(0, 3) == utf8Bom)
        bytes.remove_prefix(3);
    const auto odd = [&] {
        return quotes == Quotes::Unknown ? oddQuotes(bytes) : quotes == Quotes::Odd;
    };

    if (pending_.empty()) {
        if (tooLong) {
            damaged(number, LineDamage::TooLong);
            return;
        }
        if (!odd()) {
            HistoryLine &line = line_;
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
    if (odd())
        pendingOdd_ = !pendingOdd_;
    if (pendingOdd_)
        return;

    std::string joined;
    joined.reserve(pendingBytes_);
    for (const PhysicalLine &l : pending_)
        joined += l.bytes;
    HistoryLine &line = line_;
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
    if (bytes.empty() || isHistoryHeader(bytes)) {
        skip = true;
        return true;
    }
    // A good line is outside the window by its dates as read; a line that
    // does not read is passed over all the same when its dates can be read
    // and lie outside, and is named as damaged otherwise.
    bool read = decodeWrittenRecord(bytes, line, unquoted_);
    bool split = true;
    if (!read) {
        split = splitCsvRecord(bytes, fields_, unquoted_);
        read = split && decodeHistoryFields(fields_, line, damage);
    }
    if (read) {
        skip = windowSet_ && outside(line.begin, line.end);
        return true;
    }
    if (passOver && windowSet_ && outsideWindow(bytes)) {
        skip = true;
        return true;
    }
    if (!split)
        damage = LineDamage::Quoting;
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
    return outside(begin, end);
}

bool HistoryReader::outside(const LocalDateTime &begin, const LocalDateTime &end) const
{
    return end.minuteNumber() < fromMinute_ || begin.minuteNumber() > toMinute_;
}

int HistoryReader::sideOfWindow(std::string_view lineStart) const
{
    LocalDateTime begin;
    if (!windowSet_ || lineStart.size() < 16 || !parseIsoDateTime(lineStart.substr(0, 16), begin))
        return 0;
    const std::int64_t minute = begin.minuteNumber();
    return minute < fromMinute_ ? -1 : minute > toMinute_ ? 1 : 0;
}

void HistoryReader::readAsRestOf(const HistoryReader &first)
{
    finder_ = first.finder_;
    if (first.windowSet_)
        setWindow(first.fromMinute_, first.toMinute_);
    atFileStart_ = false;
}

void HistoryReader::HeldLines::line(const HistoryLine &line, std::uint64_t lineNumber)
{
    held_.push_back({lineNumber, false, LineDamage::FieldCount, line.kind, line.begin, line.end,
                     line.row, line.counted, line.before, line.after, line.taktRund, line.sumRund,
                     static_cast<std::uint32_t>(line.name.size()),
                     static_cast<std::uint32_t>(line.note.size())});
    names_ += line.name;
    names_ += line.note;
}

void HistoryReader::HeldLines::damage(std::uint64_t lineNumber, LineDamage damage)
{
    held_.push_back({lineNumber, true, damage, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0});
}

void HistoryReader::HeldLines::release()
{
    std::vector<Held>().swap(held_);
    std::string().swap(names_);
}

void HistoryReader::takeOverRest(const HistoryReader &rest, const HeldLines &held)
{
    const std::uint64_t before = nextNumber_ - 1;
    std::size_t nameAt = 0;
    HistoryLine &line = line_;
    for (const HeldLines::Held &h : held.held_) {
        if (h.damaged) {
            damaged(before + h.lineNumber, h.damage);
            continue;
        }
        line.kind = h.kind;
        line.begin = h.begin;
        line.end = h.end;
        line.row = h.row;
        line.counted = h.counted;
        line.before = h.before;
        line.after = h.after;
        line.taktRund = h.taktRund;
        line.sumRund = h.sumRund;
        line.name.assign(held.names_, nameAt, h.nameSize);
        nameAt += h.nameSize;
        line.note.assign(held.names_, nameAt, h.noteSize);
        nameAt += h.noteSize;
        ++linesRead_;
        onLine_(line, before + h.lineNumber);
    }
    nextNumber_ += rest.nextNumber_ - 1;
    tornLastLine_ = rest.tornLastLine_;
    peakHeld_ = std::max(peakHeld_, rest.peakHeld_);
}

void HistoryReader::damaged(std::uint64_t number, LineDamage damage)
{
    ++linesDamaged_;
    if (onDamage_)
        onDamage_(number, damage);
}
