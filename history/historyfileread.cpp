#include "historyfile.h"
#include "historyreader.h"
#include "taktomaterror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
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

// The bytes from `offset` to the end (or to `until`) fed to `reader` in
// pieces; `stop` is looked at between pieces. The errno of a failed read, or 0.
int feedFrom(int fd, std::uint64_t offset, std::uint64_t until, HistoryReader &reader,
             const std::atomic<bool> *stop = nullptr)
{
    std::vector<char> buffer(readPieceBytes);
    while (offset < until) {
        if (stop && stop->load(std::memory_order_relaxed))
            return 0;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), until - offset));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

constexpr std::uint64_t toTheEnd = ~std::uint64_t(0);

// The first byte after the first line end at or after `from`; 0 when there
// is none within a line's greatest length (a longer line is read by one).
std::uint64_t lineStartAfter(int fd, std::uint64_t from)
{
    char buffer[4096];
    for (std::uint64_t looked = 0; looked < HistoryReader::maxLineBytes + 2;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(from + looked));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        if (const void *nl = std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            return from + looked +
                   static_cast<std::uint64_t>(static_cast<const char *>(nl) - buffer) + 1;
        looked += static_cast<std::uint64_t>(n);
    }
    return 0;
}

// The file after its first part, cut into parts at line ends, read by a
// second thread and by the calling thread once it is through the first part:
// each takes a part not yet begun, so that neither waits long for the other.
// What a part finds is held (up to a limit, for all parts together) and
// handed on afterwards by the calling thread, in the file's order: the
// handlers are only ever called there.
class PartsReader
{
public:
    struct Part {
        std::uint64_t from, to;
        HistoryReader reader;
        std::deque<HistoryReader::RestEvent> events;
        bool done = false;        // read to its end
        bool endsBetween = false; // no record open at its end
    };

    PartsReader(int fd, const std::vector<std::uint64_t> &starts, const HistoryReader &first,
                std::size_t limit)
        : fd_(fd), limit_(limit)
    {
        parts_.reserve(starts.size());
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // The last part reads on to the end, as far as the file goes then.
            const std::uint64_t to = i + 1 < starts.size() ? starts[i + 1] : toTheEnd;
            parts_.push_back(std::make_unique<Part>(
                Part{starts[i],
                     to,
                     HistoryReader(
                         [this, i](const HistoryLine &line, std::uint64_t number) {
                             hold(i, {number, false, LineDamage::FieldCount, line});
                         },
                         [this, i](std::uint64_t number, LineDamage damage) {
                             hold(i, {number, true, damage, HistoryLine()});
                         }),
                     {}}));
            parts_.back()->reader.readAsRestOf(first);
        }
        helper_ = std::thread([this] { work(); });
    }
    // A calling thread that ends early (its handler threw, a read failed)
    // stops the other before the file is closed.
    ~PartsReader()
    {
        stop_ = true;
        if (helper_.joinable())
            helper_.join();
    }
    PartsReader(const PartsReader &) = delete;
    PartsReader &operator=(const PartsReader &) = delete;

    // Reads the parts not yet begun, then waits for the other thread.
    const std::vector<std::unique_ptr<Part>> &finish()
    {
        work();
        helper_.join();
        return parts_;
    }

private:
    struct Full {
    };

    void hold(std::size_t part, HistoryReader::RestEvent event)
    {
        if (held_.fetch_add(1, std::memory_order_relaxed) >= limit_)
            throw Full();
        parts_[part]->events.push_back(std::move(event));
    }

    // The last parts first: a window's lines lie mostly near the end (this
    // month, the last), and the part that holds them, the slowest, is then
    // not the one left over when the other thread has nothing more to do.
    void work()
    {
        for (;;) {
            const std::size_t taken = taken_.fetch_add(1);
            if (taken >= parts_.size() || stop_)
                return;
            const std::size_t i = parts_.size() - 1 - taken;
            read(*parts_[i], i + 1 == parts_.size());
        }
    }

    // Whatever goes wrong in a part, the calling thread reads from there on
    // itself and meets it there, where it is reported.
    void read(Part &part, bool last)
    {
        try {
            if (feedFrom(fd_, part.from, part.to, part.reader, &stop_) != 0 || stop_)
                return;
            part.endsBetween = part.reader.betweenRecords();
            if (last)
                part.reader.finish();
            part.done = true;
        } catch (...) {
            part.events.clear();
        }
    }

    int fd_;
    std::size_t limit_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::atomic<std::size_t> taken_{0};
    std::atomic<std::size_t> held_{0};
    std::atomic<bool> stop_{false};
    std::thread helper_;
};

// Where the parts after the first begin: line starts some partBytes apart.
std::vector<std::uint64_t> partStarts(int fd, std::uint64_t size, const HistoryFileRead &how)
{
    const std::uint64_t parts = std::min<std::uint64_t>(
        HistoryFileRead::maxParts,
        std::max<std::uint64_t>(2, size / std::max<std::uint64_t>(1, how.partBytes)));
    std::vector<std::uint64_t> starts;
    for (std::uint64_t i = 1; i < parts; ++i) {
        // A part with no line end in reach, or none left after it, joins the
        // one before.
        const std::uint64_t start = lineStartAfter(fd, size * i / parts);
        if (start > 0 && start < size && (starts.empty() || start > starts.back()))
            starts.push_back(start);
    }
    return starts;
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
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::vector<std::uint64_t> starts;
    if (reader.windowSet() && size >= how.inTwoFromBytes &&
        std::thread::hardware_concurrency() >= 2)
        starts = partStarts(fd, size, how);
    std::uint64_t from = 0;
    if (!starts.empty()) {
        std::unique_ptr<PartsReader> parts;
        try {
            parts = std::make_unique<PartsReader>(fd, starts, reader, how.restLimit);
        } catch (const std::system_error &) {
            // No thread to be had: this one reads it all.
        }
        if (parts) {
            err = feedFrom(fd, 0, starts.front(), reader);
            if (err != 0)
                throw TaktomatError(historyReadMessage(err, path));
            const auto &read = parts->finish();
            // A part is taken as read when nothing was open where it began
            // and nothing is open where it ends: a record open at a border
            // reads differently from its middle on, so from such a part on
            // this thread reads the rest itself.
            for (std::size_t i = 0; i < read.size(); ++i) {
                const PartsReader::Part &part = *read[i];
                from = part.from;
                if (!part.done || !reader.betweenRecords() ||
                    (i + 1 < read.size() && !part.endsBetween))
                    break;
                reader.takeOverRest(part.reader, part.events);
                if (i + 1 == read.size())
                    return true;
            }
        }
    }
    err = feedFrom(fd, from, toTheEnd, reader);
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
