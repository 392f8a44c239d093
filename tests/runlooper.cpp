// A process that does nothing but time runs and stop them, for the test that
// kills it at random moments of a run's save point (tst_killsave).
//
//     runlooper FOLDER FIRST [nachtrag]
//
// The folder holds the program's files with one project. The process starts
// as the program does (booking a run a crash left behind), then iteration
// i = FIRST, FIRST + 1, ... starts a run on row 1 at minute 2·i of its clock
// and stops it a minute later with BREAK: the save point books the run,
// writes the table file, appends the run's history line, writes the settings
// file and removes the run journal. Once BREAK has returned it writes "i\n" to
// standard output in one unbuffered write. Standard output carries "start\n"
// after the start-up. It runs until killed.
//
// With "nachtrag", iteration i adds a forgotten run of one minute at minute
// 2·i to row 1 instead (a correction: the journal of lines due, the table
// save, the history append, the settings file, the journal's removal).

#include "controlfixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

LocalDateTime utc(std::int64_t seconds)
{
    const std::tm tm = FixedClock().localTime(seconds);
    LocalDateTime t;
    t.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    return t;
}

void say(const std::string &line)
{
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "nachtrag")) {
        std::fprintf(stderr, "usage: runlooper FOLDER FIRST [nachtrag]\n");
        return 2;
    }
    const bool lateEntries = argc == 4;
    const std::string folder = std::string(argv[1]) + "/";
    const std::int64_t first = std::strtoll(argv[2], nullptr, 10);

    ProjectBook book;
    FakeView view;
    RecordingOpener opener;
    FixedClock clock;
    clock.seconds = 1765700000 + first * 120;
    WindowControl control(book, view, opener, clock, folder, folder);
    try {
        control.FormActivate();
        say("start");
        for (std::int64_t i = first;; ++i) {
            clock.seconds = 1765700000 + i * 120;
            if (lateEntries) {
                control.corrections().addRun(1, utc(clock.seconds), utc(clock.seconds + 60), "");
                say(std::to_string(i));
                continue;
            }
            view.setListSelectedIndex(0);
            control.BWeiterClick();
            clock.seconds += 60;
            control.BBreakClick();
            say(std::to_string(i));
        }
    } catch (const TaktomatError &e) {
        std::fprintf(stderr, "runlooper: %s\n", e.what());
        return 1;
    }
}
