#include "csvfield.h"
#include "filesituations.h"
#include "historyline.h"
#include "historyreader.h"
#include "historytestlines.h"
#include "runcorrection.h"
#include "runlist.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"
#include "timesheetamounts.h"
#include "timesheetnames.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <numeric>

// The time sheet of a hand-made history (tests/data/verlauf-monat.csv): three
// projects with work unit 15 / step 60 and one that changes from 10 / 30,
// runs across midnight and across two midnights, one ending at midnight on
// the 1st, a run booked from the journal, a line that mends a sum, a damaged
// line and a line cut off at the end.

namespace
{

const QString data = QStringLiteral(TAKTOMAT_TEST_DATA);

// The decimal hours of a project's days as the sheet shows them: the parts
// of the project's own rounded sum.
std::vector<std::string> decimalHoursOfParts(const std::vector<std::int64_t> &minutes)
{
    const std::int64_t whole = std::accumulate(minutes.begin(), minutes.end(), std::int64_t(0));
    std::vector<std::string> texts;
    for (const std::int64_t h : hundredthsOfParts(minutes, roundedHundredths(whole)))
        texts.push_back(hundredthsText(h));
    return texts;
}

std::string history()
{
    return (data + "/verlauf-monat.csv").toStdString();
}

TimeSheetRequest request(const char *from, const char *to, const char *project = nullptr)
{
    TimeSheetRequest r;
    parseIsoDate(from, r.from);
    parseIsoDate(to, r.to);
    if (project) {
        r.oneProject = true;
        utf8ToCp1252(project, r.project);
    }
    return r;
}

// The same with the Einzelnachweis.
TimeSheetRequest eachRun(TimeSheetRequest r)
{
    r.eachRun = true;
    return r;
}

QString labelOf(const ProjectSheet &p)
{
    return QString::fromStdString(cp1252ToUtf8(projectLabel(p)));
}

// The figures of a sheet, a line each: "project day worked booked", per
// project "project Summe worked booked billing unit/step" and its earlier
// names, then the totals; for a project asked for and not found, the
// range's projects.
QStringList figures(const TimeSheet &sheet)
{
    QStringList out;
    for (const ProjectSheet &p : sheet.projects) {
        const QString name = labelOf(p);
        for (const auto &[day, f] : p.days)
            out << QString("%1 %2 %3 %4")
                       .arg(name, QString::fromStdString(CivilDate::fromDayNumber(day).iso()))
                       .arg(f.worked)
                       .arg(f.booked);
        out << QString("%1 Summe %2 %3 %4 %5/%6")
                   .arg(name)
                   .arg(p.worked)
                   .arg(p.booked)
                   .arg(p.billingKnown ? QString::number(p.billing) : QString("-"))
                   .arg(p.taktRund)
                   .arg(p.sumRund);
        if (!p.earlierNames.empty())
            out.last() += " " + QString::fromStdString(earlierNamesText(p));
        if (p.handChanged != 0)
            out << QString("%1 von Hand %2").arg(name).arg(p.handChanged);
    }
    out << QString("Gesamt %1 %2 %3").arg(sheet.worked).arg(sheet.booked).arg(sheet.billing);
    if (!sheet.projectFound) {
        QStringList names;
        for (const ProjectSheet &p : sheet.rangeProjects)
            names << labelOf(p);
        out << "nicht gefunden, im Zeitraum: " + names.join(", ");
    }
    return out;
}

// The sheet of a history made of `lines` (UTF-8 texts as the file holds
// them, without the header), written to a file of its own.
TimeSheet sheetOf(const QStringList &lines, const TimeSheetRequest &req)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    QByteArray bytes = "\xEF\xBB\xBF" + QByteArray::fromStdString(historyHeader());
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (!writeFileBytes(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return computeTimeSheet(path.toStdString(), req);
}

// One run line on 2 November 2026 for row `row`, booking `booked` minutes.
QString runOf(int row, const QString &name, int booked)
{
    return QString("2026-11-02 09:00;2026-11-02 10:00;Zeitnahme;%1;\"%2\";61;0;%3;15;60")
        .arg(row)
        .arg(QString(name).replace("\"", "\"\""))
        .arg(booked);
}

// The lines in file order fed to a builder, as computeTimeSheet feeds them.
TimeSheet sheetOf(const std::vector<HistoryLine> &lines, const TimeSheetRequest &req)
{
    TimeSheetBuilder builder(req);
    std::uint64_t number = 1;
    for (const HistoryLine &l : lines)
        builder.add(l, ++number);
    return builder.finish(true);
}

// The lines of a history file of tests/data without its header (one line a
// record in these).
QStringList fixtureLines(const char *name)
{
    QStringList lines =
        QString::fromUtf8(fileBytes(data + "/" + name).mid(3)).split("\r\n", Qt::SkipEmptyParts);
    lines.removeFirst();
    return lines;
}

// The lines as a spreadsheet sorts them by one column, stably, as text or
// as numbers; or the other way round.
QStringList sortedBy(QStringList lines, int column, bool numbers, bool descending = false)
{
    const auto field = [column](const QString &line) {
        const std::string record = line.toStdString();
        std::vector<std::string_view> fields;
        std::string unquoted;
        splitCsvRecord(record, fields, unquoted);
        return QString::fromUtf8(fields[std::size_t(column)].data(),
                                 qsizetype(fields[std::size_t(column)].size()));
    };
    std::stable_sort(lines.begin(), lines.end(), [&](const QString &a, const QString &b) {
        const QString x = field(descending ? b : a), y = field(descending ? a : b);
        return numbers ? x.toInt() < y.toInt() : x < y;
    });
    return lines;
}

} // namespace

class TestTimeSheet : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void followedProjects_data();
    void followedProjects();
    void followedRows_data();
    void followedRows();
    void sameNameLabels_data();
    void sameNameLabels();
    void corrections_data();
    void corrections();
    void runsOfTheSheet_data();
    void runsOfTheSheet();
    void pageNames_data();
    void pageNames();
    void fileNameParts_data();
    void fileNameParts();
    void damagedAndMissing();
    void runAcrossTheMonth();
    void runBegunBefore1970();
    void amounts_data();
    void amounts();
    void changedAfterBilling();
    void weeks_data();
    void weeks();
    void timeTexts_data();
    void timeTexts();
    void dayTexts_data();
    void dayTexts();
    void monthBounds_data();
    void monthBounds();
    void hoursOfDays_data();
    void hoursOfDays();
    void order_data();
    void order();
    void sortedHistory_data();
    void sortedHistory();
    void sortedHistoryShowsNoFigures();
    void chartColours_data();
    void chartColours();
    void forms_data();
    void forms();
};

void TestTimeSheet::figures_data()
{
    QTest::addColumn<TimeSheetRequest>("req");
    QTest::addColumn<QStringList>("expected");

    // December. Müller: 23:00–01:00 with 121 counted gives 60 to 30 Nov and
    // 61 to 1 Dec, all 135 booked on 1 Dec (the November part books where the
    // run ended); 22:00 on the 5th to 02:00 on the 7th spreads 1680 as
    // 120 / 1440 / 120, and its booking likewise; 23:50–00:10 gives 10 to
    // 31 Dec and books in January. Beta: 23:00–00:20 (80 clock minutes) with
    // 41 counted: 41·60/80 = 30 (rounded down) on the 20th, 11 on the 21st;
    // its 45 booked in proportion: 32.93 and 12.07, the larger remainder
    // rounded up: 33 and 12. Gamma is billed with the unit and step of its last line
    // (the change to 15 / 60): up(up(10, 15), 60) = 60, not 30. The
    // "Abgleich" of 15 minutes for Müller on the 8th mends the sum, it is no
    // time worked or booked.
    QTest::newRow("December") << request("2026-12-01", "2026-12-31")
                              << QStringList{
                                     "<Gamma> 2026-12-10 8 10",
                                     "<Gamma> Summe 8 10 60 15/60",
                                     "Beta; \"B\" 2026-12-01 61 75",
                                     "Beta; \"B\" 2026-12-14 30 30",
                                     "Beta; \"B\" 2026-12-15 30 30",
                                     "Beta; \"B\" 2026-12-20 30 33",
                                     "Beta; \"B\" 2026-12-21 11 12",
                                     "Beta; \"B\" Summe 162 180 180 15/60",
                                     "Müller & Söhne 2026-12-01 61 135",
                                     "Müller & Söhne 2026-12-05 120 120",
                                     "Müller & Söhne 2026-12-06 1440 1440",
                                     "Müller & Söhne 2026-12-07 120 120",
                                     "Müller & Söhne 2026-12-31 10 0",
                                     "Müller & Söhne Summe 1751 1815 1860 15/60",
                                     "Gesamt 1921 2005 2100",
                                 };
    QTest::newRow("November: worked before midnight, booked after")
        << request("2026-11-01", "2026-11-30")
        << QStringList{"Müller & Söhne 2026-11-30 60 0", "Müller & Söhne Summe 60 0 0 15/60",
                       "Gesamt 60 0 0"};
    QTest::newRow("January: the run from New Year's Eve books here")
        << request("2027-01-01", "2027-01-31")
        << QStringList{"Müller & Söhne 2027-01-01 10 30", "Müller & Söhne 2027-01-02 61 75",
                       "Müller & Söhne 2027-01-31 61 0", "Müller & Söhne Summe 132 105 120 15/60",
                       "Gesamt 132 105 120"};
    // 31 Jan 23:00 to 1 Feb 00:00: its end is February's very first minute,
    // so February books its 75 minutes (and January got the 61 worked).
    QTest::newRow("February: a run ending at midnight on the 1st books here")
        << request("2027-02-01", "2027-02-28")
        << QStringList{"Müller & Söhne 2027-02-01 0 75", "Müller & Söhne Summe 0 75 120 15/60",
                       "Gesamt 0 75 120"};
    // Gamma's change to 15 / 60 on the range's last day sets its billing:
    // up(up(10, 15), 60) = 60; with the old 10 / 30 it would be 30.
    QTest::newRow("a change of unit and step on the range's last day")
        << request("2026-12-10", "2026-12-20", "<Gamma>")
        << QStringList{"<Gamma> 2026-12-10 8 10", "<Gamma> Summe 8 10 60 15/60", "Gesamt 8 10 60"};
    QTest::newRow("two days, both ends included")
        << request("2026-12-14", "2026-12-15")
        << QStringList{"Beta; \"B\" 2026-12-14 30 30", "Beta; \"B\" 2026-12-15 30 30",
                       "Beta; \"B\" Summe 60 60 60 15/60", "Gesamt 60 60 60"};
    QTest::newRow("one project") << request("2026-12-01", "2026-12-31", "<Gamma>")
                                 << QStringList{"<Gamma> 2026-12-10 8 10",
                                                "<Gamma> Summe 8 10 60 15/60", "Gesamt 8 10 60"};
    QTest::newRow("a name with umlauts")
        << request("2026-12-06", "2026-12-06", "Müller & Söhne")
        << QStringList{"Müller & Söhne 2026-12-06 1440 0", "Müller & Söhne Summe 1440 0 0 15/60",
                       "Gesamt 1440 0 0"};
    QTest::newRow("a project not in the history")
        << request("2026-12-01", "2026-12-31", "Delta")
        << QStringList{"Gesamt 0 0 0",
                       "nicht gefunden, im Zeitraum: <Gamma>, Beta; \"B\", Müller & Söhne"};
    QTest::newRow("a month without runs")
        << request("2026-10-01", "2026-10-31") << QStringList{"Gesamt 0 0 0"};
}

