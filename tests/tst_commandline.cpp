/*
 * Checks parseCommandLine and parseCommandLineDay on argument lists written as QStringLists. Each
 * data function lists rows, and the matching test turns a row into std::string arguments with
 * argumentsOf. It then parses them against the fixed date today and checks the resulting
 * CommandLine's action and fields. describe flattens a CommandLine into one line, which is both
 * the failure message and, in sameMeaning, the value two parses are compared by. day() calls
 * parseCommandLineDay directly, with no command line around the text.
 */
#include "commandline.h"

#include <QtTest>

// What the program makes of its command line before anything else runs: the
// window, the time sheet and its range, help, version, or a usage error. The
// built program's answers are in tst_timesheetcommand.

namespace
{

using Action = CommandLine::Action;

// Each argument goes through toStdString, which yields UTF-8, so umlauts in project names reach
// the parser as UTF-8 bytes; the order of the arguments is kept.
std::vector<std::string> argumentsOf(const QStringList &list)
{
    std::vector<std::string> arguments;
    for (const QString &argument : list)
        arguments.push_back(argument.toStdString());
    return arguments;
}

// A Friday in January, so "--letzter-monat" reaches back into the year before.
const CivilDate today{2027, 1, 15};

// Every row parses against the same today. Rows that give no month, such as a bare --zeitnachweis,
// therefore expect January 2027, and --letzter-monat expects December 2026.
CommandLine parsed(const QStringList &list)
{
    return parseCommandLine(argumentsOf(list), today);
}

// Every field the tests look at except clientCopy goes into one line, with the enums written as
// their int values. Because sameMeaning compares two such lines, clientCopy takes no part there.
// oneProject is written as "yes " or "no " before the quoted project, so an empty project with and
// without oneProject still reads differently.
QString describe(const CommandLine &c)
{
    return QString("action %1 error \"%2\" %3..%4 project %5\"%6\" form %7 each run %8")
        .arg(int(c.action))
        .arg(QString::fromStdString(c.error), QString::fromStdString(c.from.iso()),
             QString::fromStdString(c.to.iso()), c.oneProject ? "yes " : "no ",
             QString::fromStdString(c.project))
        .arg(int(c.form))
        .arg(c.eachRun ? "yes" : "no");
}

} // namespace

// Registers the enum with Qt's meta-type system, so QTest::addColumn<Action> and QFETCH can carry
// it in helpAndVersion's rows.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void window_data();
    void window();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion_data();
    void helpAndVersion();
    void timeSheet_data();
    void timeSheet();
    void sameMeaning_data();
    void sameMeaning();
    void day_data();
    void day();
};

// Qt's own options, as its QApplication takes them, start the window.
void TestCommandLine::window_data()
{
    // This is the only column, because window() checks nothing but the action. A row passes when
    // the parser hands these arguments on to the window.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("-session abc") << QStringList{"-session", "abc"};
    QTest::newRow("--session abc") << QStringList{"--session", "abc"};
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"};
    // Qt's options are taken with one dash or with two, and a value may follow as the next word.
    QTest::newRow("platform and display")
        << QStringList{"-platform", "xcb", "--display", ":1", "-name", "taktomat"};
    QTest::newRow("value forms with =")
        << QStringList{"-style=fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1234"};
    QTest::newRow("value forms apart") << QStringList{"--style", "fusion", "-stylesheet", "a.qss"};
    QTest::newRow("flags") << QStringList{"-reverse",     "--widgetcount", "-nograb", "-dograb",
                                          "-testability", "--qdevel",      "-qdebug"};
    QTest::newRow("window geometry, icon, title") << QStringList{
        "-qwindowgeometry", "200x100+10+10", "-qwindowicon", "taktomat", "-qwindowtitle", "Zeit",
        "-geometry",        "1x1",           "-icon",        "x",        "--title",       "T"};
    QTest::newRow("plugins") << QStringList{"-platformpluginpath",
                                            "/p",
                                            "-platformtheme",
                                            "gtk3",
                                            "-plugin",
                                            "evdevtablet",
                                            "-visual",
                                            "0x21"};
    // A value is taken whole, even one that looks like an option.
    QTest::newRow("title that looks like an option") << QStringList{"-qwindowtitle", "-y"};
    // A bare end-of-options marker with nothing after it still means the window. A word after it
    // is an error (see usageErrors).
    QTest::newRow("end of options alone") << QStringList{"--"};
}

