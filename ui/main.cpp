#include "commandline.h"
#include "systemclock.h"
#include "timesheetcommand.h"
#include "window.h"

// The program: the whole command line first. The time sheet, --help,
// --version and a usage error need no window, no display and no lock, and
// are answered here without loading any library of the window; everything
// else starts the window with every argument as given.
int main(int argc, char *argv[])
{
    const SystemClock clock;
    const CommandLine commandLine = readCommandLine(argc, argv, clock);
    if (commandLine.action != CommandLine::Action::Window) {
        // Only --pdf draws with Qt, from the window's module.
        setPdfMaker(&windowTimeSheetPdf);
        return runCommandLine(commandLine);
    }
    return startWindow(argc, argv);
}
