#include "historyfile.h"
#include "historyreader.h"
#include "taktomaterror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

private:
    int fd_;
};

// Room for one piece of the file, one for each thread that reads; left as it
// comes, since every byte is read into before it is looked at.
using PieceBuffer = std::unique_ptr<char[]>;
PieceBuffer pieceBuffer()
{
    return PieceBuffer(new char[readPieceBytes]);
}

// The bytes from `offset` to the end (or to `until`) fed to `reader` in
// pieces through `buffer`; `stop` is looked at between pieces. The errno of a
// failed read, or 0.
int feedFrom(int fd, std::uint64_t offset, std::uint64_t until, HistoryReader &reader, char *buffer,
             const std::atomic<bool> *stop = nullptr)
{
    while (offset < until) {
        if (stop && stop->load(std::memory_order_relaxed))
            return 0;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(readPieceBytes, until - offset));
        const ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

constexpr std::uint64_t toTheEnd = ~std::uint64_t(0);

// Where a part begins, and the first bytes of its first line there (its
// Beginn, when the bytes were at hand).
struct Border {
    std::uint64_t offset;
    std::string begin;
};

// The first byte after the first line end at or after `from`; offset 0 when
// there is none within a line's greatest length (a longer line is read by one).
Border lineStartAfter(int fd, std::uint64_t from)
{
    char buffer[4096];
    for (std::uint64_t looked = 0; looked < HistoryReader::maxLineBytes + 2;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(from + looked));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {0, {}};
        if (const void *nl = std::memchr(buffer, '\n', static_cast<std::size_t>(n))) {
            const char *start = static_cast<const char *>(nl) + 1;
            const std::size_t after = static_cast<std::size_t>(buffer + n - start);
            return {from + looked + static_cast<std::uint64_t>(start - buffer),
                    std::string(start, std::min<std::size_t>(after, 16))};
        }
        looked += static_cast<std::uint64_t>(n);
    }
    return {0, {}};
}

// The file after its first part, cut into parts at line ends, read by a
// second thread and by the calling thread once it is through the first part.
// The calling thread reads the next part in the file's order straight into
// its own reader when that part is not yet begun; any other part it or the
// second thread reads into a reader of its own, and what that finds is held
// (up to a limit, for all parts together) until the parts before it are
// handed on. So the handlers are only ever called on the calling thread, in
// the file's order, while the second thread goes on reading.
class PartsReader
{
public:
    struct Part {
        std::uint64_t from, to;
        HistoryReader reader;
        HistoryReader::HeldLines held;
        bool done = false;        // read to its end
        bool endsBetween = false; // no record open at its end
    };

    // `borders`: where the parts after the first begin.
    PartsReader(int fd, const std::vector<Border> &borders, const HistoryReader &first,
                std::size_t limit)
        : fd_(fd), limit_(limit)
    {
        parts_.reserve(borders.size());
        for (std::size_t i = 0; i < borders.size(); ++i) {
            // The last part reads on to the end, as far as the file goes then.
            const std::uint64_t to = i + 1 < borders.size() ? borders[i + 1].offset : toTheEnd;
            parts_.push_back(std::make_unique<Part>(
                Part{borders[i].offset,
                     to,
                     HistoryReader(
                         [this, i](const HistoryLine &line, std::uint64_t number) {
                             roomForOneMore();
                             parts_[i]->held.line(line, number);
                         },
                         [this, i](std::uint64_t number, LineDamage damage) {
                             roomForOneMore();
                             parts_[i]->held.damage(number, damage);
                         }),
                     {}}));
            parts_.back()->reader.readAsRestOf(first);
        }
        state_.assign(parts_.size(), State::NotBegun);
        order_ = readingOrder(borders, first);
        helper_ = std::thread([this] { help(); });
    }
    ~PartsReader() { stopHelper(); }
    PartsReader(const PartsReader &) = delete;
    PartsReader &operator=(const PartsReader &) = delete;

    // Reads the parts into `main`, which has read the file up to the first.
    // Returns where `main` is to read on by itself to the end (toTheEnd when
    // the parts took it there), or the errno of a failed read in `error`.
    std::uint64_t readInto(HistoryReader &main, char *buffer, int &error)
    {
        std::size_t next = 0; // the first part not handed on
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            while (state_[next] == State::Read) {
                lock.unlock();
                Part &part = *parts_[next];
                const bool last = next + 1 == parts_.size();
                // A record open at a border reads differently from its middle
                // on: from such a part on, `main` reads the rest itself.
                if (!part.done || !main.betweenRecords() || (!last && !part.endsBetween)) {
                    stopHelper();
                    return part.from;
                }
                main.takeOverRest(part.reader, part.held);
                heldCount_.fetch_sub(part.held.size(), std::memory_order_relaxed);
                part.held.release();
                if (last)
                    return toTheEnd;
                ++next;
                lock.lock();
            }
            if (state_[next] == State::NotBegun) {
                // The next part in order: read straight on.
                state_[next] = State::Reading;
                lock.unlock();
                if (next + 1 == parts_.size()) {
                    stopHelper(); // nothing left for it
                    return parts_[next]->from;
                }
                error = feedFrom(fd_, parts_[next]->from, parts_[next]->to, main, buffer);
                if (error != 0)
                    return toTheEnd;
                ++next;
                lock.lock();
                continue;
            }
            if (const std::size_t other = takeNext(); other != none) {
                lock.unlock();
                read(other, buffer);
                lock.lock();
                continue;
            }
            // The next part is being read by the other thread.
            readDone_.wait(lock, [&] { return state_[next] == State::Read; });
        }
    }