void TestCommandLine::window()
{
    QFETCH(QStringList, args);
    const CommandLine c = parsed(args);
    QVERIFY2(c.action == Action::Window, qPrintable(describe(c)));
}

// Everything the built program's rows (tst_timesheetcommand) do not show
// already; each ends with status 2 before any window.
void TestCommandLine::usageErrors_data()
{
    // The parser's messages are German; the rows below match them piece by piece.
    QTest::addColumn<QStringList>("args");
    // Holds only a part of the message, because usageErrors checks with contains. Rows such as
    // "month 00" therefore give just the common tail.
    QTest::addColumn<QString>("error");
    QTest::newRow("-y") << QStringList{"-y"} << "unbekannte Option \xE2\x80\x9E-y\xE2\x80\x9C";
    QTest::newRow("--foo") << QStringList{"--foo"}
                           << "unbekannte Option \xE2\x80\x9E--foo\xE2\x80\x9C";
    QTest::newRow("--foo=bar") << QStringList{"--foo=bar"}
                               << "unbekannte Option \xE2\x80\x9E--foo\xE2\x80\x9C";
    QTest::newRow("unknown after Qt's")
        << QStringList{"-platform", "xcb", "-z"} << "unbekannte Option \xE2\x80\x9E-z\xE2\x80\x9C";
    // The literal is split after the escape because a following '2' is a hex digit and would
    // otherwise become part of the \x escape.
    QTest::newRow("a word for the window") << QStringList{"2026-11"}
                                           << "unerwartete Angabe \xE2\x80\x9E"
                                              "2026-11\xE2\x80\x9C";
    QTest::newRow("a word after --")
        << QStringList{"--", "-y"} << "unerwartete Angabe \xE2\x80\x9E-y\xE2\x80\x9C";
    QTest::newRow("Qt's value missing")
        << QStringList{"-session"} << "nach \xE2\x80\x9E-session\xE2\x80\x9C fehlt ein Wert";
    // --platform=offscreen is refused, although -style=fusion starts the window in window_data. So
    // the = form is accepted for some of Qt's options and refused for others.
    QTest::newRow("Qt's value after =")
        << QStringList{"--platform=offscreen"}
        << "\xE2\x80\x9E--platform\xE2\x80\x9C nimmt seinen Wert erst nach einem Leerzeichen";
    QTest::newRow("Qt's flag with a value")
        << QStringList{"-reverse=1"} << "\xE2\x80\x9E-reverse\xE2\x80\x9C nimmt keinen Wert";
    QTest::newRow("sheet option without the sheet")
        << QStringList{"--csv"} << "\xE2\x80\x9E--csv\xE2\x80\x9C gilt nur mit --zeitnachweis";
    QTest::newRow("project without the sheet")
        << QStringList{"--projekt", "Ölwerk"}
        << "\xE2\x80\x9E--projekt\xE2\x80\x9C gilt nur mit --zeitnachweis";
    // Qt's options are refused beside --zeitnachweis, and the message names the option that was
    // refused.
    QTest::newRow("Qt's option beside the sheet")
        << QStringList{"--zeitnachweis", "-platform", "offscreen"}
        << "\xE2\x80\x9E-platform\xE2\x80\x9C gilt nur beim Start des Fensters";
    // Here --help does not win, unlike the sheet errors in helpAndVersion: a Qt option beside
    // --help is still a usage error.
    QTest::newRow("Qt's option beside --help")
        << QStringList{"-style=fusion", "--help"}
        << "\xE2\x80\x9E-style\xE2\x80\x9C gilt nur beim Start des Fensters";
    // Only the start of the message is checked; the word it names is not.
    QTest::newRow("a word beside --version")
        << QStringList{"--version", "2026-11"} << "unerwartete Angabe";
    QTest::newRow("flag with a value") << QStringList{"--zeitnachweis", "--csv=ja"}
                                       << "\xE2\x80\x9E--csv\xE2\x80\x9C nimmt keinen Wert";
    // --zeitnachweis= followed by nothing is read as an empty month, not as the bare option that
    // means the current month.
    QTest::newRow("empty month after =")
        << QStringList{"--zeitnachweis="} << "\xE2\x80\x9E\xE2\x80\x9C ist kein Monat";
    QTest::newRow("month 00") << QStringList{"--zeitnachweis=2026-00"} << "ist kein Monat";
    // The year 0 is refused, as is the month 00 in the row before.
    QTest::newRow("year 0") << QStringList{"--zeitnachweis", "0000-05"} << "ist kein Monat";
    // The year-month form needs two digits for the month, while German day dates allow one (see
    // day_data).
    QTest::newRow("one-digit month") << QStringList{"--zeitnachweis", "2026-1"} << "ist kein Monat";
    QTest::newRow("Einzelnachweis without the sheet")
        << QStringList{"--einzeln"}
        << "\xE2\x80\x9E--einzeln\xE2\x80\x9C gilt nur mit --zeitnachweis";
    QTest::newRow("Einzelnachweis with a value")
        << QStringList{"--zeitnachweis", "--einzeln=ja"}
        << "\xE2\x80\x9E--einzeln\xE2\x80\x9C nimmt keinen Wert";
    QTest::newRow("Einzelnachweis in one dash")
        << QStringList{"--zeitnachweis", "-einzeln"} << "unbekannte Option \xE2\x80\x9E-einzeln";
    // A month is the whole range: the word after it is named.
    QTest::newRow("a word after the month") << QStringList{"--zeitnachweis", "2026-11", "extra"}
                                            << "zu viele Angaben: \xE2\x80\x9E"
                                               "extra\xE2\x80\x9C";
    QTest::newRow("a word after the month after =")
        << QStringList{"--zeitnachweis=2026-11", "extra"}
        << "zu viele Angaben: \xE2\x80\x9E"
           "extra\xE2\x80\x9C";
    // With two extra words, only the first one is named.
    QTest::newRow("two words after the month") << QStringList{"--zeitnachweis", "2026-11", "a", "b"}
                                               << "zu viele Angaben: \xE2\x80\x9E"
                                                  "a\xE2\x80\x9C";
    QTest::newRow("a word after the range")
        << QStringList{"--zeitnachweis", "2026-11-01", "2026-11-30", "extra"}
        << "zu viele Angaben: \xE2\x80\x9E"
           "extra\xE2\x80\x9C";
    // A second --projekt is refused even when one of the two uses = and the other a separate word.
    QTest::newRow("project twice") << QStringList{"--zeitnachweis", "--projekt=A", "--projekt", "B"}
                                   << "--projekt darf nur einmal stehen";
    // The literal is split before "en" because 'e' is a hex digit and would extend the escape.
    QTest::newRow("PDF and CSV") << QStringList{"--zeitnachweis", "--pdf", "--csv"}
                                 << "--csv und --pdf schlie\xC3\x9F"
                                    "en einander aus";
    QTest::newRow("PDF and HTML") << QStringList{"--zeitnachweis", "--html", "--pdf"}
                                  << "--html und --pdf schlie\xC3\x9F"
                                     "en einander aus";
    // --kunde needs --projekt, even when --pdf is given.
    QTest::newRow("client's copy of all projects")
        << QStringList{"--zeitnachweis", "--kunde", "--pdf"} << "--kunde gilt nur mit --projekt";
    QTest::newRow("PDF without the sheet")
        << QStringList{"--pdf"} << "\xE2\x80\x9E--pdf\xE2\x80\x9C gilt nur mit --zeitnachweis";
}

