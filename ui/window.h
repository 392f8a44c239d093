#pragma once

#include <string>

// The window: everything of Taktomat that needs Qt Gui and Qt Widgets, for
// a command line whose action is Window (readCommandLine has read it; Qt's
// own options are still in argv for QApplication). Returns the program's
// exit status.
//
// The program `taktomat` is plain C++: it answers the time sheet, --help,
// --version and a usage error itself and loads the window only to start it,
// from the module "taktomat-fenster.so" beside the program (windowmodule.cpp),
// so a command loads none of the window's libraries. A program that holds
// the window itself (the fast-tick test build) calls it directly
// (windowlinked.cpp). Either way the window runs in the process the user
// started: its program folder, the session manager's restart command and
// the process's own name are those of `taktomat`.
extern "C" __attribute__((visibility("default"))) int taktomatWindow(int argc, char *argv[]);

// The time sheet as a PDF (timesheetpdf.h), drawn where Qt Gui is: on Qt's
// offscreen platform when no application runs yet (the command line), so it
// needs no display. Returns 0, or 1 when it could not be drawn.
struct TimeSheet;
extern "C" __attribute__((visibility("default"))) int taktomatTimeSheetPdf(const TimeSheet *sheet,
                                                                           std::string *bytes);

// Starts the window: taktomatWindow from the module, or directly.
int startWindow(int argc, char *argv[]);
// The PDF of the sheet: taktomatTimeSheetPdf from the module, or directly.
std::string windowTimeSheetPdf(const TimeSheet &sheet);
