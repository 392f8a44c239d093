#include "commandline.h"

#include <QDate>

#include <cstring>
#include <ctime>

// QCommandLineParser is not used here: it cannot let a flag carry an optional
// "=value" (--zeitnachweis=2026-11), and it would take Qt's options in forms
// Qt itself does not take ("-platform=xcb"), starting a window that silently
// ignores them. The two small tables below say exactly what is taken.

namespace
{

// The options QApplication takes on Linux (Qt 6.4): QCoreApplication,
// QGuiApplication, QApplication and the xcb platform each remove theirs from
// argv, in either dash form. `takesValue`: the next argument is its value.
// `attached`: "-style=fusion" is taken as well as "-style fusion".
// "-geometry", "-title" and "-icon" are Qt's only on the xcb platform (the
// default here); elsewhere Qt leaves them, and the window ignores them.
struct QtOption {
    const char *name;
    bool takesValue;
    bool attached;
};

const QtOption qtOptions[] = {
    // QCoreApplication
    {"-qmljsdebugger", true, true},
    // QGuiApplication; "-session" is the session manager's restart command
    {"-platform", true, false},
    {"-platformpluginpath", true, false},
    {"-platformtheme", true, false},
    {"-plugin", true, false},
    {"-qwindowgeometry", true, false},
    {"-qwindowicon", true, false},
    {"-qwindowtitle", true, false},
    {"-geometry", true, false},
    {"-icon", true, false},
    {"-title", true, false},
    {"-reverse", false, false},
    {"-session", true, false},
    {"-style", true, true},
    {"-testability", false, false},
    // QApplication; "-qdevel" and "-qdebug" are obsolete and removed unread
    {"-stylesheet", true, true},
    {"-widgetcount", false, false},
    {"-qdevel", false, false},
    {"-qdebug", false, false},
    // the xcb platform
    {"-display", true, false},
    {"-name", true, false},
    {"-visual", true, false},
    {"-nograb", false, false},
    {"-dograb", false, false},
};

enum class Own { TimeSheet, LastMonth, Project, EachRun, Csv, Html, Pdf, Client, Help, Version };

struct OwnOption {
    const char *name;
    Own option;
    bool takesValue;
};

// --zeitnachweis takes no value of its own; one after "=" is the first word
// of its range.
const OwnOption ownOptions[] = {
    {"--zeitnachweis", Own::TimeSheet, false},
    {"--letzter-monat", Own::LastMonth, false},
    {"--projekt", Own::Project, true},
    {"--einzeln", Own::EachRun, false},
    {"--csv", Own::Csv, false},
    {"--html", Own::Html, false},
    {"--pdf", Own::Pdf, false},
    {"--kunde", Own::Client, false},
    {"--help", Own::Help, false},
    {"--version", Own::Version, false},
};

std::string quoted(const std::string &text)
{
    return "\xE2\x80\x9E" + text + "\xE2\x80\x9C";
}

const QtOption *qtOption(const std::string &argument, bool &withValue)
{
    // Qt reads "--platform" as "-platform".
    const char *name = argument.c_str() + (argument.compare(0, 2, "--") == 0 ? 1 : 0);
    for (const QtOption &option : qtOptions) {
        const std::size_t length = std::strlen(option.name);
        if (std::strcmp(name, option.name) == 0) {
            withValue = false;
            return &option;
        }
        if (option.attached && std::strncmp(name, option.name, length) == 0 &&
            name[length] == '=') {
            withValue = true;
            return &option;
        }
    }
    return nullptr;
}

const OwnOption *ownOption(const std::string &name)
{
    for (const OwnOption &option : ownOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

bool digitsAt(const std::string &text, std::size_t from, std::size_t count)
{
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// "JJJJ-MM": a month of a year from 1 to 9999.
bool parseMonth(const std::string &text, int &year, int &month)
{
    if (text.size() != 7 || text[4] != '-' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2))
        return false;
    year = std::stoi(text.substr(0, 4));
    month = std::stoi(text.substr(5, 2));
    return year >= 1 && month >= 1 && month <= 12;
}

CivilDate firstOfMonth(int year, int month)
{
    return CivilDate{year, month, 1};
}

CivilDate lastOfMonth(int year, int month)
{
    return CivilDate{year, month, daysInMonth(year, month)};
}

CommandLine usageError(const std::string &message)
{
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = message;
    return result;
}

} // namespace

bool parseCommandLineDay(const std::string &text, CivilDate &date)
{
    if (parseIsoDate(text, date))
        return true;
    // "1.11.2026" → "01.11.2026": a one-digit day or month gets its zero, and
    // the strict reader checks the rest.
    const std::size_t firstDot = text.find('.');
    const std::size_t secondDot =
        firstDot == std::string::npos ? firstDot : text.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        return false;
    std::string day = text.substr(0, firstDot);
    std::string month = text.substr(firstDot + 1, secondDot - firstDot - 1);
    if (day.size() == 1)
        day.insert(0, 1, '0');
    if (month.size() == 1)
        month.insert(0, 1, '0');
    return parseGermanDate(day + '.' + month + text.substr(secondDot), date);
}

CommandLine parseCommandLine(const std::vector<std::string> &arguments, const CivilDate &today)
{
    bool timeSheet = false, lastMonth = false, eachRun = false, csv = false, html = false,
         pdf = false, client = false, help = false, version = false;
    std::vector<std::string> projects;
    std::vector<std::string> words; // the arguments that are no option nor an option's value
    std::string firstQtOption;      // for the message when they stand beside a command

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }

        bool withValue = false;
        if (const QtOption *option = qtOption(argument, withValue)) {
            if (option->takesValue && !withValue && ++i == arguments.size())
                return usageError("nach " + quoted(argument) + " fehlt ein Wert");
            if (firstQtOption.empty())
                firstQtOption = argument.substr(0, argument.find('='));
            continue;
        }

        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // "-platform=xcb", "--reverse=1": Qt's, but not in a form Qt takes.
        if (const QtOption *option = qtOption(name, withValue))
            return usageError(quoted(name) + (option->takesValue
                                                  ? " nimmt seinen Wert erst nach einem Leerzeichen"
                                                  : " nimmt keinen Wert"));
        const OwnOption *option = argument.compare(0, 2, "--") == 0 ? ownOption(name) : nullptr;
        if (!option)
            return usageError("unbekannte Option " + quoted(name));
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (option->takesValue) {
            if (++i == arguments.size())
                return usageError("nach --projekt fehlt der Name des Projekts");
            value = arguments[i];
        }
        if (equals != std::string::npos && !option->takesValue && option->option != Own::TimeSheet)
            return usageError(quoted(name) + " nimmt keinen Wert");

        switch (option->option) {
        case Own::TimeSheet:
            timeSheet = true;
            if (equals != std::string::npos)
                words.push_back(value);
            break;
        case Own::LastMonth:
            lastMonth = true;
            break;
        case Own::Project:
            projects.push_back(value);
            break;
        case Own::EachRun:
            eachRun = true;
            break;
        case Own::Csv:
            csv = true;
            break;
        case Own::Html:
            html = true;
            break;
        case Own::Pdf:
            pdf = true;
            break;
        case Own::Client:
            client = true;
            break;
        case Own::Help:
            help = true;
            break;
        case Own::Version:
            version = true;
            break;
        }
    }

