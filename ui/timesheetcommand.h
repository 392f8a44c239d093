#pragma once

#include "commandline.h"
#include "sharedtimesheet.h"
#include "timesheet.h"

#include <string>
#include <vector>

// The program's command-line side: the time sheet "taktomat --zeitnachweis
// [JJJJ-MM | VON BIS] [--projekt NAME] [--einzeln] [--csv | --html]", "--help",
// "--version" and the usage message for a command line readCommandLine
// refused. It is plain C++ and POSIX, without Qt: the command loads no
// library of the window, needs no display and takes no one-instance lock.

// Runs a command line whose action is not Window (main() starts the window
// itself).
// Exit status: 0 done, 1 the history or the page could not be read or
// written, or a shared folder holds "taktomat-verlauf…" files not read (the
// whole sheet is written all the same), 2 a usage error or a --projekt name
// no project of the range has had (German message on standard error).
int runCommandLine(const CommandLine &commandLine);

// --- the time sheet as a file, for "--html" and the window's "Zeitnachweis…" ---

// Takes the billing file beside the history into the sheet (rates, amounts,
// sender, client) and dates it today. Returns what the sheet could not use
// (a rate that is no number, a file that cannot be read), in German (UTF-8).
// `today` is the sheet's "erstellt am".
std::vector<std::string> addBilling(TimeSheet &sheet, const std::string &historyPath,
                                    const CivilDate &today);

enum class TimeSheetFileForm { Html, Csv, Pdf };

// The PDF needs Qt Gui, which lives with the window (timesheetpdf.h): the
// program hands in what draws it. The command's own program draws it in the
// window's module, loaded for that alone; without a maker a PDF is refused.
using PdfMaker = std::string (*)(const TimeSheet &sheet);
void setPdfMaker(PdfMaker maker);

// The sheet's file name: "zeitnachweis-2026-11.html" for a whole month,
// "zeitnachweis-2026-11-14-bis-2026-11-15.csv" for other days; one project's
// sheet carries the project, in letters, digits and "-" only, so clients'
// sheets do not overwrite each other ("Bäckerei Nord" in November:
// "zeitnachweis-2026-11-Baeckerei-Nord.html").
std::string timeSheetFileName(const TimeSheetRequest &request, TimeSheetFileForm form);

struct TimeSheetFile {
    TimeSheet sheet;   // what the history gave (its damaged lines, for a report)
    std::string path;  // the file written, absolute; empty when none was
    std::string error; // why none was, in German (UTF-8), path included
};

// Writes `sheet` beside the history at `historyPath` under its file name
// (the project's newest name where one was found).
TimeSheetFile writeTimeSheet(const TimeSheet &sheet, const std::string &historyPath,
                             TimeSheetFileForm form);

// Reads the histories of `sources` (with a shared folder, every machine's)
// and writes the sheet beside the working folder's history under its file
// name, replacing a file of that name whole (an older sheet of the same
// month), made on `today`. A history that does not exist yet gives a sheet
// that says so. The one place where a sheet becomes a file: the command and
// the window both call it.
TimeSheetFile writeTimeSheetFile(const TimeSheetSources &sources, const TimeSheetRequest &request,
                                 TimeSheetFileForm form, const CivilDate &today);
