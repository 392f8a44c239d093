#include "timesheetcommand.h"

#include "atomicfile.h"
#include "historyfile.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timesheet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

const char *const usage =
    "Aufruf: taktomat --zeitnachweis [JJJJ-MM | VON BIS] [--letzter-monat] [--projekt NAME] "
    "[--csv | --html]\n";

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
    "                     oder TT.MM.JJJJ\n"
    "  --letzter-monat    der Monat vor dem laufenden\n"
    "  --projekt NAME     nur dieses Projekt\n"
    "  --csv              als CSV f\xC3\xBCr die Tabellenkalkulation auf die Standardausgabe\n"
    "  --html             als HTML-Seite neben den Verlauf schreiben und \xC3\xB6"
    "ffnen\n"
    "  --help             diese Hilfe\n"
    "  --version          die Versionsnummer\n"
    "\n"
    "Ohne --csv und --html kommt der Zeitnachweis als Text auf die Standardausgabe.\n";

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

std::string quoted(const QString &text)
{
    return "\xE2\x80\x9E" + text.toStdString() + "\xE2\x80\x9C";
}

CivilDate civilOf(const QDate &date)
{
    return CivilDate{date.year(), date.month(), date.day()};
}

TimeSheetRequest monthRequest(int year, int month)
{
    TimeSheetRequest request;
    request.from = CivilDate{year, month, 1};
    request.to = CivilDate{year, month, daysInMonth(year, month)};
    return request;
}

bool parseMonth(const QString &text, TimeSheetRequest &request)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    if (year < 1 || month < 1 || month > 12)
        return false;
    request = monthRequest(year, month);
    return true;
}

bool parseDay(const QString &text, CivilDate &date)
{
    const std::string bytes = text.toStdString();
    return parseIsoDate(bytes, date) || parseGermanDate(bytes, date);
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
    std::string text = "taktomat: Kein Projekt " +
                       quoted(QString::fromStdString(cp1252ToUtf8(sheet.request.project))) +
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

// Writes the page beside the history and hands it to the desktop's opener
// (xdg-open, which QDesktopServices also uses; that needs a GUI application
// and so a display, which this command does without).
int writeAndOpenPage(const TimeSheet &sheet)
{
    const QString path =
        QDir::current().absoluteFilePath(QString::fromStdString(timeSheetPageName(sheet)));
    try {
        AtomicFile::write(path.toStdString(), timeSheetHtml(sheet));
    } catch (const TaktomatError &e) {
        writeErr("taktomat: Die Seite " + path.toStdString() +
                 " kann nicht geschrieben werden: " + e.message() + "\n");
        return 1;
    }
    writeOut("Zeitnachweis: " + path.toStdString() + "\n");
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path}))
        writeErr("taktomat: Die Seite lie\xC3\x9F sich nicht \xC3\xB6"
                 "ffnen (xdg-open fehlt).\n");
    return 0;
}

} // namespace

bool isTimeSheetCommandLine(int argc, char *argv[])
{
    if (argc < 2)
        return false;
    return std::strcmp(argv[1], "--zeitnachweis") == 0 || std::strcmp(argv[1], "--help") == 0 ||
           std::strcmp(argv[1], "--version") == 0;
}

int runTimeSheetCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("taktomat"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAKTOMAT_VERSION));

    QCommandLineParser parser;
    const QCommandLineOption timeSheet(QStringLiteral("zeitnachweis"));
    const QCommandLineOption lastMonth(QStringLiteral("letzter-monat"));
    const QCommandLineOption project(QStringLiteral("projekt"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption html(QStringLiteral("html"));
    const QCommandLineOption helpOption(QStringLiteral("help"));
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({timeSheet, lastMonth, project, csv, html, helpOption, versionOption});
    parser.addPositionalArgument(QStringLiteral("zeitraum"), QString(),
                                 QStringLiteral("[JJJJ-MM | VON BIS]"));

    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(
                "unbekannte Option " +
                quoted(QString(unknown.first().size() == 1 ? "-" : "--") + unknown.first()));
        return usageError("nach --projekt fehlt der Name des Projekts");
    }
    if (parser.isSet(helpOption)) {
        writeOut(help);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        writeOut("taktomat " + QCoreApplication::applicationVersion().toStdString() + "\n");
        return 0;
    }

    const QStringList range = parser.positionalArguments();
    if (parser.isSet(csv) && parser.isSet(html))
        return usageError("--csv und --html schlie\xC3\x9F"
                          "en einander aus");
    if (range.size() > 2)
        return usageError("zu viele Angaben: " + quoted(range.at(2)));
    if (parser.isSet(lastMonth) && !range.isEmpty())
        return usageError("--letzter-monat und ein Zeitraum schlie\xC3\x9F"
                          "en einander aus");
    if (parser.values(project).size() > 1)
        return usageError("--projekt darf nur einmal stehen");

    TimeSheetRequest request;
    if (range.size() == 1) {
        if (!parseMonth(range.at(0), request))
            return usageError(quoted(range.at(0)) + " ist kein Monat der Form JJJJ-MM");
    } else if (range.size() == 2) {
        if (!parseDay(range.at(0), request.from))
            return usageError(quoted(range.at(0)) +
                              " ist kein Tag der Form JJJJ-MM-TT oder TT.MM.JJJJ");
        if (!parseDay(range.at(1), request.to))
            return usageError(quoted(range.at(1)) +
                              " ist kein Tag der Form JJJJ-MM-TT oder TT.MM.JJJJ");
        if (request.to < request.from)
            return usageError("der Zeitraum endet vor seinem Beginn");
    } else {
        QDate month = QDate::currentDate();
        if (parser.isSet(lastMonth))
            month = month.addMonths(-1);
        request = monthRequest(civilOf(month).year, civilOf(month).month);
    }
    if (parser.isSet(project)) {
        request.oneProject = true;
        // The table holds Windows-1252: the name is matched in that form.
        utf8ToCp1252(parser.value(project).toStdString(), request.project);
    }

    TimeSheet sheet;
    try {
        sheet = computeTimeSheet(HistoryFile::fileName, request);
    } catch (const TaktomatError &e) {
        writeErr("taktomat: " + e.message() + "\n");
        return 1;
    }
    reportDamage(sheet);
    if (!sheet.projectFound)
        return projectNotFound(sheet);

    if (parser.isSet(html))
        return writeAndOpenPage(sheet);
    if (parser.isSet(csv)) {
        if (!sheet.historyExists)
            writeErr("taktomat: " + noHistoryText() + "\n");
        writeOut(timeSheetCsv(sheet));
        return 0;
    }
    writeOut(timeSheetText(sheet));
    return 0;
}
