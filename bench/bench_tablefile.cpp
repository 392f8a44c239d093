// The table file at scale: saving (datensichern) and loading (gridladen) 1,
// 1,000 and 100,000 projects, each beside the floor measured in the same
// iteration: the same bytes written with one write, fsync and rename, and read
// back with one read into fresh memory. The two alternate inside every
// iteration, so a slow moment of the disk hits both alike and their ratio
// stays meaningful.
//
// Each benchmark reports its own time (manual time: exactly the operation,
// not the set-up around it), the floor's time as the counter "floor_us", the
// ratio as "x_floor" (for the save also "x_floor_dir": the ratio to the floor
// with the folder flushed after the rename, as the save does) and the minor
// page faults per operation as "faults"
// (first touches of memory, which cost dearly on some virtual machines). A
// summary after the run checks the targets at 100,000 projects; the exit
// status is 1 when one is missed.

#include "benchtable.h"
#include "projectbook.h"
#include "projecttable.h"
#include "tablefile.h"
#include "tform1.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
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

// A fresh folder under $TMPDIR (or /tmp) for the files of one benchmark: the
// table file and the floor's file lie side by side on one file system.
class TempFolder
{
public:
    TempFolder()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/taktomat-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a folder in " + pattern);
        m_path = pattern;
    }
    ~TempFolder()
    {
        for (const char *name : {"/gridsave.txt", "/floor.txt", "/floor.tmp"})
            ::unlink((m_path + name).c_str());
        ::rmdir(m_path.c_str());
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string file(const char *name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// The least a durable whole-file replacement costs: one write, one fsync, one
// rename, nothing else. With syncFolder, the folder is flushed after the rename
// as well, which the save does so the rename itself survives a power cut.
void floorWrite(const std::string &temp, const std::string &target, const std::string &bytes,
                bool syncFolder = false)
{
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    check(fd >= 0, "floor: open");
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "floor: write");
    check(::fsync(fd) == 0, "floor: fsync");
    check(::close(fd) == 0, "floor: close");
    check(::rename(temp.c_str(), target.c_str()) == 0, "floor: rename");
    if (syncFolder) {
        const std::string folder = target.substr(0, target.rfind('/'));
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        check(dir >= 0 && ::fsync(dir) == 0 && ::close(dir) == 0, "floor: folder fsync");
    }
}

// The least reading the file costs: open, one read of the whole size into
// memory fresh from the system (as at start-up, when nothing of the program's
// memory has been touched yet), close. The memory is given back outside the
// timed part.
double floorRead(const std::string &path, std::size_t size)
{
    const auto start = Clock::now();
    void *memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    check(memory != MAP_FAILED, "floor: mmap");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "floor: open");
    check(::read(fd, memory, size) == static_cast<ssize_t>(size), "floor: read");
    ::close(fd);
    const double took = secondsSince(start);
    ::munmap(memory, size);
    return took;
}

// The same read into memory that has been read into before: what a read costs
// once the memory is there. Shown beside the floor; the load has to place its
// table in fresh memory, so it is not the measure.
double warmRead(const std::string &path, std::vector<char> &buffer)
{
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "warm read: open");
    check(::read(fd, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size()),
          "warm read: read");
    ::close(fd);
    return secondsSince(start);
}