// Both checks print describe(c) on failure, so a wrong action shows the parsed fields as well.
void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const CommandLine c = parsed(args);
    QVERIFY2(c.action == Action::UsageError, qPrintable(describe(c)));
    QVERIFY2(QString::fromStdString(c.error).contains(error), qPrintable(describe(c)));
}

void TestCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Action>("action");
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help;
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version;
    // When both --version and --help are given, the result is Help.
    QTest::newRow("help wins") << QStringList{"--version", "--help"} << Action::Help;
    // Before the sheet's own checks, as for any program: "--help" explains them.
    QTest::newRow("help beside a sheet in error")
        << QStringList{"--zeitnachweis", "2026-13", "--csv", "--html", "--help"} << Action::Help;
}

void TestCommandLine::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(Action, action);
    const CommandLine c = parsed(args);
    QVERIFY2(c.action == action, qPrintable(describe(c)));
}

// The range, the project and the form of a time sheet, today being
// 15 January 2027.
void TestCommandLine::timeSheet_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("project"); // empty: every project
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("eachRun");
    // Forms travel as ints, so the Form enum needs no meta-type registration to fit a QTest
    // column.
    const int text = int(CommandLine::Form::Text), csv = int(CommandLine::Form::Csv),
              html = int(CommandLine::Form::Html);

    // With no range given, the sheet covers the whole current month of today, 1 to 31 January
    // 2027.
    QTest::newRow("this month") << QStringList{"--zeitnachweis"} << "2027-01-01"
                                << "2027-01-31" << QString() << text << false;
    QTest::newRow("last month, the year before")
        << QStringList{"--zeitnachweis", "--letzter-monat", "--html"} << "2026-12-01"
        << "2026-12-31" << QString() << html << false;
    // 2024 is a leap year, so February ends on the 29th.
    QTest::newRow("February of a leap year")
        << QStringList{"--zeitnachweis=2024-02", "--csv"} << "2024-02-01"
        << "2024-02-29" << QString() << csv << false;
    QTest::newRow("range of one-digit days")
        << QStringList{"--zeitnachweis", "1.1.2026", "9.1.2026"} << "2026-01-01"
        << "2026-01-09" << QString() << text << false;
    // --projekt may come before --zeitnachweis, and the two day forms may be mixed in one range. A
    // from equal to to gives a one-day range.
    QTest::newRow("one day, project with umlauts")
        << QStringList{"--projekt", "Müller & Söhne", "--zeitnachweis", "2.11.2026", "2026-11-02"}
        << "2026-11-02"
        << "2026-11-02"
        << "Müller & Söhne" << text << false;
    // The word after --projekt is taken as the name even when it looks like an option. --csv
    // therefore sets no form here, and the form stays Text.
    QTest::newRow("project name that looks like an option")
        << QStringList{"--zeitnachweis", "--projekt", "--csv"} << "2027-01-01"
        << "2027-01-31"
        << "--csv" << text << false;
    QTest::newRow("Einzelnachweis as CSV")
        << QStringList{"--zeitnachweis", "2026-11", "--einzeln", "--csv"} << "2026-11-01"
        << "2026-11-30" << QString() << csv << true;
    QTest::newRow("Einzelnachweis of a project, before the sheet")
        << QStringList{"--einzeln", "--projekt=A", "--zeitnachweis"} << "2027-01-01"
        << "2027-01-31"
        << "A" << text << true;
    // PDF is accepted here because both --projekt and --kunde are given.
    QTest::newRow("the client's copy as PDF")
        << QStringList{"--zeitnachweis", "2026-11", "--projekt", "A", "--kunde", "--pdf"}
        << "2026-11-01"
        << "2026-11-30"
        << "A" << int(CommandLine::Form::Pdf) << false;
}

