#include "timesheetcommand.h"

#include "atomicfile.h"
#include "historyfile.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timesheet.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <string>

namespace
{

const char *const usage =
    "Aufruf: taktomat --zeitnachweis [JJJJ-MM | VON BIS] [--letzter-monat] [--projekt NAME] "
    "[--csv | --html]\n"
    "        taktomat --help | --version\n"
    "        taktomat [Qt-Optionen]\n";

const char *const help =
    "Aufruf: taktomat --zeitnachweis [JJJJ-MM | VON BIS] [--letzter-monat] [--projekt NAME]\n"
    "                                [--csv | --html]\n"
    "        taktomat --help | --version\n"
    "        taktomat [Qt-Optionen]          startet das Fenster\n"
    "\n"
    "Zeitnachweis aus dem Verlauf taktomat-verlauf.csv im Arbeitsordner: je Projekt\n"
    "und Tag die gearbeitete und die gebuchte Zeit, je Projekt die Abrechnungszeit.\n"
    "\n"
    "  JJJJ-MM            ein Monat, etwa 2026-12 (ohne Angabe: der laufende Monat)\n"
    "  VON BIS            ein Zeitraum, beide Tage eingeschlossen, als JJJJ-MM-TT\n"
    "                     oder TT.MM.JJJJ (auch 1.11.2026)\n"
    "  --letzter-monat    der Monat vor dem laufenden\n"
    "  --projekt NAME     nur dieses Projekt\n"
    "  --csv              als CSV f\xC3\xBCr die Tabellenkalkulation auf die Standardausgabe\n"
    "  --html             als HTML-Seite neben den Verlauf schreiben und \xC3\xB6"
    "ffnen\n"
    "  --help             diese Hilfe\n"
    "  --version          die Versionsnummer\n"
    "\n"
    "Ohne --csv und --html kommt der Zeitnachweis als Text auf die Standardausgabe.\n"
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

// Writes the page beside the history and hands it to the desktop's opener
// (xdg-open, which QDesktopServices also uses; that needs a GUI application
// and so a display, which this command does without).
int writeAndOpenPage(const TimeSheetRequest &request)
{
    const TimeSheetFile page =
        writeTimeSheetFile(HistoryFile::fileName, request, TimeSheetFileForm::Html);
    reportDamage(page.sheet);
    if (page.path.empty()) {
        writeErr("taktomat: " + page.error + "\n");
        return 1;
    }
    writeOut("Zeitnachweis: " + page.path + "\n");
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(page.path)}))
        writeErr("taktomat: Die Seite lie\xC3\x9F sich nicht \xC3\xB6"
                 "ffnen (xdg-open fehlt).\n");
    return 0;
}

// A project's name in a file name: ASCII letters and digits, umlauts and "ß"
// spelt out, every other run of characters one "-" ("Bäckerei; Nord" ->
// "Baeckerei-Nord"). The name is Windows-1252, as the table holds it.
std::string fileNamePart(const std::string &name)
{
    std::string out;
    const auto add = [&out](const char *piece) {
        if (*piece == '-' && (out.empty() || out.back() == '-'))
            return;
        out += piece;
    };
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        const char plain[2] = {c, '\0'};
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            add(plain);
        else if (b == 0xE4)
            add("ae");
        else if (b == 0xF6)
            add("oe");
        else if (b == 0xFC)
            add("ue");
        else if (b == 0xC4)
            add("Ae");
        else if (b == 0xD6)
            add("Oe");
        else if (b == 0xDC)
            add("Ue");
        else if (b == 0xDF)
            add("ss");
        else
            add("-");
    }
    if (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "Projekt" : out;
}

} // namespace

int runCommandLine(const CommandLine &commandLine, int argc, char *argv[])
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

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("taktomat"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAKTOMAT_VERSION));

    TimeSheetRequest request;
    request.from = commandLine.from;
    request.to = commandLine.to;
    if (commandLine.oneProject) {
        request.oneProject = true;
        // The table holds Windows-1252: the name is matched in that form.
        utf8ToCp1252(commandLine.project, request.project);
    }

    if (commandLine.form == CommandLine::Form::Html)
        return writeAndOpenPage(request);

    TimeSheet sheet;
    try {
        sheet = computeTimeSheet(HistoryFile::fileName, request);
    } catch (const TaktomatError &e) {
        writeErr("taktomat: " + e.message() + "\n");
        return 1;
    }
    reportDamage(sheet);
    if (commandLine.form == CommandLine::Form::Csv) {
        if (!sheet.historyExists)
            writeErr("taktomat: Noch kein Verlauf: taktomat-verlauf.csv gibt es noch nicht.\n");
        writeOut(timeSheetCsv(sheet));
        return 0;
    }
    writeOut(timeSheetText(sheet));
    return 0;
}

std::string timeSheetFileName(const TimeSheetRequest &r, TimeSheetFileForm form)
{
    const bool wholeMonth = r.from.day == 1 && r.to.year == r.from.year &&
                            r.to.month == r.from.month &&
                            r.to.day == daysInMonth(r.from.year, r.from.month);
    std::string name = "zeitnachweis-" + (wholeMonth ? r.from.iso().substr(0, 7)
                                                     : r.from.iso() + "-bis-" + r.to.iso());
    if (r.oneProject)
        name += "-" + fileNamePart(r.project);
    return name + (form == TimeSheetFileForm::Html ? ".html" : ".csv");
}

TimeSheetFile writeTimeSheetFile(const std::string &historyPath, const TimeSheetRequest &request,
                                 TimeSheetFileForm form)
{
    TimeSheetFile result;
    try {
        result.sheet = computeTimeSheet(historyPath, request);
    } catch (const TaktomatError &e) {
        result.error = e.message();
        return result;
    }
    const QString history = QFile::decodeName(QByteArray::fromStdString(historyPath));
    const QString file = QFileInfo(history).absoluteDir().absoluteFilePath(
        QString::fromStdString(timeSheetFileName(request, form)));
    const std::string path = QFile::encodeName(file).toStdString();
    try {
        AtomicFile::write(path, form == TimeSheetFileForm::Html ? timeSheetHtml(result.sheet)
                                                                : timeSheetCsv(result.sheet));
    } catch (const TaktomatError &e) {
        result.error = (form == TimeSheetFileForm::Html ? "Die Seite " : "Die Datei ") + path +
                       " kann nicht geschrieben werden: " + e.message();
        return result;
    }
    result.path = path;
    return result;
}
