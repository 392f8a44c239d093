#include "timesheetcommand.h"

#include "atomicfile.h"
#include "historyfile.h"
#include "settingsfile.h"
#include "sharedtimesheet.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timesheet.h"
#include "timesheetamounts.h"

#include <climits>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{

const char *const usage =
    "Aufruf: taktomat --zeitnachweis [JJJJ-MM | VON BIS] [--letzter-monat] [--projekt NAME] "
    "[--kunde] [--einzeln] [--csv | --html | --pdf]\n"
    "        taktomat --help | --version\n"
    "        taktomat [Qt-Optionen]\n";

const char *const help =
    "Aufruf: taktomat --zeitnachweis [JJJJ-MM | VON BIS] [--letzter-monat] [--projekt NAME]\n"
    "                                [--kunde] [--einzeln] [--csv | --html | --pdf]\n"
    "        taktomat --help | --version\n"
    "        taktomat [Qt-Optionen]          startet das Fenster\n"
    "\n"
    "Zeitnachweis aus dem Verlauf taktomat-verlauf.csv im Arbeitsordner: je Projekt\n"
    "und Tag die gearbeitete und die gebuchte Zeit, je Projekt die Abrechnungszeit.\n"
    "Mit einem gemeinsamen Ordner (OnTop > Gemeinsamer Ordner\xE2\x80\xA6) aus den\n"
    "Verl\xC3\xA4ufen aller Rechner dort; der Zeitnachweis kommt in den Arbeitsordner.\n"
    "\n"
    "  JJJJ-MM            ein Monat, etwa 2026-12 (ohne Angabe: der laufende Monat)\n"
    "  VON BIS            ein Zeitraum, beide Tage eingeschlossen, als JJJJ-MM-TT\n"
    "                     oder TT.MM.JJJJ (auch 1.11.2026)\n"
    "  --letzter-monat    der Monat vor dem laufenden\n"
    "  --projekt NAME     nur dieses Projekt, auch unter einem fr\xC3\xBCheren Namen;\n"
    "                     \"Name (2)\" nur das zweite Projekt dieses Namens\n"
    "  --einzeln          mit Einzelnachweis: jede Zeitnahme mit Wochentag und Datum,\n"
    "                     Beginn und Ende, gez\xC3\xA4hlten und gebuchten Minuten und Notiz\n"
    "  --csv              als CSV f\xC3\xBCr die Tabellenkalkulation auf die Standardausgabe\n"
    "  --html             als HTML-Seite in den Arbeitsordner schreiben und \xC3\xB6"
    "ffnen\n"
    "  --pdf              als PDF (A4) in den Arbeitsordner schreiben\n"
    "  --kunde            mit --projekt: die Ausfertigung f\xC3\xBCr den Kunden, ohne\n"
    "                     Arbeitseinheit, Summenrundung und \xC3\x84nderungen von Hand\n"
    "  --help             diese Hilfe\n"
    "  --version          die Versionsnummer\n"
    "\n"
    "Ohne --csv, --html und --pdf kommt der Zeitnachweis als Text auf die\n"
    "Standardausgabe. Stundens\xC3\xA4tze, Absender und Kunden stehen in\n"
    "taktomat-abrechnung.ini im Arbeitsordner (Projekt > Abrechnungsdaten\xE2\x80\xA6).\n"
    "Ein Wert darf auch nach \"=\" stehen: --zeitnachweis=2026-12, --projekt=NAME.\n"
    "\n"
    "Qt-Optionen gelten nur f\xC3\xBCr das Fenster, mit einem oder zwei Strichen, etwa\n"
    "-platform NAME, -display ANZEIGE, -session ID, -style STIL, -reverse.\n";