void TestTimeSheet::figures()
{
    QFETCH(TimeSheetRequest, req);
    QFETCH(QStringList, expected);
    const TimeSheet sheet = computeTimeSheet(history(), req);
    QVERIFY(sheet.historyExists);
    QCOMPARE(::figures(sheet), expected);
}

// A freelancer's November (tests/data/zeitnachweis-november-verlauf.csv):
// "ölwerk" renamed "Ölwerk" on the 3rd; "Bäckerei; Nord" set from 360 to 240
// minutes by hand on the 4th and renamed "Bäckerei Nord GmbH" on the 10th;
// "Alt GmbH" in row 3 deleted on the 12th and a new "Ölwerk" entered there
// with 10 minutes to start from;
// the first Ölwerk deleted on the 16th, so the rows below move up: the new
// Ölwerk times in row 2 and the Bäckerei in row 1 from then on.
void TestTimeSheet::followedProjects_data()
{
    QTest::addColumn<TimeSheetRequest>("req");
    QTest::addColumn<QStringList>("expected");

    const QStringList bakery{"Bäckerei Nord GmbH 2026-11-02 245 255",
                             "Bäckerei Nord GmbH 2026-11-05 30 32",
                             "Bäckerei Nord GmbH 2026-11-06 41 43",
                             "Bäckerei Nord GmbH 2026-11-11 61 75",
                             "Bäckerei Nord GmbH 2026-11-18 16 15",
                             "Bäckerei Nord GmbH Summe 393 420 420 15/60 früher: Bäckerei; Nord",
                             "Bäckerei Nord GmbH von Hand -120"};
    const QStringList oilworks{"Ölwerk 2026-11-02 47 60", "Ölwerk 2026-11-03 61 75",
                               "Ölwerk Summe 108 135 180 15/60 früher: ölwerk"};
    const QStringList oilworks2{"Ölwerk (2) 2026-11-13 21 30", "Ölwerk (2) 2026-11-17 31 40",
                                "Ölwerk (2) Summe 52 70 90 10/30", "Ölwerk (2) von Hand 10"};
    QTest::newRow("renamed, shared name, deleted rows moving up")
        << request("2026-11-01", "2026-11-30")
        << bakery + oilworks + oilworks2 + QStringList{"Gesamt 553 625 690"};
    QTest::newRow("renamed after the range: the name it had")
        << request("2026-10-01", "2026-10-31")
        << QStringList{"ölwerk 2026-10-20 31 45", "ölwerk Summe 31 45 60 15/60", "Gesamt 31 45 60"};
    QTest::newRow("renamed before the range: no earlier name")
        << request("2026-12-01", "2026-12-31")
        << QStringList{"Bäckerei Nord GmbH 2026-12-01 46 45",
                       "Bäckerei Nord GmbH Summe 46 45 60 15/60", "Gesamt 46 45 60"};
    QTest::newRow("--projekt by its newest name")
        << request("2026-11-01", "2026-11-30", "Bäckerei Nord GmbH")
        << bakery + QStringList{"Gesamt 393 420 420"};
    QTest::newRow("--projekt by an old name") << request("2026-11-01", "2026-11-30", "ölwerk")
                                              << oilworks + QStringList{"Gesamt 108 135 180"};
    QTest::newRow("--projekt exactly: one of two projects of that name")
        << request("2026-11-01", "2026-11-30", "Ölwerk (2)")
        << oilworks2 + QStringList{"Gesamt 52 70 90"};
    QTest::newRow("--projekt apart from case and accents: every one that matches")
        << request("2026-11-01", "2026-11-30", "OLWERK")
        << oilworks + oilworks2 + QStringList{"Gesamt 160 205 270"};
    QTest::newRow("--projekt apart from case and accents, an old name")
        << request("2026-11-01", "2026-11-30", "backerei; nord")
        << bakery + QStringList{"Gesamt 393 420 420"};
    QTest::newRow("--projekt with a name that matches none")
        << request("2026-11-01", "2026-11-30", "Gibtsnicht")
        << QStringList{"Gesamt 0 0 0",
                       "nicht gefunden, im Zeitraum: Bäckerei Nord GmbH, Ölwerk, Ölwerk (2)"};
    QTest::newRow("--projekt with a name gone before the range")
        << request("2026-12-01", "2026-12-31", "Ölwerk")
        << QStringList{"Gesamt 0 0 0", "nicht gefunden, im Zeitraum: Bäckerei Nord GmbH"};
}

void TestTimeSheet::followedProjects()
{
    QFETCH(TimeSheetRequest, req);
    QFETCH(QStringList, expected);
    const TimeSheet sheet =
        computeTimeSheet((data + "/zeitnachweis-november-verlauf.csv").toStdString(), req);
    QCOMPARE(::figures(sheet), expected);
}

// How a row's project is told from the lines the November month has none of.
void TestTimeSheet::followedRows_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");
    const auto open = [](int row, const char *name) {
        return QString("2026-10-01 08:00;2026-10-01 08:00;Eröffnung;%1;%2;0;0;0;15;60")
            .arg(row)
            .arg(name);
    };
    const auto run = [](const char *day, int row, const char *name) {
        return QString("2026-11-%1 09:00;2026-11-%1 10:00;Zeitnahme;%2;%3;61;0;75;15;60")
            .arg(day)
            .arg(row)
            .arg(name);
    };
    QTest::newRow("two of one name numbered by their first line, not as the range meets them")
        << QStringList{open(1, "Ölwerk"), open(2, "Ölwerk"), run("03", 2, "Ölwerk"),
                       run("05", 1, "Ölwerk")}
        << QStringList{"Ölwerk 2026-11-05 61 75", "Ölwerk Summe 61 75 120 15/60",
                       "Ölwerk (2) 2026-11-03 61 75", "Ölwerk (2) Summe 61 75 120 15/60",
                       "Gesamt 122 150 240"};
    // The program renames only with "Änderung": another name on an
    // "Abgleich" is another project in the row (a deletion and a "Neu" a
    // crash took, or another table), kept apart rather than merged.
    QTest::newRow("an Abgleich that gives the row another name")
        << QStringList{open(1, "alt"), run("02", 1, "alt"),
                       "2026-11-03 07:00;2026-11-03 07:00;Abgleich;1;neu;0;75;30;15;60",
                       run("04", 1, "neu")}
        << QStringList{"alt 2026-11-02 61 75", "alt Summe 61 75 120 15/60", "neu 2026-11-04 61 75",
                       "neu Summe 61 75 120 15/60", "Gesamt 122 150 240"};
    // A row edited by hand far past the others is followed by its name, and
    // a line of no row counts for no project (nor does the table's sum).
    QTest::newRow("rows far out of range and no row")
        << QStringList{open(1, "A"), run("02", 2147483647, "X"), run("03", 90000, "X"),
                       run("05", 0, "A"), run("06", -3, "A")}
        << QStringList{"X 2026-11-02 61 75", "X 2026-11-03 61 75", "X Summe 122 150 180 15/60",
                       "Gesamt 122 150 180"};
    // Set from 100 to 40 minutes on the 3rd (from 0 to 100 in October, before
    // the range): no time worked or booked, the change on a line of its own.
    QTest::newRow("a change by hand alone")
        << QStringList{open(1, "A"), "2026-10-20 08:00;2026-10-20 08:00;Änderung;1;A;0;0;100;15;60",
                       "2026-11-03 08:00;2026-11-03 08:00;Änderung;1;A;0;100;40;15;60",
                       "2026-11-03 08:01;2026-11-03 08:01;Änderung;1;A;0;40;40;10;30"}
        << QStringList{"A Summe 0 0 0 10/30", "A von Hand -60", "Gesamt 0 0 0"};
    QTest::newRow("a Neu into a row the history still holds is a project of its own")
        << QStringList{open(1, "A"), open(2, "B"), run("02", 2, "B"),
                       "2026-11-03 08:00;2026-11-03 08:00;Neu;2;C;0;0;0;15;60", run("04", 2, "C")}
        << QStringList{"B 2026-11-02 61 75", "B Summe 61 75 120 15/60", "C 2026-11-04 61 75",
                       "C Summe 61 75 120 15/60", "Gesamt 122 150 240"};
}

