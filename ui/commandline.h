#pragma once

#include "localdatetime.h"

#include <string>
#include <vector>

class Clock;

// The program's whole command line, read once at the top of main(), before
// the window is loaded: a mistyped option ends with a German usage message
// and status 2, not with a window or, without a display, with Qt's abort.
//
//   taktomat [Qt-Optionen]                            the window
//   taktomat --zeitnachweis [JJJJ-MM | VON BIS] [--letzter-monat]
//            [--projekt NAME [--kunde]] [--einzeln] [--csv | --html | --pdf]
//                                                     the time sheet
//   taktomat --help | --version
//
// Taktomat's own options are long ones; each takes its value as the next
// argument or after "=": "--zeitnachweis=2026-11" is "--zeitnachweis 2026-11",
// "--projekt=Ölwerk" is "--projekt Ölwerk". "--" ends the options.
//
// Qt's options are those its QApplication takes on Linux, in both dash forms
// ("-platform xcb", "--platform xcb"), with their value where they take one.
// They are only checked here and left in argv for QApplication to read; they
// belong to the window, so beside --zeitnachweis, --help or --version they are
// a usage error.
//
// This parser does not read the history, open a file or touch a display.
struct CommandLine {
    enum class Action { Window, TimeSheet, Help, Version, UsageError };
    enum class Form { Text, Csv, Html, Pdf };

    Action action = Action::Window;
    // UsageError: what is wrong, in German, e.g. "unbekannte Option „-y“".
    std::string error;

    // TimeSheet: the days, both included, and the one project if any (UTF-8).
    CivilDate from;
    CivilDate to;
    bool oneProject = false;
    std::string project;
    bool eachRun = false;    // --einzeln: the Einzelnachweis, every run listed too
    bool clientCopy = false; // --kunde: the sheet as the client receives it
    Form form = Form::Text;
    // The day the command line was read: a sheet's "erstellt am".
    CivilDate today;
};

// `arguments` come without the program's name; `today` is the local date,
// for the month meant when no range is given.
CommandLine parseCommandLine(const std::vector<std::string> &arguments, const CivilDate &today);

// The same for main()'s arguments and today's local date by `clock`.
CommandLine readCommandLine(int argc, char *argv[], const Clock &clock);

// The day "JJJJ-MM-TT" or "TT.MM.JJJJ", where a German day or month may have
// one digit ("1.11.2026" is "01.11.2026"), as a real calendar day.
bool parseCommandLineDay(const std::string &text, CivilDate &date);
