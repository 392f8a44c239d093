// One session of Taktomat on one machine, for the tests that carry a shared
// folder between two machines (sync_test.sh): the real control and its files
// on a fake window and a clock the steps set.
//
//     syncmachine FOLDER STEP...
//
// FOLDER is the program folder and the working folder at once, as when the
// program is started in its own folder. The session starts as the program
// does (booking a run a crash left behind), runs the steps in order and ends
// as "Ende" ends it. Steps:
//
//     at 2026-11-10T09:00          the clock (its local time is UTC)
//     new NAME UNIT STEP MINUTES   "Neues Projekt"
//     run ROW MINUTES              a run of the project in table row ROW (1 is
//                                  the first), MINUTES ticks, then "BREAK"
//     rename ROW NAME              "Projekt ändern": the name, minutes kept
//     change BEGIN NEWBEGIN NEWEND the run that began at BEGIN ("Verlauf")
//     hang ROW MINUTES             a run and its ticks, then "running" on
//                                  standard output and a wait to be killed
//
// Names are the table's Windows-1252 bytes. Every box the window was told to
// show goes to standard error (a shared folder found missing is one). Exit
// status 0, or 1 when a step failed or an error box was shown.

#include "controlfixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: syncmachine FOLDER STEP...\n");
    std::exit(2);
}

// "2026-11-10T09:00"
LocalDateTime timeOf(const std::string &text)
{
    LocalDateTime t;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d", &t.date.year, &t.date.month, &t.date.day,
                    &t.hour, &t.minute) != 5)
        usage();
    return t;
}

std::int64_t secondsOf(const LocalDateTime &t)
{
    std::tm tm{};
    tm.tm_year = t.date.year - 1900;
    tm.tm_mon = t.date.month - 1;
    tm.tm_mday = t.date.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    return static_cast<std::int64_t>(::timegm(&tm));
}

struct Machine {
    ProjectBook book;
    FakeView view;
    RecordingOpener opener;
    FixedClock clock;
    WindowControl control;

    explicit Machine(const std::string &folder) : control(book, view, opener, clock, folder, folder)
    {
    }

    void ticks(int minutes)
    {
        for (int i = 0; i < minutes; ++i) {
            clock.seconds += 60;
            control.Timer1Timer();
        }
    }

    void startRun(int row)
    {
        control.MenuStartClick();
        view.setListSelectedIndex(row - 1);
        control.BWeiterClick();
    }

    void newProject(const std::string &name, const std::string &unit, const std::string &step,
                    const std::string &minutes)
    {
        control.MneuClick();
        view.edits[MainWindowView::Edit::EditPName] = name;
        view.edits[MainWindowView::Edit::EditTaktRund] = unit;
        view.edits[MainWindowView::Edit::EditSumRund] = step;
        view.edits[MainWindowView::Edit::EditBegMin] = minutes;
        control.BNeuOKClick();
    }

    void rename(int row, const std::string &name)
    {
        control.MaendernClick();
        view.setListSelectedIndex(row - 1);
        control.BChangeClick();
        view.edits[MainWindowView::Edit::EditPName] = name;
        control.BChRunClick();
    }

    void change(const LocalDateTime &begin, const LocalDateTime &newBegin,
                const LocalDateTime &newEnd)
    {
        const RunList list = control.corrections().runs();
        for (std::size_t i = 0; i < list.runs.size(); ++i)
            if (list.runs[i].line.begin == begin) {
                control.corrections().changeRun(list, i, newBegin, newEnd);
                return;
            }
        throw TaktomatError("no run begins at " + begin.iso());
    }

    // Every box the window was told to show, on standard error; true when
    // one was an error box.
    bool reportBoxes() const
    {
        for (const auto &box : view.informations)
            std::fprintf(stderr, "syncmachine: information: %s\n", box.text.c_str());
        for (const auto &error : view.errors)
            std::fprintf(stderr, "syncmachine: error: %s\n", error.c_str());
        return !view.errors.empty();
    }
};

void say(const std::string &line)
{
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const std::vector<std::string> args(argv + 2, argv + argc);
    Machine machine(std::string(argv[1]) + "/");
    auto arg = [&](std::size_t i) -> const std::string & {
        if (i >= args.size())
            usage();
        return args[i];
    };
    auto number = [&](std::size_t i) { return std::atoi(arg(i).c_str()); };
    try {
        // The first step may set the clock the start-up books a crashed run by.
        std::size_t i = 0;
        if (!args.empty() && args[0] == "at") {
            machine.clock.seconds = secondsOf(timeOf(arg(1)));
            i = 2;
        }
        machine.control.FormActivate();
        machine.control.afterShown();
        while (i < args.size()) {
            const std::string &step = args[i];
            if (step == "at") {
                machine.clock.seconds = secondsOf(timeOf(arg(i + 1)));
                i += 2;
            } else if (step == "new") {
                machine.newProject(arg(i + 1), arg(i + 2), arg(i + 3), arg(i + 4));
                i += 5;
            } else if (step == "run") {
                machine.startRun(number(i + 1));
                machine.ticks(number(i + 2));
                machine.control.BBreakClick();
                i += 3;
            } else if (step == "rename") {
                machine.rename(number(i + 1), arg(i + 2));
                i += 3;
            } else if (step == "change") {
                machine.change(timeOf(arg(i + 1)), timeOf(arg(i + 2)), timeOf(arg(i + 3)));
                i += 4;
            } else if (step == "hang") {
                machine.startRun(number(i + 1));
                machine.ticks(number(i + 2));
                if (machine.reportBoxes())
                    return 1;
                say("running");
                for (;;)
                    ::pause();
            } else {
                usage();
            }
        }
        machine.control.MEndeClick();
    } catch (const TaktomatError &e) {
        machine.reportBoxes();
        std::fprintf(stderr, "syncmachine: %s\n", e.what());
        return 1;
    }
    return machine.reportBoxes() ? 1 : 0;
}