void TestTimeSheet::followedRows()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(::figures(sheetOf(lines, request("2026-11-01", "2026-11-30"))), expected);
}

// Three clients named "Müller & Söhne": A opened in row 1, B made in row 2
// on 2 Oct, A deleted on 20 Nov (B moves up to row 1) and C made in row 2 on
// 21 Nov. Each keeps its label in every month, whichever of them the month
// shows: A "Müller & Söhne", B "(2)", C "(3)".
void TestTimeSheet::sameNameLabels_data()
{
    QTest::addColumn<TimeSheetRequest>("req");
    QTest::addColumn<QStringList>("expected");

    const QString a = "Müller & Söhne 2026-%1 61 75";
    const QString b = "Müller & Söhne (2) 2026-%1 61 75";
    const QString c = "Müller & Söhne (3) 2026-%1 61 75";
    const auto sum = [](const QString &day) {
        return QString(day).replace(QRegularExpression("2026-.*"), "Summe 61 75 120 15/60");
    };
    QTest::newRow("only the second in the month: still (2)")
        << request("2026-10-01", "2026-10-31")
        << QStringList{b.arg("10-05"), sum(b), "Gesamt 61 75 120"};
    QTest::newRow("both") << request("2026-11-01", "2026-11-30")
                          << QStringList{a.arg("11-03"), sum(a), b.arg("11-05"), sum(b),
                                         "Gesamt 122 150 240"};
    QTest::newRow("the second and the one made again")
        << request("2026-12-01", "2026-12-31")
        << QStringList{b.arg("12-02"), sum(b), c.arg("12-03"), sum(c), "Gesamt 122 150 240"};
    // A label picks that client alone; its plain name is the first one's.
    QTest::newRow("--projekt by the plain name: the first alone")
        << request("2026-11-01", "2026-11-30", "Müller & Söhne")
        << QStringList{a.arg("11-03"), sum(a), "Gesamt 61 75 120"};
    QTest::newRow("--projekt by a number")
        << request("2026-12-01", "2026-12-31", "Müller & Söhne (3)")
        << QStringList{c.arg("12-03"), sum(c), "Gesamt 61 75 120"};
    QTest::newRow("--projekt by the first one's label in a month it has no run")
        << request("2026-10-01", "2026-10-31", "Müller & Söhne")
        << QStringList{"Gesamt 0 0 0", "nicht gefunden, im Zeitraum: Müller & Söhne (2)"};
    // No label: every one of that name, apart from case and accents.
    QTest::newRow("--projekt by what is no label")
        << request("2026-12-01", "2026-12-31", "MULLER & SOHNE")
        << QStringList{b.arg("12-02"), sum(b), c.arg("12-03"), sum(c), "Gesamt 122 150 240"};
}

void TestTimeSheet::sameNameLabels()
{
    QFETCH(TimeSheetRequest, req);
    QFETCH(QStringList, expected);
    const auto line = [](const char *at, const char *kind, int row, int before, int after) {
        return QString("2026-%1;2026-%1;%2;%3;Müller & Söhne;0;%4;%5;15;60")
            .arg(at, kind)
            .arg(row)
            .arg(before)
            .arg(after);
    };
    const auto run = [](const char *day, int row, int before) {
        return QString("2026-%1 09:00;2026-%1 10:00;Zeitnahme;%2;Müller & Söhne;61;%3;%4;15;60")
            .arg(day)
            .arg(row)
            .arg(before)
            .arg(before + 75);
    };
    const QStringList lines{line("10-01 08:00", "Eröffnung", 1, 0, 0),
                            line("10-02 08:00", "Neu", 2, 0, 0),
                            run("10-05", 2, 0),
                            run("11-03", 1, 0),
                            run("11-05", 2, 75),
                            line("11-20 08:00", "Löschung", 1, 75, 0),
                            line("11-21 08:00", "Neu", 2, 0, 0),
                            run("12-02", 1, 150),
                            run("12-03", 2, 0)};
    const TimeSheet sheet = sheetOf(lines, req);
    QCOMPARE(::figures(sheet), expected);
}

// November of "Kunde" (unit 15, step 60; 105 minutes from October): three
// runs, then one correction each, its lines made as the window makes them
// (runcorrection.h) from the runs as they stand. The runs alone:
//   02.11. 11:31–15:35  245 counted  105 → 360  booked 255
//   05.11. 09:00–10:00   61 counted  360 → 435  booked  75
//   09.11. 23:00–01:00  121 counted  435 → 570  booked 135 on the 10th;
//                       worked 60 on the 9th (121 · 60/120 = 60,5) and 61
// Summe 427 worked, 465 booked, billed up(up(465, 15), 60) = 480.
void TestTimeSheet::corrections_data()
{
    QTest::addColumn<QString>("correction");
    QTest::addColumn<QStringList>("expected");

    const QString sum = "Kunde Summe %1 %2 %3 15/60";
    QTest::newRow("none") << ""
                          << QStringList{"Kunde 2026-11-02 245 255",     "Kunde 2026-11-05 61 75",
                                         "Kunde 2026-11-09 60 67",       "Kunde 2026-11-10 61 68",
                                         sum.arg(427).arg(465).arg(480), "Gesamt 427 465 480"};
    // 11:31–13:35: 125 counted, from 105 up(105 + 125) − 105 = 135.
    QTest::newRow("shorten") << "shorten"
                             << QStringList{
                                    "Kunde 2026-11-02 125 135",     "Kunde 2026-11-05 61 75",
                                    "Kunde 2026-11-09 60 67",       "Kunde 2026-11-10 61 68",
                                    sum.arg(307).arg(345).arg(360), "Gesamt 307 345 360"};
    // 09:00–11:00: 121 counted, from 360 up(481) − 360 = 135.
    QTest::newRow("lengthen") << "lengthen"
                              << QStringList{
                                     "Kunde 2026-11-02 245 255",     "Kunde 2026-11-05 121 135",
                                     "Kunde 2026-11-09 60 67",       "Kunde 2026-11-10 61 68",
                                     sum.arg(487).arg(525).arg(540), "Gesamt 487 525 540"};
    // 12:00–13:00 taken out: 29 + 156 counted, booked 30 + 165.
    QTest::newRow("split") << "split"
                           << QStringList{"Kunde 2026-11-02 185 195",     "Kunde 2026-11-05 61 75",
                                          "Kunde 2026-11-09 60 67",       "Kunde 2026-11-10 61 68",
                                          sum.arg(367).arg(405).arg(420), "Gesamt 367 405 420"};
    QTest::newRow("delete") << "delete"
                            << QStringList{"Kunde 2026-11-02 245 255", "Kunde 2026-11-09 60 67",
                                           "Kunde 2026-11-10 61 68", sum.arg(366).arg(390).arg(420),
                                           "Gesamt 366 390 420"};
    // 12.11. 14:00–15:30: 90 counted, from 570 up(660) − 570 = 90.
    QTest::newRow("add") << "add"
                         << QStringList{"Kunde 2026-11-02 245 255", "Kunde 2026-11-05 61 75",
                                        "Kunde 2026-11-09 60 67",   "Kunde 2026-11-10 61 68",
                                        "Kunde 2026-11-12 90 90",   sum.arg(517).arg(555).arg(600),
                                        "Gesamt 517 555 600"};
    QTest::newRow("undo of the shortening")
        << "shorten undo" << QStringList{"Kunde 2026-11-02 245 255",     "Kunde 2026-11-05 61 75",
                                         "Kunde 2026-11-09 60 67",       "Kunde 2026-11-10 61 68",
                                         sum.arg(427).arg(465).arg(480), "Gesamt 427 465 480"};
    // 23:20–01:00: 101 counted over 100 clock minutes, 40 (40,4) on the 9th;
    // from 435 up(536) − 435 = 105, booked 41.58 and 63.42: 42 and 63. The Storno's −121 takes off
    // 60 and 61 exactly (rounded down it would be −61 and −60).
    QTest::newRow("across midnight, begun later")
        << "midnight later" << QStringList{"Kunde 2026-11-02 245 255",     "Kunde 2026-11-05 61 75",
                                           "Kunde 2026-11-09 40 42",       "Kunde 2026-11-10 61 63",
                                           sum.arg(407).arg(435).arg(480), "Gesamt 407 435 480"};
    // 23:00–23:50: 51 counted, from 435 up(486) − 435 = 60, now booked on the
    // 9th; nothing is left on the 10th.
    QTest::newRow("across midnight, ended before it")
        << "midnight before"
        << QStringList{"Kunde 2026-11-02 245 255", "Kunde 2026-11-05 61 75",
                       "Kunde 2026-11-09 51 60", sum.arg(357).arg(390).arg(420),
                       "Gesamt 357 390 420"};
    // Set to unit 10, step 30 by hand on the 20th; the shortening's lines
    // still carry the run's 15 / 60 and bill nothing by them:
    // up(up(345, 10), 30) = 360.
    QTest::newRow("a correction after a change of the unit")
        << "unit shorten" << QStringList{"Kunde 2026-11-02 125 135",      "Kunde 2026-11-05 61 75",
                                         "Kunde 2026-11-09 60 67",        "Kunde 2026-11-10 61 68",
                                         "Kunde Summe 307 345 360 10/30", "Gesamt 307 345 360"};
}