void writeOut(const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

void writeErr(const std::string &text)
{
    std::fputs(text.c_str(), stderr);
}

int usageError(const std::string &message)
{
    writeErr("taktomat: " + message + "\n" + usage + "Mehr mit: taktomat --help\n");
    return 2;
}

// „name“ (UTF-8).
std::string quoted(const std::string &text)
{
    return "\xE2\x80\x9E" + text + "\xE2\x80\x9C";
}

void reportDamage(const TimeSheet &sheet)
{
    if (sheet.linesDamaged == 0)
        return;
    std::string text = "taktomat: Verlauf: " + std::to_string(sheet.linesDamaged) +
                       (sheet.linesDamaged == 1 ? " besch\xC3\xA4"
                                                  "digte Zeile"
                                                : " besch\xC3\xA4"
                                                  "digte Zeilen") +
                       " \xC3\xBC"
                       "bersprungen (Zeile ";
    for (std::size_t i = 0; i < sheet.damagedLines.size(); ++i)
        text += (i ? ", " : "") + std::to_string(sheet.damagedLines[i]);
    if (sheet.linesDamaged > sheet.damagedLines.size())
        text +=
            " und " + std::to_string(sheet.linesDamaged - sheet.damagedLines.size()) + " weitere";
    writeErr(text + ").\n");
}

// --projekt with a name no project of the range has had: the names it has.
int projectNotFound(const TimeSheet &sheet)
{
    std::string text = "taktomat: Kein Projekt " + quoted(cp1252ToUtf8(sheet.request.project)) +
                       " im Zeitraum " + timeSheetRange(sheet) + ".\n";
    if (sheet.rangeProjects.empty())
        text += "In diesem Zeitraum gibt es keine Zeitnahmen.\n";
    else
        text += "Projekte in diesem Zeitraum:\n";
    for (const ProjectSheet &p : sheet.rangeProjects) {
        const std::string earlier = earlierNamesText(p);
        text += "  " + cp1252ToUtf8(projectLabel(p)) +
                (earlier.empty() ? "" : " (" + earlier + ")") + "\n";
    }
    writeErr(text);
    return 2;
}

// Starts the desktop's opener for `path` in a session of its own, so that
// the browser it starts outlives the terminal the command ran in; it keeps
// the command's standard output and error. False when it cannot be started.
bool startOpener(const std::string &path)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char program[] = "xdg-open";
    std::string file = path;
    char *const argv[] = {program, file.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0;
}

// The folder of the running program (the target of /proc/self/exe, as Qt's
// applicationDirPath gives it), where projzeit.ini lies.
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == 0 ? "/" : program.substr(0, slash);
}

// The working folder, empty when it is gone.
std::string currentFolder()
{
    char current[PATH_MAX];
    return ::getcwd(current, sizeof current) ? current : "";
}

// The histories the sheet reads: with a shared folder set in projzeit.ini
// beside the program for the working folder, every machine's history there;
// else the working folder's.
TimeSheetSources sheetSources()
{
    return timeSheetSources(HistoryFile::fileName, inilesen(programFolder() + "/projzeit.ini"),
                            currentFolder());
}

// The files of a shared folder never read, where the sheet itself does not
// stand on standard output.
void reportNotRead(const TimeSheet &sheet)
{
    for (const std::string &name : sheet.notRead)
        writeErr("taktomat: " + notReadText(name) + "\n");
}

// Writes the page beside the history and hands it to the desktop's opener
// (xdg-open, which QDesktopServices also uses; that needs a GUI application
// and so a display, which this command does without).
int writeAndOpenPage(const TimeSheet &sheet)
{
    const TimeSheetFile page =
        writeTimeSheet(sheet, HistoryFile::fileName, TimeSheetFileForm::Html);
    if (page.path.empty()) {
        writeErr("taktomat: " + page.error + "\n");
        return 1;
    }
    writeOut("Zeitnachweis: " + page.path + "\n");
    if (!startOpener(page.path))
        writeErr("taktomat: Die Seite lie\xC3\x9F sich nicht \xC3\xB6"
                 "ffnen (xdg-open fehlt).\n");
    return 0;
}

} // namespace