    if (!timeSheet && !help && !version) {
        // The window: Qt's options and nothing else.
        if (lastMonth || eachRun || csv || html || pdf || client || !projects.empty())
            return usageError(quoted(lastMonth ? "--letzter-monat"
                                     : eachRun ? "--einzeln"
                                     : csv     ? "--csv"
                                     : html    ? "--html"
                                     : pdf     ? "--pdf"
                                     : client  ? "--kunde"
                                               : "--projekt") +
                              " gilt nur mit --zeitnachweis");
        if (!words.empty())
            return usageError("unerwartete Angabe " + quoted(words.front()));
        return CommandLine{};
    }
    if (!firstQtOption.empty())
        return usageError(quoted(firstQtOption) + " gilt nur beim Start des Fensters");
    if (!timeSheet && !words.empty())
        return usageError("unerwartete Angabe " + quoted(words.front()));

    CommandLine result;
    if (help) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (version) {
        result.action = CommandLine::Action::Version;
        return result;
    }

    if (int(csv) + int(html) + int(pdf) > 1)
        return usageError(std::string(csv ? "--csv" : "--html") + " und " +
                          (pdf ? "--pdf" : "--html") +
                          " schlie\xC3\x9F"
                          "en einander aus");
    // The client's copy is the sheet of the one project billed.
    if (client && projects.empty())
        return usageError("--kunde gilt nur mit --projekt");
    if (words.size() > 2)
        return usageError("zu viele Angaben: " + quoted(words[2]));
    if (lastMonth && !words.empty())
        return usageError("--letzter-monat und ein Zeitraum schlie\xC3\x9F"
                          "en einander aus");
    if (projects.size() > 1)
        return usageError("--projekt darf nur einmal stehen");

    if (words.size() == 1) {
        int year = 0, month = 0;
        if (!parseMonth(words[0], year, month))
            return usageError(quoted(words[0]) + " ist kein Monat der Form JJJJ-MM");
        result.from = firstOfMonth(year, month);
        result.to = lastOfMonth(year, month);
    } else if (words.size() == 2) {
        for (int k = 0; k < 2; ++k) {
            if (!parseCommandLineDay(words[k], k == 0 ? result.from : result.to))
                return usageError(quoted(words[k]) +
                                  " ist kein Tag der Form JJJJ-MM-TT oder TT.MM.JJJJ");
        }
        if (result.to < result.from)
            return usageError("der Zeitraum endet vor seinem Beginn");
    } else {
        // The running month, or with --letzter-monat the one before: in
        // January 2027 that is December 2026.
        int year = today.year, month = today.month;
        if (lastMonth && --month == 0) {
            month = 12;
            --year;
        }
        result.from = firstOfMonth(year, month);
        result.to = lastOfMonth(year, month);
    }

    result.action = CommandLine::Action::TimeSheet;
    result.eachRun = eachRun;
    result.oneProject = !projects.empty();
    if (result.oneProject)
        result.project = projects.front();
    result.clientCopy = client;
    result.form = csv    ? CommandLine::Form::Csv
                  : html ? CommandLine::Form::Html
                  : pdf  ? CommandLine::Form::Pdf
                         : CommandLine::Form::Text;
    return result;
}

CommandLine readCommandLine(int argc, char *argv[])
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const QDate today = QDate::currentDate();
    return parseCommandLine(arguments, CivilDate{today.year(), today.month(), today.day()});
}