void TestTimeSheet::corrections()
{
    QFETCH(QString, correction);
    QFETCH(QStringList, expected);
    std::vector<HistoryLine> lines{
        historyLine("2026-10-01 08:00", "2026-10-01 08:00", HistoryKind::Opening, 1, "Kunde", 0, 0,
                    105),
        historyLine("2026-11-02 11:31", "2026-11-02 15:35", HistoryKind::Run, 1, "Kunde", 245, 105,
                    360),
        historyLine("2026-11-05 09:00", "2026-11-05 10:00", HistoryKind::Run, 1, "Kunde", 61, 360,
                    435),
        historyLine("2026-11-09 23:00", "2026-11-10 01:00", HistoryKind::Run, 1, "Kunde", 121, 435,
                    570),
    };
    ProjectNow now{1, "Kunde", 570, 15, 60};
    const auto apply = [&](const Correction &c) {
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        now.minutes = c.minutes;
    };
    const auto run = [&](int n) { return runListOf(lines).runs.at(std::size_t(n)).line; };
    std::vector<HistoryLine> last; // the last correction's lines
    for (const QString &step : correction.split(' ', Qt::SkipEmptyParts)) {
        const std::size_t before = lines.size();
        if (step == "unit") {
            lines.push_back(historyLine("2026-11-20 08:00", "2026-11-20 08:00", HistoryKind::Change,
                                        1, "Kunde", 0, now.minutes, now.minutes, 10, 30));
            now.taktRund = 10;
            now.sumRund = 30;
        } else if (step == "shorten") {
            apply(changeRunTimes(run(0), now, at("2026-11-02 11:31"), at("2026-11-02 13:35")));
        } else if (step == "lengthen") {
            apply(changeRunTimes(run(1), now, at("2026-11-05 09:00"), at("2026-11-05 11:00")));
        } else if (step == "split") {
            apply(splitRun(run(0), now, at("2026-11-02 12:00"), at("2026-11-02 13:00")));
        } else if (step == "delete") {
            apply(deleteRun(run(1), now));
        } else if (step == "add") {
            apply(addRun(now, at("2026-11-12 14:00"), at("2026-11-12 15:30"), "Nachtrag"));
        } else if (step == "undo") {
            apply(undoCorrection(last, now));
        } else if (step == "midnight") {
            // The next word says how.
            continue;
        } else if (step == "later") {
            apply(changeRunTimes(run(2), now, at("2026-11-09 23:20"), at("2026-11-10 01:00")));
        } else if (step == "before") {
            apply(changeRunTimes(run(2), now, at("2026-11-09 23:00"), at("2026-11-09 23:50")));
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        last.assign(lines.begin() + std::ptrdiff_t(before), lines.end());
        QVERIFY(!last.empty());
    }

    const TimeSheet sheet = sheetOf(lines, request("2026-11-01", "2026-11-30"));
    QCOMPARE(::figures(sheet), expected);
    // All but the opening lines are November's: the month books what the
    // row gained in it.
    QCOMPARE(sheet.booked, qint64(now.minutes - 105));
}

// The Einzelnachweis of tests/data/zeitnachweis-einzeln-verlauf.csv: the
// run of "Kunde; A" on 2 November shortened from 11:31–15:35 to 11:31–13:35,
// its run of the 5th deleted, a run of the Bäckerei across midnight with a
// note of two lines, one added for the 12th, and one added for "Kunde; A"
// from 30 November 23:30 to 1 December 00:30.
void TestTimeSheet::runsOfTheSheet_data()
{
    QTest::addColumn<TimeSheetRequest>("req");
    QTest::addColumn<QStringList>("expected"); // project: day, times, counted, booked, note
    QTest::addColumn<QString>("history");      // in tests/data; the Einzelnachweis's by default

    const QStringList bakery{
        "B\u00E4ckerei: Mo 02.11.2026 16:00\u201316:45 46 60 ",
        "B\u00E4ckerei: Mo 09.11.2026 23:00\u201310.11. 01:00 121 135 Server umgezogen;\r\n"
        "Nacharbeit am Morgen",
        "B\u00E4ckerei: Do 12.11.2026 14:00\u201315:30 90 90 Telefonat mit <Herrn> "
        "M\u00FCller & Co., \"dringend\""};
    // The run into December is listed in both months with each month's share,
    // its booking in December where it ends: the lists add up to the sums.
    const QString lastNight = "Kunde; A: Mo 30.11.2026 23:30\u201301.12. 00:30 ";
    const QString acrossMonths = " [\u00FCber den Monatswechsel, insgesamt 1:00]";
    QTest::newRow("November: the runs as they stand, by project")
        << eachRun(request("2026-11-01", "2026-11-30"))
        << bakery + QStringList{"Kunde; A: Mo 02.11.2026 11:31\u201313:35 125 135 Angebot "
                                "geschrieben",
                                lastNight + "30 0 " + acrossMonths}
        << QString();
    QTest::newRow("December") << eachRun(request("2026-12-01", "2026-12-31"))
                              << QStringList{lastNight + "30 60 " + acrossMonths,
                                             "Kunde; A: Do 03.12.2026 10:00\u201310:30 31 45 "}
                              << QString();
    QTest::newRow("a range that cuts a run within a month")
        << eachRun(request("2026-11-10", "2026-11-30", "B\u00E4ckerei"))
        << QStringList{"B\u00E4ckerei: Mo 09.11.2026 23:00\u201310.11. 01:00 61 68 Server "
                       "umgezogen;\r\nNacharbeit am Morgen [\u00FCber den Zeitraum hinaus, "
                       "insgesamt 2:01]",
                       bakery[2]}
        << QString();
    QTest::newRow("one project") << eachRun(request("2026-11-01", "2026-11-30", "b\u00E4ckerei"))
                                 << bakery << QString();
    QTest::newRow("a day of a deleted run")
        << eachRun(request("2026-11-05", "2026-11-05")) << QStringList{} << QString();
    QTest::newRow("not asked for")
        << request("2026-11-01", "2026-11-30") << QStringList{} << QString();
    // Ending at 00:00 on the range's first day, it is listed there with
    // its booking and none of its worked minutes.
    QTest::newRow("a run ending at midnight on the first day")
        << eachRun(request("2026-02-01", "2026-02-28"))
        << QStringList{"Kunde: Sa 31.01.2026 23:00\u201301.02. 00:00 0 60 " + acrossMonths}
        << QString("monatswechsel-verlauf.csv");
}

void TestTimeSheet::runsOfTheSheet()
{
    QFETCH(TimeSheetRequest, req);
    QFETCH(QStringList, expected);
    QFETCH(QString, history);
    if (history.isEmpty())
        history = "zeitnachweis-einzeln-verlauf.csv";
    const TimeSheet sheet = computeTimeSheet((data + "/" + history).toStdString(), req);
    QStringList runs;
    for (const ProjectSheet &p : sheet.projects) {
        QCOMPARE(p.runShares.size(), p.runs.size());
        for (std::size_t i = 0; i < p.runs.size(); ++i) {
            const HistoryLine &r = p.runs[i];
            const RunShare &share = p.runShares[i];
            const std::string mark = runShareMark(r, share);
            runs << labelOf(p) + ": " +
                        QString::fromStdString(runDayText(r) + " " + runTimesText(r) + " " +
                                               std::to_string(share.worked) + " " +
                                               std::to_string(share.booked) + " " + r.note +
                                               (mark.empty() ? "" : " [" + mark + "]"));
        }
    }
    QCOMPARE(runs, expected);
    if (expected.isEmpty())
        QVERIFY(sheet.projects.empty() || !req.eachRun);
}

// The page's name carries the project asked for, as it was found.
void TestTimeSheet::pageNames_data()
{
    QTest::addColumn<TimeSheetRequest>("req");
    QTest::addColumn<QString>("page");
    QTest::newRow("a month") << request("2026-11-01", "2026-11-30") << "zeitnachweis-2026-11.html";
    QTest::newRow("other days") << request("2026-11-02", "2026-11-05")
                                << "zeitnachweis-2026-11-02-bis-2026-11-05.html";
    QTest::newRow("a project") << request("2026-11-01", "2026-11-30", "Bäckerei Nord GmbH")
                               << "zeitnachweis-2026-11-Baeckerei-Nord-GmbH.html";
    QTest::newRow("by an old name: its newest")
        << request("2026-11-01", "2026-11-30", "ölwerk") << "zeitnachweis-2026-11-Oelwerk.html";
    QTest::newRow("the second of two names") << request("2026-11-01", "2026-11-30", "Ölwerk (2)")
                                             << "zeitnachweis-2026-11-Oelwerk-2.html";
    QTest::newRow("Einzelnachweis")
        << eachRun(request("2026-11-01", "2026-11-30")) << "zeitnachweis-2026-11-einzeln.html";
    QTest::newRow("Einzelnachweis of a project")
        << eachRun(request("2026-11-01", "2026-11-30", "\u00F6lwerk"))
        << "zeitnachweis-2026-11-Oelwerk-einzeln.html";
    QTest::newRow("two found: the name asked for")
        << request("2026-11-01", "2026-11-30", "OLWERK") << "zeitnachweis-2026-11-OLWERK.html";
}

void TestTimeSheet::pageNames()
{
    QFETCH(TimeSheetRequest, req);
    QFETCH(QString, page);
    const TimeSheet sheet =
        computeTimeSheet((data + "/zeitnachweis-november-verlauf.csv").toStdString(), req);
    QCOMPARE(QString::fromStdString(timeSheetFileName(sheet, ".html")), page);
}

void TestTimeSheet::fileNameParts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("part");
    QTest::newRow("umlauts written out") << "Bäckerei; Nord (2)"
                                         << "Baeckerei-Nord-2";
    QTest::newRow("ß and capitals") << "Straße ÖL"
                                    << "Strasse-OeL";
    QTest::newRow("other accents and signs") << "«Été» / 50 %"
                                             << "Ete-50";
    QTest::newRow("nothing left") << "???"
                                  << "projekt";
    QTest::newRow("at most 60 bytes, no dash at the end")
        << QString(59, 'a') + " b" << QString(59, 'a');
}