int runCommandLine(const CommandLine &commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::Window: // started by main(), never here
        return 0;
    case CommandLine::Action::UsageError:
        return usageError(commandLine.error);
    case CommandLine::Action::Help:
        writeOut(help);
        return 0;
    case CommandLine::Action::Version:
        writeOut("taktomat " TAKTOMAT_VERSION "\n");
        return 0;
    case CommandLine::Action::TimeSheet:
        break;
    }

    TimeSheetRequest request;
    request.from = commandLine.from;
    request.to = commandLine.to;
    request.eachRun = commandLine.eachRun;
    request.clientCopy = commandLine.clientCopy;
    if (commandLine.oneProject) {
        request.oneProject = true;
        // The table holds Windows-1252: the name is matched in that form.
        utf8ToCp1252(commandLine.project, request.project);
    }

    TimeSheet sheet;
    try {
        sheet = computeTimeSheet(sheetSources(), request);
    } catch (const TaktomatError &e) {
        writeErr("taktomat: " + e.message() + "\n");
        return 1;
    }
    reportDamage(sheet);
    if (commandLine.form != CommandLine::Form::Text || !sheet.projectFound)
        reportNotRead(sheet);
    // A rate that is no number: the sheet names it, and the command fails
    // as for a history it cannot read.
    const std::vector<std::string> billingErrors =
        addBilling(sheet, HistoryFile::fileName, commandLine.today);
    for (const std::string &problem : billingErrors)
        writeErr("taktomat: " + problem + "\n");
    // A file that is no history, or a conflict copy in the shared folder:
    // the sheet says so at its top, and the command fails, so a script does
    // not bill from a sheet that lacks runs. A sorted history the same: its
    // figures would be another history's.
    const int status = sheet.historyUnreadable || sheet.refused() || !sheet.notRead.empty() ||
                               !billingErrors.empty()
                           ? 1
                           : 0;
    if (sheet.historyUnreadable)
        writeErr("taktomat: " + unreadableHistoryText() + "\n");
    if (sheet.refused())
        writeErr("taktomat: " + refusedHistoryText(sheet) + "\n");
    else if (!sheet.historyUnreadable && !sheet.projectFound)
        return projectNotFound(sheet);

    if (commandLine.form == CommandLine::Form::Html) {
        const int page = writeAndOpenPage(sheet);
        return page != 0 ? page : status;
    }
    if (commandLine.form == CommandLine::Form::Pdf) {
        // The PDF is made to be attached, not looked at: written, not opened.
        const TimeSheetFile file =
            writeTimeSheet(sheet, HistoryFile::fileName, TimeSheetFileForm::Pdf);
        if (file.path.empty()) {
            writeErr("taktomat: " + file.error + "\n");
            return 1;
        }
        writeOut("Zeitnachweis: " + file.path + "\n");
        return status;
    }
    if (commandLine.form == CommandLine::Form::Csv) {
        if (!sheet.historyExists)
            writeErr("taktomat: " + noHistoryText() + "\n");
        writeOut(timeSheetCsv(sheet));
        return status;
    }
    writeOut(timeSheetText(sheet));
    return status;
}

namespace
{

PdfMaker pdfMaker = nullptr;

} // namespace

void setPdfMaker(PdfMaker maker)
{
    pdfMaker = maker;
}

