// A correction of a run against a run's booking, through the control on the
// same table of 1,000 and 100,000 projects (a fake window, the files in a
// temporary folder, the program started and shown as at a real start).
//
// Every iteration does both, one after the other:
//   booking     a run started on row 1 and ticked for five minutes (not
//               timed), then BREAK: the save point that books it (table
//               save, history append, settings file, run journal removed);
//   correction  a forgotten run of row 2 added (addRun, as the "Verlauf"
//               window does): the journal of lines due "taktomat.faellig"
//               written, the save point that does not book (table save,
//               history append, settings file), the journal removed;
//   journal     the same journal of lines due written through AtomicFile and
//               removed once more, alone: what the journal adds to a
//               correction.
// The benchmark's time is the correction's; the counters "booking_us" and
// "journal_us" hold the others, "x_booking" the ratio correction / booking.
// Target: a correction within about a booking's cost (x_booking near 1; both
// are one table save, one append and the settings file, so the journal's
// write, fsync, rename and removal is the difference).

#include "atomicfile.h"
#include "benchtable.h"
#include "controlfixture.h"
#include "duejournal.h"
#include "runcorrection.h"
#include "tablefile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// 2025-12-14 00:00 UTC: the fixture's clock is UTC. Forgotten runs go back
// one day an iteration from here, the booked runs forward.
constexpr std::int64_t midnight = 1765670400;

LocalDateTime daysBack(int days, int hour)
{
    LocalDateTime t;
    t.date = CivilDate::fromDayNumber(CivilDate{2025, 12, 14}.dayNumber() - days);
    t.hour = hour;
    t.minute = 0;
    return t;
}

void BM_CorrectionVsBooking(benchmark::State &state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    ControlFixture program;
    ControlFixture::write(program.iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=" +
                                                 QByteArray::number(n) + "\r\n");
    datensichern(makeBenchTable(n), n, program.gridFile().toStdString());
    WindowControl &control = *program.control;
    FakeView &view = *program.view;
    // Start-up, and the opening lines of every project in the history.
    control.FormActivate();
    control.afterShown();
    program.clock.seconds = midnight + 8 * 3600;
    const std::string journal = control.dueJournalPath();

    double total = 0;
    double bookingTotal = 0;
    double journalTotal = 0;
    int day = 1;
    for (auto _ : state) {
        // A run of row 1 over five ticks, then BREAK.
        view.setListSelectedIndex(0);
        control.BWeiterClick();
        for (int i = 0; i < 5; ++i) {
            program.clock.seconds += 60;
            control.Timer1Timer();
        }
        try {
            auto start = Clock::now();
            control.BBreakClick();
            bookingTotal += secondsSince(start);
            program.clock.seconds += 3600;

            // A forgotten run of row 2, 09:00 to 10:00 on an earlier day.
            start = Clock::now();
            control.corrections().addRun(2, daysBack(day, 9), daysBack(day, 10), std::string());
            const double took = secondsSince(start);

            // The journal alone: the lines the correction wrote into it.
            const ProjectNow row2{2, program.cell(Column::PName, 2),
                                  std::stoi(program.cell(Column::PMinuten, 2)),
                                  std::stoi(program.cell(Column::TaktRund, 2)),
                                  std::stoi(program.cell(Column::SumRund, 2))};
            const std::string bytes =
                dueJournalBytes(addRun(row2, daysBack(day, 9), daysBack(day, 10), "").lines);
            start = Clock::now();
            AtomicFile::write(journal, bytes);
            std::remove(journal.c_str());
            journalTotal += secondsSince(start);

            ++day;
            total += took;
            state.SetIterationTime(took);
        } catch (const TaktomatError &e) {
            state.SkipWithError(e.message().c_str());
            break;
        }
        if (!view.errors.empty()) {
            state.SkipWithError(view.errors.front().c_str());
            break;
        }
    }
    state.counters["booking_us"] =
        benchmark::Counter(bookingTotal * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["journal_us"] =
        benchmark::Counter(journalTotal * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["x_booking"] = bookingTotal > 0 ? total / bookingTotal : 0;
}

BENCHMARK(BM_CorrectionVsBooking)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