void TestTimeSheet::fileNameParts()
{
    QFETCH(QString, name);
    QFETCH(QString, part);
    std::string cp1252;
    QVERIFY(utf8ToCp1252(name.toStdString(), cp1252));
    QCOMPARE(QString::fromStdString(fileNamePart(cp1252)), part);
}

void TestTimeSheet::damagedAndMissing()
{
    const TimeSheet sheet = computeTimeSheet(history(), request("2026-12-01", "2026-12-31"));
    QCOMPARE(sheet.linesDamaged, quint64(1));
    QCOMPARE(sheet.damagedLines, std::vector<std::uint64_t>{7});

    const TimeSheet none =
        computeTimeSheet("/nonexistent/taktomat-verlauf.csv", request("2026-12-01", "2026-12-31"));
    QVERIFY(!none.historyExists);
    QVERIFY(none.projects.empty());
}

// A run from the last day of May to the second of July among thousands of
// lines of other months (the file read in several pieces): every day of June
// gets its clock share, the booking falls after the range, and the unit and
// step are the run's.
void TestTimeSheet::runAcrossTheMonth()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("taktomat-verlauf.csv").toStdString();
    std::string bytes = "\xEF\xBB\xBF" + historyHeader();
    auto line = [](std::int64_t begin, std::int64_t end, std::int32_t counted) {
        HistoryLine l;
        l.begin = LocalDateTime::fromMinuteNumber(begin);
        l.end = LocalDateTime::fromMinuteNumber(end);
        l.row = 1;
        l.name = "Bau; \"Nord\"";
        l.counted = counted;
        l.after = 15;
        l.taktRund = 15;
        l.sumRund = 60;
        return encodeHistoryLine(l);
    };
    const std::int64_t may31 = CivilDate{2026, 5, 31}.dayNumber() * 1440;
    const std::int64_t july2 = CivilDate{2026, 7, 2}.dayNumber() * 1440;
    for (int i = 0; i < 6000; ++i)
        bytes += line(may31 - 6000 * 60 + i * 60, may31 - 6000 * 60 + i * 60 + 5, 5);
    bytes += line(may31, july2, static_cast<std::int32_t>(july2 - may31));
    for (int i = 0; i < 6000; ++i)
        bytes += line(july2 + i * 60, july2 + i * 60 + 5, 5);
    QVERIFY(bytes.size() > 3 * readPieceBytes);
    QVERIFY(writeFileBytes(QString::fromStdString(path), QByteArray::fromStdString(bytes)));

    const TimeSheet sheet = computeTimeSheet(path, request("2026-06-01", "2026-06-30"));
    QCOMPARE(sheet.projects.size(), std::size_t(1));
    const ProjectSheet &p = sheet.projects.front();
    QCOMPARE(p.days.size(), std::size_t(30));
    for (const auto &[day, f] : p.days) {
        QCOMPARE(f.worked, qint64(1440));
        QCOMPARE(f.booked, qint64(0));
    }
    QCOMPARE(sheet.worked, qint64(30 * 1440));
    QCOMPARE(sheet.booked, qint64(0));
    QCOMPARE(p.taktRund, 15);
    QCOMPARE(sheet.linesDamaged, quint64(0));
}

// The November sheet's money: billing time 420, 180 and 90 minutes for
// "Bäckerei Nord GmbH" (renamed from "Bäckerei; Nord" in the month), "Ölwerk"
// and "Ölwerk (2)". Rates as the billing file holds them, "-" for none.
void TestTimeSheet::amounts_data()
{
    QTest::addColumn<QStringList>("rates"); // label=rate
    QTest::addColumn<QString>("taxRate");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QString>("expected"); // amounts in cents, net/tax/gross, labels

    const QString bakery = "B\u00E4ckerei Nord GmbH=";
    QTest::newRow("all with rates")
        << QStringList{bakery + "85,50", "\u00D6lwerk=72", "\u00D6lwerk (2)=60,1"} << "19" << false
        << "59850 21600 9015 | 90465 17188 107653 | Summe netto";
    // 90 × 6010 / 60 = 9015; 19 % of 90465 = 17188.35.
    QTest::newRow("no rate: left out and said")
        << QStringList{bakery + "85,50", "\u00D6lwerk=72"} << "19" << false
        << "59850 21600 - | 81450 15476 96926 | "
           "Summe netto (ohne Projekte ohne Stundensatz)";
    // 420 × 1 / 60 = 7 cents; 180 × 1 / 60 = 3; 90 / 60 = 1.5 → 2.
    QTest::newRow("cents rounded half up once per project")
        << QStringList{bakery + "0,01", "\u00D6lwerk=0,01", "\u00D6lwerk (2)=0,01"} << "7" << false
        << "7 3 2 | 12 1 13 | Summe netto";
    QTest::newRow("a rate of 0 is a rate")
        << QStringList{bakery + "0", "\u00D6lwerk=0,00", "\u00D6lwerk (2)=0"} << "19" << false
        << "0 0 0 | 0 0 0 | Summe netto";
    QTest::newRow("small business: no tax")
        << QStringList{bakery + "85,50", "\u00D6lwerk=72", "\u00D6lwerk (2)=60,1"} << "19" << true
        << "59850 21600 9015 | 90465 0 90465 | Summe netto";
    // The rate follows the project's section, not a name it had before.
    QTest::newRow("a renamed project: the section of its label")
        << QStringList{"B\u00E4ckerei; Nord=99", bakery + "60"} << "19" << false
        << "42000 - - | 42000 7980 49980 | Summe netto (ohne Projekte ohne Stundensatz)";
    QTest::newRow("a rate that is none, a bad tax rate: 19 %")
        << QStringList{bakery + "85 Euro", "\u00D6lwerk=72"} << "neunzehn" << false
        << "bad 21600 - | 21600 4104 25704 | Summe netto (ohne Projekte ohne Stundensatz)";
    QTest::newRow("names told apart byte for byte")
        << QStringList{"b\u00E4ckerei nord gmbh=10", "\u00F6lwerk=72"} << "19" << false
        << "- - - | 0 0 0 | -";
}

void TestTimeSheet::amounts()
{
    QFETCH(QStringList, rates);
    QFETCH(QString, taxRate);
    QFETCH(bool, small);
    QFETCH(QString, expected);
    TimeSheet sheet = computeTimeSheet((data + "/zeitnachweis-november-verlauf.csv").toStdString(),
                                       request("2026-11-01", "2026-11-30"));
    BillingData billing;
    for (const QString &r : rates)
        billing.projects[r.section('=', 0, 0).toStdString()].rate = r.section('=', 1).toStdString();
    billing.taxRate = taxRate.toStdString();
    billing.smallBusiness = small;
    addAmounts(sheet, billing);
    QStringList amounts;
    for (const ProjectSheet &p : sheet.projects)
        amounts << (p.hasRate ? QString::number(p.amount) : p.badRate.empty() ? "-" : "bad");
    const QString got = amounts.join(' ') +
                        QString(" | %1 %2 %3 | ")
                            .arg(sheet.totals.net)
                            .arg(sheet.totals.tax)
                            .arg(sheet.totals.gross) +
                        (sheet.withAmounts ? QString::fromStdString(netSumLabel(sheet)) : "-");
    QCOMPARE(got, expected);
    // Every bad value is named, and only those.
    const bool bad = expected.startsWith("bad");
    QCOMPARE(billingProblems(sheet).size(), std::size_t(bad ? 2 : 0));
    // The CSV carries the same figures in its last column.
    const QString csv = QString::fromStdString(timeSheetCsv(sheet));
    QCOMPARE(csv.contains("\r\nSumme brutto;"), sheet.withAmounts);
    if (sheet.withAmounts)
        QVERIFY(csv.contains(QString::fromStdString(";" + centsText(sheet.totals.gross) + "\r\n")));
}

