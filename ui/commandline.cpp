#include "commandline.h"

#include <cstring>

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

// What the command line gave, as the table below fills it in.
struct Given {
    bool timeSheet = false, lastMonth = false, eachRun = false, csv = false, html = false,
         pdf = false, client = false, help = false, version = false;
    std::vector<std::string> projects;
    std::vector<std::string> words; // the arguments that are no option nor an option's value
};

// How an option of Taktomat's own takes a value.
enum class Value {
    None,     // a flag: "--csv"; "--csv=ja" is an error
    Required, // the next argument or the text after "=": "--projekt NAME", "--projekt=NAME"
    Attached, // only after "=", where it is the first word: "--zeitnachweis=2026-11"
};

// Taktomat's own options: each is one row, which says what it sets in Given.
// A row whose `timeSheetOnly` is set belongs to the time sheet; beside no
// --zeitnachweis the first of them, in the table's order, is the one the
// message names.
struct OwnOption {
    const char *name;
    bool Given::*flag;                       // set when the option is given, or nullptr
    std::vector<std::string> Given::*values; // where its value goes, or nullptr
    Value value;
    const char *missing; // Value::Required: what the message says is missing
    bool timeSheetOnly;
};

const OwnOption ownOptions[] = {
    {"--zeitnachweis", &Given::timeSheet, &Given::words, Value::Attached, nullptr, false},
    {"--letzter-monat", &Given::lastMonth, nullptr, Value::None, nullptr, true},
    {"--einzeln", &Given::eachRun, nullptr, Value::None, nullptr, true},
    {"--csv", &Given::csv, nullptr, Value::None, nullptr, true},
    {"--html", &Given::html, nullptr, Value::None, nullptr, true},
    {"--pdf", &Given::pdf, nullptr, Value::None, nullptr, true},
    {"--kunde", &Given::client, nullptr, Value::None, nullptr, true},
    {"--projekt", nullptr, &Given::projects, Value::Required, "der Name des Projekts", true},
    {"--help", &Given::help, nullptr, Value::None, nullptr, false},
    {"--version", &Given::version, nullptr, Value::None, nullptr, false},
};

bool given(const OwnOption &option, const Given &g)
{
    return (option.flag && g.*option.flag) || (option.values && !(g.*option.values).empty());
}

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
    Given g;
    std::string firstQtOption; // for the message when they stand beside a command

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            g.words.push_back(argument);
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
        const bool attached = equals != std::string::npos;
        if (attached && option->value == Value::None)
            return usageError(quoted(name) + " nimmt keinen Wert");
        if (option->value == Value::Required && !attached && ++i == arguments.size())
            return usageError("nach " + name + " fehlt " + option->missing);

        if (option->flag)
            g.*option->flag = true;
        if (attached)
            (g.*option->values).push_back(argument.substr(equals + 1));
        else if (option->value == Value::Required)
            (g.*option->values).push_back(arguments[i]);
    }

    if (!g.timeSheet && !g.help && !g.version) {
        // The window: Qt's options and nothing else.
        for (const OwnOption &option : ownOptions) {
            if (option.timeSheetOnly && given(option, g))
                return usageError(quoted(option.name) + " gilt nur mit --zeitnachweis");
        }
        if (!g.words.empty())
            return usageError("unerwartete Angabe " + quoted(g.words.front()));
        return CommandLine{};
    }
    if (!firstQtOption.empty())
        return usageError(quoted(firstQtOption) + " gilt nur beim Start des Fensters");
    if (!g.timeSheet && !g.words.empty())
        return usageError("unerwartete Angabe " + quoted(g.words.front()));

    CommandLine result;
    if (g.help) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (g.version) {
        result.action = CommandLine::Action::Version;
        return result;
    }

    if (int(g.csv) + int(g.html) + int(g.pdf) > 1)
        return usageError(std::string(g.csv ? "--csv" : "--html") + " und " +
                          (g.pdf ? "--pdf" : "--html") +
                          " schlie\xC3\x9F"
                          "en einander aus");
    // The client's copy is the sheet of the one project billed.
    if (g.client && g.projects.empty())
        return usageError("--kunde gilt nur mit --projekt");
    // A month is one word, a range two: the first word past them is named,
    // "2026-11 extra" as well as "2026-11-01 2026-11-30 extra".
    int year = 0, month = 0;
    const bool oneMonth = !g.words.empty() && parseMonth(g.words[0], year, month);
    const std::size_t rangeWords = oneMonth ? 1 : 2;
    if (g.words.size() > rangeWords)
        return usageError("zu viele Angaben: " + quoted(g.words[rangeWords]));
    if (g.lastMonth && !g.words.empty())
        return usageError("--letzter-monat und ein Zeitraum schlie\xC3\x9F"
                          "en einander aus");
    if (g.projects.size() > 1)
        return usageError("--projekt darf nur einmal stehen");

    if (oneMonth) {
        result.from = CivilDate{year, month, 1};
        result.to = lastOfMonth(result.from);
    } else if (g.words.size() == 1) {
        return usageError(quoted(g.words[0]) + " ist kein Monat der Form JJJJ-MM");
    } else if (g.words.size() == 2) {
        for (int k = 0; k < 2; ++k) {
            if (!parseCommandLineDay(g.words[k], k == 0 ? result.from : result.to))
                return usageError(quoted(g.words[k]) +
                                  " ist kein Tag der Form JJJJ-MM-TT oder TT.MM.JJJJ");
        }
        if (result.to < result.from)
            return usageError("der Zeitraum endet vor seinem Beginn");
    } else {
        // The running month, or with --letzter-monat the one before: in
        // January 2027 that is December 2026.
        result.from = g.lastMonth ? monthBefore(today) : firstOfMonth(today);
        result.to = lastOfMonth(result.from);
    }

    result.action = CommandLine::Action::TimeSheet;
    result.today = today;
    result.eachRun = g.eachRun;
    result.oneProject = !g.projects.empty();
    if (result.oneProject)
        result.project = g.projects.front();
    result.clientCopy = g.client;
    result.form = g.csv    ? CommandLine::Form::Csv
                  : g.html ? CommandLine::Form::Html
                  : g.pdf  ? CommandLine::Form::Pdf
                           : CommandLine::Form::Text;
    return result;
}

CommandLine readCommandLine(int argc, char *argv[], const Clock &clock)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return parseCommandLine(arguments, localToday(clock));
}