long minorFaults()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void reportFloor(benchmark::State &state, double total, double floorTotal, std::size_t fileBytes)
{
    state.counters["floor_us"] =
        benchmark::Counter(floorTotal * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["x_floor"] = floorTotal > 0 ? total / floorTotal : 0;
    state.counters["file_kB"] = static_cast<double>(fileBytes) / 1000.0;
}

void BM_Save(benchmark::State &state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const ProjectTable table = makeBenchTable(n);
    const std::string bytes = tableFileBytes(table, n);
    TempFolder folder;
    const std::string grid = folder.file("gridsave.txt");
    const std::string floorFile = folder.file("floor.txt");
    const std::string floorTemp = folder.file("floor.tmp");
    // Both targets exist before timing starts, as they do at every save but
    // the very first.
    datensichern(table, n, grid);
    floorWrite(floorTemp, floorFile, bytes);

    double total = 0;
    double floorTotal = 0;
    double floorFolderTotal = 0;
    long faults = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        // Every other iteration the floor goes first, so neither of the two
        // always finds the disk busy with the other's writes.
        auto start = Clock::now();
        if (floorFirst) {
            floorWrite(floorTemp, floorFile, bytes);
            floorTotal += secondsSince(start);
        }
        const long faultsBefore = minorFaults();
        start = Clock::now();
        datensichern(table, n, grid);
        const double took = secondsSince(start);
        faults += minorFaults() - faultsBefore;
        if (!floorFirst) {
            start = Clock::now();
            floorWrite(floorTemp, floorFile, bytes);
            floorTotal += secondsSince(start);
        }
        start = Clock::now();
        floorWrite(floorTemp, floorFile, bytes, true);
        floorFolderTotal += secondsSince(start);
        floorFirst = !floorFirst;
        total += took;
        state.SetIterationTime(took);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    reportFloor(state, total, floorTotal, bytes.size());
    // Beside it, for the record: the floor with the folder flushed too.
    state.counters["x_floor_dir"] = floorFolderTotal > 0 ? total / floorFolderTotal : 0;
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void BM_Load(benchmark::State &state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const ProjectTable table = makeBenchTable(n);
    TempFolder folder;
    const std::string grid = folder.file("gridsave.txt");
    datensichern(table, n, grid);
    struct stat st;
    check(::stat(grid.c_str(), &st) == 0, "stat");
    const auto size = static_cast<std::size_t>(st.st_size);
    std::vector<char> buffer(size);

    double total = 0;
    double floorTotal = 0;
    double warmTotal = 0;
    long faults = 0;
    for (auto _ : state) {
        // The memory freed by the last iteration goes back to the system, so
        // the load finds none of it in place, as at start-up.
        ::malloc_trim(0);
        const long faultsBefore = minorFaults();
        auto loaded = std::make_unique<ProjectTable>();
        std::int32_t panzahl = n;
        const auto start = Clock::now();
        gridladen(*loaded, panzahl, grid);
        const double took = secondsSince(start);
        faults += minorFaults() - faultsBefore;
        floorTotal += floorRead(grid, size);
        warmTotal += warmRead(grid, buffer);
        total += took;
        state.SetIterationTime(took);
        if (panzahl != n || loaded->cell(Column::PName, n) != table.cell(Column::PName, n))
            state.SkipWithError("the loaded table differs from the saved one");
        // The loaded table is freed here, outside the timed part: at start-up
        // it lives on for the whole run.
        loaded.reset();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    reportFloor(state, total, floorTotal, size);
    state.counters["warm_us"] =
        benchmark::Counter(warmTotal * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

// listboxfuellen into the real window's ListBox1, shown on the offscreen
// platform, including the list's layout at the next pass of the event loop.
// The floor beside it, while the list keeps its names in a QStringListModel:
// the same names, already converted, handed to the model in one call, and the
// same pass of the event loop.
void BM_ListFill(benchmark::State &state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    ProjectBook book;
    book.loadTable(makeBenchTable(n), n);
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    auto *list = form.findChild<QListView *>(QStringLiteral("ListBox1"));
    if (!list) {
        state.SkipWithError("the window has no list view ListBox1");
        return;
    }
    auto *model = qobject_cast<QStringListModel *>(list->model());
    QStringList names;
    for (std::int32_t r = 1; model && r <= n; ++r)
        names << QString::fromLatin1(book.table().cell(Column::PName, r).c_str());

    double total = 0;
    double floorTotal = 0;
    ProjectBook none; // an empty list between two refills
    for (auto _ : state) {
        form.fillList(none.listboxfuellen());
        QCoreApplication::processEvents();
        auto start = Clock::now();
        form.fillList(book.listboxfuellen());
        QCoreApplication::processEvents();
        const double took = secondsSince(start);

        if (model) {
            form.fillList(none.listboxfuellen());
            QCoreApplication::processEvents();
            start = Clock::now();
            model->setStringList(names);
            QCoreApplication::processEvents();
            floorTotal += secondsSince(start);
        }

        total += took;
        state.SetIterationTime(took);
        if (form.listCount() != n)
            state.SkipWithError("the list does not hold every project");
    }
    if (model) {
        state.counters["floor_us"] =
            benchmark::Counter(floorTotal * 1e6, benchmark::Counter::kAvgIterations);
        state.counters["x_floor"] = floorTotal > 0 ? total / floorTotal : 0;
    }
}

BENCHMARK(BM_Save)->Arg(1)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(1)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFill)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The console report, and beside it what the summary needs: the ratio to the
// floor of every run, by name.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto &run : runs) {
            if (run.error_occurred)
                m_failed = true;
            // With repetitions, the median stands for the name; a single run
            // stands for itself.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto ratio = run.counters.find("x_floor");
            if (ratio != run.counters.end())
                m_ratios[run.run_name.str()] = ratio->second.value;
            const auto dirRatio = run.counters.find("x_floor_dir");
            if (dirRatio != run.counters.end())
                m_dirRatios[run.run_name.str()] = dirRatio->second.value;
            m_times[run.run_name.str()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        }
    }

    // The mean time of a run in milliseconds, 0 when it did not run.
    double milliseconds(const std::string &name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0 : found->second;
    }

    // Prints the ratios and checks the targets; false when one is missed.
    bool summarize() const
    {
        struct Target {
            const char *name;
            const char *what;
            double limit;
        };
        static const Target targets[] = {
            {"BM_Save/100000/manual_time", "save of 100,000 projects", 2.0},
            {"BM_Load/100000/manual_time", "load of 100,000 projects", 2.0},
        };
        bool met = !m_failed;
        std::printf("\nRatio to the floor (save: one write + fsync + rename; load: one read\n"
                    "into fresh memory; list: the converted names set in one call):\n");
        for (const auto &[name, ratio] : m_ratios)
            std::printf("  %-32s %6.2fx\n", name.c_str(), ratio);
        std::printf("\nTargets:\n");
        for (const auto &target : targets) {
            const auto found = m_ratios.find(target.name);
            if (found == m_ratios.end())
                continue;
            const bool ok = found->second <= target.limit;
            met = met && ok;
            std::printf("  %-26s %6.2fx floor, target <= %.1fx: %s\n", target.what, found->second,
                        target.limit, ok ? "met" : "MISSED");
        }
        const auto dir = m_dirRatios.find("BM_Save/100000/manual_time");
        if (dir != m_dirRatios.end())
            std::printf("  (save of 100,000 projects  %6.2fx the floor with the folder flushed "
                        "after the rename)\n",
                        dir->second);
        const double fill = milliseconds("BM_ListFill/100000/manual_time");
        if (fill > 0)
            std::printf("  list refill of 100,000    %6.1f ms; target: under 10%% of the start-up "
                        "time (bench/startup.sh compares)\n",
                        fill);
        return met;
    }

private:
    std::map<std::string, double> m_ratios;
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_dirRatios;
    bool m_failed = false;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The window needs no display: it is measured on the offscreen platform
    // unless another one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.summarize() ? 0 : 1;
}