private:
    enum class State { NotBegun, Reading, Read };
    static constexpr std::size_t none = ~std::size_t(0);
    struct Full {
    };

    // The parts that may hold the window's lines first, as their Beginn at
    // the borders suggests (a history is mostly in the order of time): they
    // take longest, and the one left over when the other thread has nothing
    // more to do is then a short one. Then the parts before them and last
    // those after them, each in the file's order: the window's lines are
    // handed on while the parts after them are still read.
    static std::vector<std::size_t> readingOrder(const std::vector<Border> &borders,
                                                 const HistoryReader &first)
    {
        std::vector<std::size_t> window, before, after;
        for (std::size_t i = 0; i < borders.size(); ++i) {
            const bool beginsAfter = first.sideOfWindow(borders[i].begin) > 0;
            const bool endsBefore =
                i + 1 < borders.size() && first.sideOfWindow(borders[i + 1].begin) < 0;
            if (!beginsAfter && !endsBefore)
                window.push_back(i);
            else
                (window.empty() ? before : after).push_back(i);
        }
        window.insert(window.end(), before.begin(), before.end());
        window.insert(window.end(), after.begin(), after.end());
        return window;
    }

    // A part not yet begun, in reading order, marked as begun (the lock held).
    std::size_t takeNext()
    {
        for (; orderAt_ < order_.size(); ++orderAt_) {
            const std::size_t i = order_[orderAt_];
            if (state_[i] == State::NotBegun) {
                state_[i] = State::Reading;
                ++orderAt_;
                return i;
            }
        }
        return none;
    }

    void help()
    {
        PieceBuffer buffer;
        try {
            buffer = pieceBuffer();
        } catch (const std::bad_alloc &) {
            return; // the calling thread reads every part then
        }
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            const std::size_t i = takeNext();
            if (i == none)
                return;
            lock.unlock();
            read(i, buffer.get());
            lock.lock();
        }
    }

    void roomForOneMore()
    {
        if (heldCount_.fetch_add(1, std::memory_order_relaxed) >= limit_)
            throw Full();
    }

    // Whatever goes wrong in a part, the calling thread reads from there on
    // itself and meets it there, where it is reported.
    void read(std::size_t i, char *buffer)
    {
        Part &part = *parts_[i];
        try {
            if (feedFrom(fd_, part.from, part.to, part.reader, buffer, &stop_) == 0 && !stop_) {
                part.endsBetween = part.reader.betweenRecords();
                if (i + 1 == parts_.size())
                    part.reader.finish();
                part.done = true;
            }
        } catch (...) {
            part.done = false;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            state_[i] = State::Read;
        }
        readDone_.notify_one();
    }

    // A calling thread that ends early (its handler threw, a read failed)
    // stops the other before the file is closed.
    void stopHelper()
    {
        stop_ = true;
        if (helper_.joinable())
            helper_.join();
    }

    int fd_;
    std::size_t limit_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::vector<std::size_t> order_;
    std::atomic<std::size_t> heldCount_{0}; // lines and damages held by all parts
    std::atomic<bool> stop_{false};

    std::mutex mutex_; // guards state_ and orderAt_
    std::condition_variable readDone_;
    std::vector<State> state_;
    std::size_t orderAt_ = 0;

    std::thread helper_;
};

// Where the parts after the first begin: line starts some partBytes apart.
std::vector<Border> partBorders(int fd, std::uint64_t size, const HistoryFileRead &how)
{
    const std::uint64_t parts = std::min<std::uint64_t>(
        HistoryFileRead::maxParts,
        std::max<std::uint64_t>(2, size / std::max<std::uint64_t>(1, how.partBytes)));
    std::vector<Border> borders;
    for (std::uint64_t i = 1; i < parts; ++i) {
        // A part with no line end in reach, or none left after it, joins the
        // one before.
        Border border = lineStartAfter(fd, size * i / parts);
        if (border.offset > 0 && border.offset < size &&
            (borders.empty() || border.offset > borders.back().offset))
            borders.push_back(std::move(border));
    }
    return borders;
}

} // namespace

bool readHistoryFile(const std::string &path, HistoryReader &reader, const HistoryFileRead &how)
{
    // Without blocking, and only a regular file: a pipe would stop the
    // start-up in open(), a device would never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw TaktomatError(historyReadMessage(errno, path));
    }
    const Descriptor file(fd);
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = ENODEV;
    if (err != 0)
        throw TaktomatError(historyReadMessage(err, path));

    // Passing over the lines outside a window costs more than reading them:
    // a large file is cut into parts, and a second thread works through them
    // beside this one.
    const PieceBuffer buffer = pieceBuffer();
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::vector<Border> borders;
    if (reader.windowSet() && size >= how.inTwoFromBytes &&
        std::thread::hardware_concurrency() >= 2)
        borders = partBorders(fd, size, how);
    std::uint64_t from = 0;
    if (!borders.empty()) {
        std::unique_ptr<PartsReader> parts;
        try {
            parts = std::make_unique<PartsReader>(fd, borders, reader, how.restLimit);
        } catch (const std::system_error &) {
            // No thread to be had: this one reads it all.
        }
        if (parts) {
            err = feedFrom(fd, 0, borders.front().offset, reader, buffer.get());
            if (err == 0)
                from = parts->readInto(reader, buffer.get(), err);
            if (err != 0)
                throw TaktomatError(historyReadMessage(err, path));
            if (from == toTheEnd)
                return true;
        }
    }
    err = feedFrom(fd, from, toTheEnd, reader, buffer.get());
    if (err != 0)
        throw TaktomatError(historyReadMessage(err, path));
    reader.finish();
    return true;
}

bool readHistory(const std::string &path, const HistoryReader::LineHandler &onLine,
                 const HistoryReader::DamageHandler &onDamage)
{
    HistoryReader reader(onLine, onDamage);
    return readHistoryFile(path, reader);
}