// A billed month whose runs were corrected afterwards: its sheet says so at
// the project, in every form with a heading; other months do not.
void TestTimeSheet::changedAfterBilling()
{
    BillingData billing;
    billing.projects["\xC3\x96lwerk"].changedAfterBilling = "2026-10,2026-11";
    for (const char *month : {"2026-11", "2026-12"}) {
        const QDate first = QDate::fromString(QString(month) + "-01", Qt::ISODate);
        TimeSheet sheet = computeTimeSheet(
            (data + "/zeitnachweis-november-verlauf.csv").toStdString(),
            request(qPrintable(first.toString(Qt::ISODate)),
                    qPrintable(first.addMonths(1).addDays(-1).toString(Qt::ISODate))));
        addAmounts(sheet, billing);
        const bool marked = QString(month) == "2026-11";
        const QString text = QString::fromStdString(timeSheetText(sheet));
        QCOMPARE(
            text.contains("\n\u00D6lwerk  (fr\u00FCher: \u00F6lwerk)  \u2013 nach der Abrechnung "
                          "ge\u00E4ndert\n"),
            marked);
        QCOMPARE(text.count("nach der Abrechnung"), marked ? 1 : 0);
        QCOMPARE(QString::fromStdString(timeSheetHtml(sheet)).count("nach der Abrechnung"),
                 marked ? 1 : 0);
    }
}

// Calendar weeks by ISO 8601: the week of a year's first Thursday is its
// first; a week across New Year belongs to the year of its Thursday.
void TestTimeSheet::weeks_data()
{
    QTest::addColumn<QStringList>("days"); // ISO dates of the project's days
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("November 2026")
        << QStringList{"2026-11-01", "2026-11-02", "2026-11-08", "2026-11-09", "2026-11-30"}
        << "2026-11-01"
        << "2026-11-30"
        << QStringList{"KW 44 01.11. 1 1", "KW 45 02.11.\u201308.11. 2 2",
                       "KW 46 09.11.\u201315.11. 1 1", "KW 49 30.11. 1 1"};
    QTest::newRow("New Year 2027: week 53 of 2026")
        << QStringList{"2026-12-31", "2027-01-01", "2027-01-03", "2027-01-04"} << "2026-12-01"
        << "2027-01-31"
        << QStringList{"KW 53 28.12.\u201303.01. 3 3", "KW 1 04.01.\u201310.01. 1 1"};
    QTest::newRow("New Year 2026: week 1 begins in December")
        << QStringList{"2025-12-29", "2026-01-01"} << "2025-12-01"
        << "2026-01-31" << QStringList{"KW 1 29.12.\u201304.01. 2 2"};
    QTest::newRow("a week cut by the range")
        << QStringList{"2027-01-01"} << "2027-01-01"
        << "2027-01-31" << QStringList{"KW 53 01.01.\u201303.01. 1 1"};
}

void TestTimeSheet::weeks()
{
    QFETCH(QStringList, days);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    const auto date = [](const QString &iso) {
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        return CivilDate{d.year(), d.month(), d.day()};
    };
    ProjectSheet p;
    for (const QString &d : days)
        p.days[date(d).dayNumber()] = {1, 1};
    const TimeSheetRequest range = request(qPrintable(from), qPrintable(to));
    QStringList weeks;
    for (const WeekFigures &w : weekFigures(p, range))
        weeks << QString::fromStdString(weekText(w) + " " + weekDaysText(w) + " " +
                                        std::to_string(w.worked) + " " + std::to_string(w.booked));
    QCOMPARE(weeks, expected);
}

void TestTimeSheet::timeTexts_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("hm");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("0") << qint64(0) << "0:00"
                       << "0,00";
    QTest::newRow("5") << qint64(5) << "0:05"
                       << "0,08";
    QTest::newRow("59") << qint64(59) << "0:59"
                        << "0,98";
    QTest::newRow("65 (1,0833)") << qint64(65) << "1:05"
                                 << "1,08";
    QTest::newRow("435") << qint64(435) << "7:15"
                         << "7,25";
    QTest::newRow("half a hundredth rounds up: 3") << qint64(3) << "0:03"
                                                   << "0,05";
    QTest::newRow("negative") << qint64(-5) << "-0:05"
                              << "-0,08";
    QTest::newRow("a year") << qint64(525600) << "8760:00"
                            << "8760,00";
}

void TestTimeSheet::timeTexts()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, hm);
    QFETCH(QString, decimal);
    QCOMPARE(QString::fromStdString(hoursMinutes(minutes)), hm);
    QCOMPARE(QString::fromStdString(decimalHours(minutes)), decimal);
}

// A run's day and span as the Einzelnachweis, the overlap note and the
// "Verlauf" window show them: the end's date only where it is another day.
void TestTimeSheet::dayTexts_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("day");   // runDayText
    QTest::addColumn<QString>("times"); // runTimesText
    QTest::addColumn<QString>("span");  // spanText

    QTest::newRow("one day") << "2026-11-09 09:05"
                             << "2026-11-09 11:31"
                             << "Mo 09.11.2026"
                             << "09:05\u201311:31"
                             << "09.11.2026 09:05\u201311:31";
    QTest::newRow("past midnight") << "2026-12-13 23:30"
                                   << "2026-12-14 00:30"
                                   << "So 13.12.2026"
                                   << "23:30\u201314.12. 00:30"
                                   << "13.12.2026 23:30\u201314.12. 00:30";
    QTest::newRow("into a new year") << "2026-12-31 22:00"
                                     << "2027-01-01 01:05"
                                     << "Do 31.12.2026"
                                     << "22:00\u201301.01. 01:05"
                                     << "31.12.2026 22:00\u201301.01. 01:05";
    QTest::newRow("before 1970") << "1969-12-31 23:00"
                                 << "1970-01-01 00:00"
                                 << "Mi 31.12.1969"
                                 << "23:00\u201301.01. 00:00"
                                 << "31.12.1969 23:00\u201301.01. 00:00";
}

void TestTimeSheet::dayTexts()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, day);
    QFETCH(QString, times);
    QFETCH(QString, span);
    HistoryLine run;
    QVERIFY(parseIsoDateTime(begin.toStdString(), run.begin));
    QVERIFY(parseIsoDateTime(end.toStdString(), run.end));
    QCOMPARE(QString::fromStdString(runDayText(run)), day);
    QCOMPARE(QString::fromStdString(runTimesText(run)), times);
    QCOMPARE(QString::fromStdString(spanText(run.begin, run.end)), span);
}

// A month's first and last day and the month before it, as the command line
// and the dialog choose "dieser Monat" and "letzter Monat".
void TestTimeSheet::monthBounds_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("before");
    QTest::newRow("January") << "2027-01-15"
                             << "2027-01-01"
                             << "2027-01-31"
                             << "2026-12-01";
    QTest::newRow("leap February") << "2028-02-10"
                                   << "2028-02-01"
                                   << "2028-02-29"
                                   << "2028-01-01";
    QTest::newRow("last day of March") << "2026-03-31"
                                       << "2026-03-01"
                                       << "2026-03-31"
                                       << "2026-02-01";
}

void TestTimeSheet::monthBounds()
{
    QFETCH(QString, day);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, before);
    CivilDate d;
    QVERIFY(parseIsoDate(day.toStdString(), d));
    QCOMPARE(QString::fromStdString(firstOfMonth(d).iso()), first);
    QCOMPARE(QString::fromStdString(lastOfMonth(d).iso()), last);
    QCOMPARE(QString::fromStdString(monthBefore(d).iso()), before);
}

// The days' decimal hours add up to the sum shown below them, and each stays
// within a hundredth of its exact value.
void TestTimeSheet::hoursOfDays_data()
{
    QTest::addColumn<QList<qint64>>("minutes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("0,83 + 0,00 + 2,33 would give 3,16, the sum is 3,17")
        << QList<qint64>{50, 0, 140} << QStringList{"0,83", "0,00", "2,34"};
    QTest::newRow("three single minutes: 0,05, not 0,06")
        << QList<qint64>{1, 1, 1} << QStringList{"0,02", "0,02", "0,01"};
    QTest::newRow("December's Müller: 0,17 on the 31st would give 29,19")
        << QList<qint64>{61, 120, 1440, 120, 10}
        << QStringList{"1,02", "2,00", "24,00", "2,00", "0,16"};
    QTest::newRow("whole quarters stay as they are")
        << QList<qint64>{60, 15, 90} << QStringList{"1,00", "0,25", "1,50"};
    QTest::newRow("negative parts")
        << QList<qint64>{-1, 1, -50} << QStringList{"-0,02", "0,02", "-0,83"};
    QTest::newRow("one day") << QList<qint64>{65} << QStringList{"1,08"};
    QTest::newRow("no days") << QList<qint64>{} << QStringList{};
}

void TestTimeSheet::hoursOfDays()
{
    QFETCH(QList<qint64>, minutes);
    QFETCH(QStringList, expected);
    const std::vector<std::int64_t> parts(minutes.begin(), minutes.end());
    QStringList shown;
    for (const std::string &text : decimalHoursOfParts(parts))
        shown << QString::fromStdString(text);
    QCOMPARE(shown, expected);

    const auto hundredths = [](const QString &text) { return qRound(text.toDouble() * 100); };
    int sum = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int h = hundredths(QString(shown[i]).replace(',', '.'));
        QVERIFY(qAbs(h * 3 - minutes[i] * 5) < 3); // within a hundredth of m · 5/3
        sum += h;
    }
    const std::int64_t whole = std::accumulate(parts.begin(), parts.end(), std::int64_t(0));
    QCOMPARE(sum, hundredths(QString::fromStdString(decimalHours(whole)).replace(',', '.')));
}