namespace
{

const char *extensionOf(TimeSheetFileForm form)
{
    switch (form) {
    case TimeSheetFileForm::Html:
        return ".html";
    case TimeSheetFileForm::Pdf:
        return ".pdf";
    case TimeSheetFileForm::Csv:
        break;
    }
    return ".csv";
}

std::string bytesOf(const TimeSheet &sheet, TimeSheetFileForm form)
{
    switch (form) {
    case TimeSheetFileForm::Html:
        return timeSheetHtml(sheet);
    case TimeSheetFileForm::Pdf:
        if (!pdfMaker)
            throw TaktomatError("Ein PDF kann dieses Programm nicht schreiben.");
        return pdfMaker(sheet);
    case TimeSheetFileForm::Csv:
        break;
    }
    return timeSheetCsv(sheet);
}

// The folder of `path` as an absolute path without "." or ".." steps, and
// without a "/" at its end but for the root: "taktomat-verlauf.csv" in
// /home/anna/arbeit gives "/home/anna/arbeit".
std::string absoluteFolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (folder.empty() || folder.front() != '/') {
        char current[PATH_MAX];
        if (!::getcwd(current, sizeof current))
            return folder.empty() ? "." : folder; // a working folder removed: as it is
        folder = std::string(current) + "/" + folder;
    }
    std::vector<std::string> steps;
    std::size_t from = 0;
    while (from < folder.size()) {
        std::size_t to = folder.find('/', from);
        if (to == std::string::npos)
            to = folder.size();
        const std::string step = folder.substr(from, to - from);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        from = to + 1;
    }
    std::string result;
    for (const std::string &step : steps)
        result += "/" + step;
    return result.empty() ? "/" : result;
}

} // namespace

std::vector<std::string> addBilling(TimeSheet &sheet, const std::string &historyPath,
                                    const CivilDate &today)
{
    sheet.createdOn = today;
    try {
        addAmounts(sheet, readBillingFile(billingFilePath(historyPath)));
    } catch (const TaktomatError &e) {
        return {std::string(billingFileName) + ": " + e.message()};
    }
    return billingProblems(sheet);
}

std::string timeSheetFileName(const TimeSheetRequest &request, TimeSheetFileForm form)
{
    return ::timeSheetFileName(request, request.project, extensionOf(form));
}

TimeSheetFile writeTimeSheet(const TimeSheet &sheet, const std::string &historyPath,
                             TimeSheetFileForm form)
{
    TimeSheetFile result;
    result.sheet = sheet;
    std::string path = absoluteFolderOf(historyPath);
    if (path.back() != '/')
        path += '/';
    path += timeSheetFileName(sheet, extensionOf(form));
    try {
        AtomicFile::write(path, bytesOf(sheet, form));
        // The client's copy bills the month: a later correction asks first.
        if (sheet.request.clientCopy && sheet.projects.size() == 1)
            noteBilledMonth(billingFilePath(historyPath), billingLabel(sheet.projects.front()),
                            sheet.request.to.iso().substr(0, 7));
    } catch (const TaktomatError &e) {
        result.error = (form == TimeSheetFileForm::Html ? "Die Seite " : "Die Datei ") + path +
                       " kann nicht geschrieben werden: " + e.message();
        return result;
    }
    result.path = path;
    return result;
}

TimeSheetFile writeTimeSheetFile(const TimeSheetSources &sources, const TimeSheetRequest &request,
                                 TimeSheetFileForm form, const CivilDate &today)
{
    const std::string &historyPath = sources.localHistory;
    TimeSheet sheet;
    try {
        sheet = computeTimeSheet(sources, request);
    } catch (const TaktomatError &e) {
        TimeSheetFile result;
        result.error = e.message();
        return result;
    }
    if (sheet.refused()) {
        // A sorted history: its figures would be another history's.
        TimeSheetFile result;
        result.sheet = sheet;
        result.error = refusedHistoryText(sheet);
        return result;
    }
    if (!sheet.projectFound) {
        // A project of the table that has no run in the range: no empty sheet.
        TimeSheetFile result;
        result.sheet = sheet;
        result.error = "Kein Projekt " + quoted(cp1252ToUtf8(request.project)) + " im Zeitraum " +
                       timeSheetRange(sheet) + ".";
        return result;
    }
    // A bad rate is named on the sheet itself.
    addBilling(sheet, historyPath, today);
    return writeTimeSheet(sheet, historyPath, form);
}