void TestCommandLine::timeSheet()
{
    QFETCH(QStringList, args);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, project);
    QFETCH(int, form);
    QFETCH(bool, eachRun);
    const CommandLine c = parsed(args);
    QVERIFY2(c.action == Action::TimeSheet, qPrintable(describe(c)));
    QCOMPARE(QString::fromStdString(c.from.iso()), from);
    QCOMPARE(QString::fromStdString(c.to.iso()), to);
    // oneProject is expected exactly when the row names a project, so an empty project column
    // means every project.
    QCOMPARE(c.oneProject, !project.isEmpty());
    QCOMPARE(QString::fromStdString(c.project), project);
    QCOMPARE(int(c.form), form);
    QCOMPARE(c.eachRun, eachRun);
    // clientCopy has no column of its own: it is expected true exactly when "--kunde" is one whole
    // element of the arguments.
    QCOMPARE(c.clientCopy, args.contains("--kunde"));
}

// Two ways of writing the same time sheet.
void TestCommandLine::sameMeaning_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("sameAs");
    QTest::newRow("--zeitnachweis=2026-11")
        << QStringList{"--zeitnachweis=2026-11"} << QStringList{"--zeitnachweis", "2026-11"};
    // For a range after =, the first day goes after the = and the second follows as the next word.
    QTest::newRow("a range after =") << QStringList{"--zeitnachweis=1.11.2026", "30.11.2026"}
                                     << QStringList{"--zeitnachweis", "2026-11-01", "2026-11-30"};
    QTest::newRow("1.11.2026") << QStringList{"--zeitnachweis", "1.11.2026", "2026-11-30"}
                               << QStringList{"--zeitnachweis", "01.11.2026", "2026-11-30"};
    QTest::newRow("--projekt=") << QStringList{"--zeitnachweis", "2026-11", "--projekt=Ölwerk"}
                                << QStringList{"--zeitnachweis", "2026-11", "--projekt", "Ölwerk"};
    QTest::newRow("options in any order") << QStringList{"--csv", "2026-11", "--zeitnachweis"}
                                          << QStringList{"--zeitnachweis", "2026-11", "--csv"};
    // -- ends the options, yet with the sheet asked for, a word after it is still taken as the
    // month; in the window case it is an error (usageErrors).
    QTest::newRow("words after --") << QStringList{"--zeitnachweis", "--", "2026-11"}
                                    << QStringList{"--zeitnachweis", "2026-11"};
}