// Projects in the order a German reader expects, whatever order the history
// names them in.
void TestTimeSheet::order_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("numbers by value") << QStringList{"Kunde 2", "Kunde 10", "Kunde 100"};
    QTest::newRow("umlauts beside their base letters")
        << QStringList{"Ofen", "Olwerk", "Ölwerk", "Otto", "Zeta"};
    QTest::newRow("case ignored") << QStringList{"alpha", "Beta", "gamma"};
    QTest::newRow("ß as ss") << QStringList{"Strasse", "Straße", "Strauch"};
    QTest::newRow("accents on capitals") << QStringList{"Eins", "Élan", "Zwei"};
    QTest::newRow("punctuation, then digits, then letters")
        << QStringList{"(intern)", "2. Kunde", "Acme"};
    QTest::newRow("equal values, then bytes") << QStringList{"Kunde 02", "Kunde 2", "Kunde 3"};
    QTest::newRow("a shorter name first") << QStringList{"Bau", "Bau 1", "Bauer"};
}

void TestTimeSheet::order()
{
    QFETCH(QStringList, names);
    QStringList lines;
    for (int i = names.size() - 1; i >= 0; --i)
        lines << runOf(int(lines.size()) + 1, names[i], 15);
    const TimeSheet sheet = sheetOf(lines, request("2026-11-01", "2026-11-30"));
    QStringList order;
    for (const ProjectSheet &p : sheet.projects)
        order << QString::fromStdString(cp1252ToUtf8(p.name));
    QCOMPARE(order, names);
}

// Every project of the chart has a colour of its own; past twelve, the
// smallest share one as "Übrige".
// A history sorted in a spreadsheet is refused: the first line that goes back
// in time by more than a clock may (26 hours) among the lines written as
// they happen, or 0 for a history in order. The program's own files are in
// order whatever befell them: a failed append and its mending, a clock going
// back, corrections of old runs, damaged lines.
// A year mistyped by hand ("1026" for "2026") makes a run begin before
// 1970: the sheet without the Einzelnachweis keeps no run of it (it once
// kept such runs, and filed one that ends before the range under a project
// with no place in it), and counts its minutes on the day it ends.
void TestTimeSheet::runBegunBefore1970()
{
    const QStringList lines{"1026-10-20 10:00;2026-10-20 10:30;Zeitnahme;1;B;31;0;45;15;60",
                            "1026-11-20 10:00;2026-11-20 10:30;Zeitnahme;2;A;31;0;45;15;60"};
    for (const bool eachRun : {false, true}) {
        TimeSheetRequest req = request("2026-11-01", "2026-11-30");
        req.eachRun = eachRun;
        const TimeSheet sheet = sheetOf(lines, req);
        QCOMPARE(sheet.projects.size(), std::size_t(1));
        QCOMPARE(sheet.booked, std::int64_t(45));
        QCOMPARE(sheet.projects[0].runs.size(), std::size_t(eachRun ? 1 : 0));
    }
}

void TestTimeSheet::sortedHistory_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("firstOutOfOrder");

    const QStringList november = fixtureLines("zeitnachweis-november-verlauf.csv");
    QTest::newRow("November as written") << november << 0;
    // Alt GmbH's lines first, up to its deletion on the 12th, then the
    // renaming to Bäckerei Nord GmbH on the 10th.
    QTest::newRow("sorted by Projekt") << sortedBy(november, 4, false) << 4;
    // The lines of 0 minutes up to 16 November, then the run of 16 minutes
    // on the 18th, then the one of 21 on the 13th.
    QTest::newRow("sorted by Minuten gezählt") << sortedBy(november, 5, true) << 12;
    QStringList newestFirst = november;
    std::reverse(newestFirst.begin(), newestFirst.end());
    QTest::newRow("newest first") << newestFirst << 3;
    QTest::newRow("sorted by Beginn") << sortedBy(november, 0, false) << 0;
    // A run over three days with a change written while it ran: sorted by
    // Beginn, the change stands after the run's end, two days back.
    const QStringList longRun{
        "2026-11-01 08:00;2026-11-01 08:00;Eröffnung;1;A;0;0;0;15;60",
        "2026-11-02 10:00;2026-11-02 10:00;Änderung;1;A;0;0;0;10;30",
        "2026-11-01 09:00;2026-11-04 12:00;Zeitnahme;1;A;4500;0;4500;10;30",
    };
    QTest::newRow("sorted by Beginn, a run of three days") << sortedBy(longRun, 0, false) << 4;

    QTest::newRow("after a failed append and its mending")
        << QStringList{"2026-11-02 08:00;2026-11-02 08:00;Eröffnung;1;A;0;0;0;15;60",
                       "2026-11-02 09:00;2026-11-02 10:00;Zeitnahme;1;A;61;0;75;15;60",
                       // cut off by the failure and closed by the next append
                       "2026-11-02 11:00;2026-11-02 12:00;Zeitnahme;1;A;61;75;1;",
                       "2026-11-03 08:30;2026-11-03 08:30;Abgleich;1;A;0;75;150;15;60",
                       "2026-11-03 09:00;2026-11-03 09:30;Zeitnahme;1;A;31;150;195;15;60"}
        << 0;
    // Summer time ends at 03:00, which becomes 02:00 again.
    QTest::newRow("across the end of summer time")
        << QStringList{"2026-10-25 01:30;2026-10-25 02:50;Zeitnahme;1;A;81;0;90;15;60",
                       "2026-10-25 02:10;2026-10-25 02:10;Neu;2;B;0;0;0;15;60",
                       "2026-10-25 02:05;2026-10-25 02:40;Zeitnahme;2;B;36;0;45;15;60"}
        << 0;
    QTest::newRow("a clock set back by three hours")
        << QStringList{"2026-11-02 09:00;2026-11-02 17:00;Zeitnahme;1;A;481;0;495;15;60",
                       "2026-11-02 14:00;2026-11-02 14:30;Zeitnahme;1;A;31;495;540;15;60",
                       "2026-11-02 14:40;2026-11-02 14:40;Änderung;1;A2;0;540;540;15;60"}
        << 0;
    QTest::newRow("a clock set back by 26 hours")
        << QStringList{"2026-11-03 09:00;2026-11-03 17:00;Zeitnahme;1;A;481;0;495;15;60",
                       "2026-11-02 14:00;2026-11-02 15:00;Zeitnahme;1;A;61;495;570;15;60"}
        << 0;
    QTest::newRow("a clock set back by 26 hours and one minute")
        << QStringList{"2026-11-03 09:00;2026-11-03 17:01;Zeitnahme;1;A;481;0;495;15;60",
                       "2026-11-02 14:00;2026-11-02 15:00;Zeitnahme;1;A;61;495;570;15;60"}
        << 3;
    // A file sorted newest first in steps of a day: each step is less than
    // the rule allows, together they are not.
    QTest::newRow("newest first, a day apart")
        << QStringList{"2026-11-05 09:00;2026-11-05 10:00;Zeitnahme;1;A;61;0;75;15;60",
                       "2026-11-04 09:00;2026-11-04 10:00;Zeitnahme;1;A;61;75;150;15;60",
                       "2026-11-03 09:00;2026-11-03 10:00;Zeitnahme;1;A;61;150;225;15;60"}
        << 4;
    QTest::newRow("corrections of runs weeks old")
        << QStringList{"2026-12-03 10:00;2026-12-03 10:30;Zeitnahme;1;A;31;300;345;15;60",
                       "2026-11-02 11:31;2026-11-02 15:35;Storno;1;A;-245;345;90;15;60",
                       "2026-11-02 11:31;2026-11-02 13:35;Korrektur;1;A;125;90;225;15;60",
                       "2026-11-12 14:00;2026-11-12 15:30;Nachtrag;1;A;90;225;330;15;60",
                       "2026-12-03 11:00;2026-12-03 11:30;Zeitnahme;1;A;31;330;375;15;60"}
        << 0;
    QTest::newRow("a run booked from the journal after a crash")
        << QStringList{"2026-11-02 09:00;2026-11-02 10:00;Zeitnahme;1;A;61;0;75;15;60",
                       "2026-11-02 10:30;2026-11-02 16:45;Nachbuchung;1;A;376;75;390;15;60",
                       "2026-11-03 08:00;2026-11-03 08:00;Abgleich;1;A;0;390;405;15;60"}
        << 0;
    // A crash on Friday, the next start on Monday: its lines that mend the
    // sums (here a history begun then) before the run's line of Friday.
    QTest::newRow("a crashed run booked at a start days later")
        << QStringList{"2026-11-09 08:00;2026-11-09 08:00;Eröffnung;1;A;0;0;0;15;60",
                       "2026-11-06 16:00;2026-11-06 17:30;Nachbuchung;1;A;91;0;105;15;60",
                       "2026-11-09 08:30;2026-11-09 09:00;Zeitnahme;1;A;31;105;135;15;60"}
        << 0;
    QTest::newRow("damaged lines of other dates")
        << QStringList{"2026-11-02 09:00;2026-11-02 10:00;Zeitnahme;1;A;61;0;75;15;60",
                       "2027-05-01 09:00;2027-05-01 10:00;Zeitnahme;1;A;61;x;75;15;60",
                       "2026-11-03 09:00;2026-11-03 10:00;Zeitnahme;1;A;61;75;150;15;60",
                       "2025-01-01 09:00;2025-01-01 10:00;Zeitnahme;1;A;61;0;",
                       "2026-11-04 09:00;2026-11-04 10:00;Zeitnahme;1;A;61;150;225;15;60"}
        << 0;
}

