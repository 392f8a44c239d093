// The run history in the process: the time sheet of one month from a history
// of 25,000 lines (ten years of some 10 lines a working day), 100,000 and
// 1,000,000 lines, beside the floor of reading the same file once, measured
// in the same iteration; and one booking's append (write + fsync) beside the
// same bytes written and flushed on a plain descriptor. Figures for
// information, with no target: what a user meets is the whole process
// (bench/timesheet.sh).
//
// Counters: "floor_us" (reading the file once in the reader's pieces of
// readPieceBytes, the fastest plain read here), "x_floor" (time / floor),
// "x_lines" (time / reading it once and finding every line end with memchr:
// the least any reader that looks at every line must do), "pairs"
// (project-day pairs kept: the time sheet's memory) and "held_bytes" (the
// most line bytes the reader held at once).

#include "historyfile.h"
#include "historyline.h"
#include "historyreader.h"
#include "timesheet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string tempFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench_history-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

const std::string &folder()
{
    static const std::string f = tempFolder();
    return f;
}

// A history of `lines` lines over ten years (2017 to 2026), runs of 40
// projects (names with umlauts, some with ";" or quotes) and a change by hand
// now and then, the same on every run.
std::string historyOf(long lines)
{
    static std::map<long, std::string> made;
    auto found = made.find(lines);
    if (found != made.end())
        return found->second;

    const std::string path = folder() + "/verlauf-" + std::to_string(lines) + ".csv";
    std::string text = std::string("\xEF\xBB\xBF") + historyHeader();
    const std::int64_t firstMinute = CivilDate{2017, 1, 1}.dayNumber() * 1440;
    const std::int64_t span =
        (CivilDate{2027, 1, 1}.dayNumber() - CivilDate{2017, 1, 1}.dayNumber()) * 1440;
    std::vector<std::int32_t> booked(40, 0);
    for (long i = 0; i < lines; ++i) {
        const int project = static_cast<int>((i * 7) % 40);
        HistoryLine l;
        l.begin = LocalDateTime::fromMinuteNumber(firstMinute + span * i / lines);
        l.end = LocalDateTime::fromMinuteNumber(firstMinute + span * i / lines + 4);
        l.row = project + 1;
        l.name = "Projekt " + std::to_string(project) +
                 (project % 3 == 0   ? " M\xFCller & S\xF6hne"
                  : project % 3 == 1 ? "; Bau"
                                     : " \"X\"");
        l.kind = i % 50 == 49 ? HistoryKind::Change : HistoryKind::Run;
        l.counted = l.kind == HistoryKind::Run ? 5 : 0;
        l.before = booked[static_cast<std::size_t>(project)];
        l.after = l.before + (l.kind == HistoryKind::Run ? 15 : 0);
        booked[static_cast<std::size_t>(project)] = l.after;
        l.taktRund = 15;
        l.sumRund = 60;
        appendHistoryLine(text, l);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::abort();
    ::close(fd);
    made[lines] = path;
    return path;
}

// The floor: every byte of the file read once, as the reader reads it.
std::size_t readOnce(const std::string &path, bool findLines)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(readPieceBytes);
    std::size_t count = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (!findLines) {
            count += static_cast<std::size_t>(n);
            continue;
        }
        const char *p = buffer.data();
        const char *end = p + n;
        while ((p = static_cast<const char *>(
                    std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
            ++count;
            ++p;
        }
    }
    ::close(fd);
    return count;
}

void BM_TimeSheetMonth(benchmark::State &state)
{
    const std::string path = historyOf(state.range(0));
    TimeSheetRequest request;
    request.from = CivilDate{2026, 6, 1};
    request.to = CivilDate{2026, 6, 30};
    double floor = 0, lines = 0, total = 0;
    std::size_t pairs = 0;
    std::size_t held = 0;
    // computeTimeSheet's steps, with the reader kept for its most bytes held.
    const auto sheetOnce = [&] {
        TimeSheetBuilder builder(request);
        HistoryReader reader([&builder](const HistoryLine &l, std::uint64_t) { builder.add(l); },
                             [&builder](std::uint64_t n, LineDamage) { builder.damaged(n); });
        readHistoryFile(path, reader);
        return std::make_pair(builder.finish(true), reader.peakHeld());
    };
    // One round unmeasured: a page touched for the first time costs up to
    // 17 µs on a virtual machine, and the first round touches the read
    // buffers and held lines afresh, the floor's buffer too. What is
    // measured is the steady state of both.
    benchmark::DoNotOptimize(readOnce(path, false));
    benchmark::DoNotOptimize(readOnce(path, true));
    benchmark::DoNotOptimize(sheetOnce());
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(readOnce(path, false));
        floor += secondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(readOnce(path, true));
        lines += secondsSince(start);

        start = Clock::now();
        const auto [sheet, peakHeld] = sheetOnce();
        const double t = secondsSince(start);
        state.SetIterationTime(t);
        total += t;
        pairs = 0;
        for (const ProjectSheet &p : sheet.projects)
            pairs += p.days.size();
        held = peakHeld;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["x_floor"] = total / floor;
    state.counters["x_lines"] = total / lines;
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["held_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_TimeSheetMonth)
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One booking's line: HistoryFile::append (open, look at the last two bytes,
// one write, fsync, close) beside one write + fsync of the same bytes on a
// descriptor kept open.
void BM_Append(benchmark::State &state)
{
    const std::string path = folder() + "/append.csv";
    const std::string floorPath = folder() + "/append-floor.csv";
    ::unlink(path.c_str());
    HistoryLine l;
    l.begin = LocalDateTime::fromMinuteNumber(CivilDate{2026, 12, 14}.dayNumber() * 1440 + 545);
    l.end = LocalDateTime::fromMinuteNumber(l.begin.minuteNumber() + 67);
    l.row = 3;
    l.name = "M\xFCller & S\xF6hne";
    l.counted = 67;
    l.before = 120;
    l.after = 195;
    l.taktRund = 15;
    l.sumRund = 60;
    std::string bytes;
    appendHistoryLine(bytes, l);
    const int fd = ::open(floorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    const HistoryFile file(path);
    double floor = 0, total = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0)
            std::abort();
        floor += secondsSince(start);
        start = Clock::now();
        file.append(l);
        const double t = secondsSince(start);
        state.SetIterationTime(t);
        total += t;
    }
    ::close(fd);
    state.counters["floor_us"] = floor / static_cast<double>(state.iterations()) * 1e6;
    state.counters["x_floor"] = total / floor;
}
BENCHMARK(BM_Append)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string f = folder();
    std::system(("rm -rf '" + f + "'").c_str());
    return 0;
}