void TestCommandLine::sameMeaning()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, sameAs);
    const CommandLine c = parsed(args);
    QVERIFY2(c.action == Action::TimeSheet, qPrintable(describe(c)));
    // sameAs is parsed too, but its action is not checked on its own, because any difference shows
    // up in the two descriptions.
    QCOMPARE(describe(c), describe(parsed(sameAs)));
}

// The days of a range: ISO strictly, German with one or two digits for the
// day and the month, always a real calendar day.
void TestCommandLine::day_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso"); // empty: refused

    // The ISO form is strict: "ISO one-digit day" below is refused, while German days and months
    // take one or two digits.
    QTest::newRow("ISO") << "2026-11-01"
                         << "2026-11-01";
    QTest::newRow("German") << "01.11.2026"
                            << "2026-11-01";
    QTest::newRow("one-digit day") << "1.11.2026"
                                   << "2026-11-01";
    QTest::newRow("one-digit month") << "30.9.2026"
                                     << "2026-09-30";
    QTest::newRow("both one digit") << "1.1.2026"
                                    << "2026-01-01";
    QTest::newRow("29 February, leap year") << "29.2.2024"
                                            << "2024-02-29";
    // 2026 is not a leap year, so 29 February is refused.
    QTest::newRow("29 February, other year") << "29.2.2026" << QString();
    QTest::newRow("31 April") << "31.4.2026" << QString();
    QTest::newRow("day 0") << "0.11.2026" << QString();
    // The year needs all four digits.
    QTest::newRow("two-digit year") << "1.11.26" << QString();
    // A day has at most two digits, even with a leading zero.
    QTest::newRow("three-digit day") << "001.11.2026" << QString();
    QTest::newRow("no day") << ".11.2026" << QString();
    QTest::newRow("no month") << "1..2026" << QString();
    QTest::newRow("trailing dot") << "1.11.2026." << QString();
    QTest::newRow("letter") << "1.1a.2026" << QString();
    QTest::newRow("sign") << "+1.11.2026" << QString();
    QTest::newRow("ISO one-digit day") << "2026-11-1" << QString();
}

void TestCommandLine::day()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    // Preset to a date no row expects. A parse that reports success without writing the date would
    // then fail the comparison.
    CivilDate date{1999, 9, 9};
    const bool taken = parseCommandLineDay(text.toStdString(), date);
    // The return value alone says whether the text was taken, and the date is compared only when
    // it was.
    QCOMPARE(taken, !iso.isEmpty());
    if (taken)
        QCOMPARE(QString::fromStdString(date.iso()), iso);
}

// Runs the tests without constructing an application object, since parsing needs none.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