void TestTimeSheet::sortedHistory()
{
    QFETCH(QStringList, lines);
    QFETCH(int, firstOutOfOrder);
    TimeSheetRequest req;
    req.from = {2026, 10, 1};
    req.to = {2026, 12, 31};
    const TimeSheet sheet = sheetOf(lines, req);
    QCOMPARE(int(sheet.outOfOrder.line), firstOutOfOrder);
    QCOMPARE(sheet.refused(), firstOutOfOrder != 0);
    // Refused: not one figure; in order: the runs are there.
    QCOMPARE(sheet.projects.empty(), firstOutOfOrder != 0);
}

// The refusal in each form: the line out of order and the one it should
// have come before, that the file was probably sorted, what may restore it;
// no project, no sum. The command ends with 1 (tst_timesheetcommand); the
// Verlauf window's list is refused the same way.
void TestTimeSheet::sortedHistoryShowsNoFigures()
{
    QStringList lines = fixtureLines("zeitnachweis-november-verlauf.csv");
    std::reverse(lines.begin(), lines.end());
    TimeSheetRequest req;
    req.from = {2026, 11, 1};
    req.to = {2026, 11, 30};
    req.eachRun = true;
    const TimeSheet sheet = sheetOf(lines, req);
    QVERIFY(sheet.refused());
    const QString text = QString::fromStdString(refusedHistoryText(sheet));
    for (const QString &part :
         {QString("Zeile 3 (18.11.2026 10:15) ist älter als Zeile 2 (01.12.2026 09:45)"),
          QString("sortiert"), QString("taktomat-verlauf.csv.bak"),
          QString("Sortieren nach „Beginn“"), QString("keine Zahlen")})
        QVERIFY2(text.contains(part), qPrintable(text));
    const std::string forms[] = {timeSheetText(sheet), timeSheetCsv(sheet), timeSheetHtml(sheet)};
    for (const std::string &form : forms) {
        const QString shown = QString::fromStdString(form);
        QVERIFY2(shown.contains("Zeile 3 (18.11.2026 10:15)"), qPrintable(shown));
        for (const char *figure : {"Summe", "Gesamt", "Bäckerei", "Ölwerk", "<table", ":00 h"})
            QVERIFY2(!shown.contains(QString::fromUtf8(figure)), qPrintable(shown));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    QByteArray bytes = "\xEF\xBB\xBF" + QByteArray::fromStdString(historyHeader());
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    QVERIFY(writeFileBytes(path, bytes));
    try {
        readRunList(path.toStdString());
        QFAIL("the runs of a sorted history were listed");
    } catch (const TaktomatError &e) {
        QVERIFY2(QString::fromStdString(e.message()).contains("Zeile 3 (18.11.2026 10:15)"),
                 e.message().c_str());
    }
}

void TestTimeSheet::chartColours_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<QStringList>("legend");
    QTest::newRow("three") << 3 << QStringList{"Kunde 1", "Kunde 2", "Kunde 3"};
    QStringList twelve;
    for (int k = 1; k <= 12; ++k)
        twelve << QString("Kunde %1").arg(k);
    QTest::newRow("twelve, each its own") << 12 << twelve;
    QTest::newRow("thirteen: the two smallest grouped")
        << 13 << twelve.mid(2) + QStringList{"Kunde 13", "&Uuml;brige"};
    QTest::newRow("thirty: the nineteen smallest grouped")
        << 30
        << QStringList{"Kunde 20", "Kunde 21", "Kunde 22", "Kunde 23", "Kunde 24", "Kunde 25",
                       "Kunde 26", "Kunde 27", "Kunde 28", "Kunde 29", "Kunde 30", "&Uuml;brige"};
}

void TestTimeSheet::chartColours()
{
    QFETCH(int, projects);
    QFETCH(QStringList, legend);
    // Kunde k books k quarters of an hour.
    QStringList lines;
    for (int k = 1; k <= projects; ++k)
        lines << runOf(k, QString("Kunde %1").arg(k), 15 * k);
    const QString page =
        QString::fromStdString(timeSheetHtml(sheetOf(lines, request("2026-11-01", "2026-11-30"))));

    static const QRegularExpression entry(
        R"re(<span><i style="background:(#[0-9a-f]{6})"></i>([^<]*)</span>)re");
    QStringList names;
    QSet<QString> colours;
    QMap<QString, QString> colourOf;
    for (const QRegularExpressionMatch &m : entry.globalMatch(page)) {
        names << m.captured(2);
        colours << m.captured(1);
        colourOf[m.captured(2)] = m.captured(1);
    }
    QCOMPARE(names, legend);
    QCOMPARE(colours.size(), legend.size());

    // The bars of November 2nd: one per entry, "Übrige" holding the rest.
    static const QRegularExpression bar(R"re(fill="(#[0-9a-f]{6})"><title>([^,]*), 02\.11)re");
    QStringList barNames;
    for (const QRegularExpressionMatch &m : bar.globalMatch(page)) {
        barNames << m.captured(2);
        QCOMPARE(m.captured(1), colourOf.value(m.captured(2)));
    }
    std::sort(barNames.begin(), barNames.end());
    QStringList sortedLegend = legend;
    std::sort(sortedLegend.begin(), sortedLegend.end());
    QCOMPARE(barNames, sortedLegend);
    if (projects > 12) {
        const int others = 15 * (projects - 11) * (projects - 10) / 2;
        QVERIFY2(page.contains(QString("<title>&Uuml;brige, 02.11.2026: %1</title>")
                                   .arg(QString::fromStdString(hoursMinutes(others)))),
                 qPrintable(page));
    }
}

// The three forms of the December and November sheets, and of a sheet
// without history, byte for byte.
void TestTimeSheet::forms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("historyFile");
    QTest::addColumn<TimeSheetRequest>("req");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<QString>("billingFile"); // "" for none
    for (const char *form : {"txt", "csv", "html"}) {
        QTest::addRow("December %s", form)
            << form << "verlauf-monat.csv" << request("2026-12-01", "2026-12-31")
            << QString("zeitnachweis-2026-12.%1").arg(form) << "";
        // Earlier names, two projects of one name, minutes changed by hand;
        // rates for two of the three projects, the sender, the day made.
        QTest::addRow("November %s", form)
            << form << "zeitnachweis-november-verlauf.csv" << request("2026-11-01", "2026-11-30")
            << QString("zeitnachweis-2026-11.%1").arg(form) << "abrechnung-november.ini";
        // Runs after their corrections, notes with a line break and signs, a
        // run across the month's end; a small business, a rate that is none.
        QTest::addRow("Einzelnachweis %s", form)
            << form << "zeitnachweis-einzeln-verlauf.csv"
            << eachRun(request("2026-11-01", "2026-11-30"))
            << QString("zeitnachweis-2026-11-einzeln.%1").arg(form) << "abrechnung-klein.ini";
        QTest::addRow("no history %s", form)
            << form << "fehlt.csv" << request("2026-12-01", "2026-12-31")
            << QString("zeitnachweis-leer.%1").arg(form) << "";
    }
}

void TestTimeSheet::forms()
{
    QFETCH(QString, form);
    QFETCH(QString, historyFile);
    QFETCH(TimeSheetRequest, req);
    QFETCH(QString, expectedFile);
    QFETCH(QString, billingFile);
    TimeSheet sheet = computeTimeSheet((data + "/" + historyFile).toStdString(), req);
    if (!billingFile.isEmpty()) {
        addAmounts(sheet, readBillingFile((data + "/" + billingFile).toStdString()));
        sheet.createdOn = CivilDate{2026, 12, 14};
    }
    const std::string bytes = form == "txt"   ? timeSheetText(sheet)
                              : form == "csv" ? timeSheetCsv(sheet)
                                              : timeSheetHtml(sheet);
    const QString expectedPath = data + "/" + expectedFile;
    QCOMPARE(QByteArray::fromStdString(bytes), fileBytes(expectedPath));
}

QTEST_GUILESS_MAIN(TestTimeSheet)
#include "tst_timesheet.moc"
