#include "projectbook.h"
#include "systemclock.h"
#include "taktomaterror.h"

#include <QtTest>

#include <cstdlib>

namespace
{

// A book whose rows 1..n hold the given names, with work unit 5, step 15 and
// 10 booked minutes each.
ProjectBook bookWith(const QStringList &names)
{
    ProjectTable table;
    for (int i = 0; i < names.size(); ++i) {
        const int r = i + 1;
        table.setCell(Column::PNr, r, std::to_string(r));
        table.setCell(Column::PName, r, names[i].toStdString());
        table.setCell(Column::TaktRund, r, "5");
        table.setCell(Column::SumRund, r, "15");
        table.setCell(Column::PMinuten, r, "10");
    }
    ProjectBook book;
    book.loadTable(std::move(table), names.size());
    return book;
}

// One cell as a table file edited by hand holds it: the book's table loaded
// again with that cell changed.
void setCell(ProjectBook &book, int column, std::int32_t row, const std::string &text)
{
    ProjectTable table = book.table();
    table.setCell(column, row, text);
    book.loadTable(std::move(table), book.projectCount());
}

QStringList names(const std::vector<std::string> &items)
{
    QStringList list;
    for (const auto &item : items)
        list << QString::fromStdString(item);
    return list;
}

// What the monitor panel shows after a sequence of operations: each label's
// last text, "-" for a label no operation set.
struct Monitor {
    QString LPName = "-", bisher = "-", Takte = "-", LSumRund = "-", ActTime = "-", SumTime = "-";

    void show(const MonitorTexts &t)
    {
        const std::pair<QString *, const std::optional<std::string> *> labels[] = {
            {&LPName, &t.LPName},     {&bisher, &t.bisher},   {&Takte, &t.Takte},
            {&LSumRund, &t.LSumRund}, {&ActTime, &t.ActTime}, {&SumTime, &t.SumTime}};
        for (const auto &[shown, text] : labels) {
            if (*text)
                *shown = QString::fromStdString(**text);
        }
    }
};

QStringList rowNames(const ProjectBook &book, int rows)
{
    QStringList names;
    for (int r = 1; r <= rows; ++r)
        names << QString::fromStdString(book.table().cell(Column::PName, r));
    return names;
}

} // namespace

class TestProjectBook : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void aktPInTabelle();
    void listboxfuellen();
    void musteranlegen();
    void deletion_data();
    void deletion();
    void deletionQuestion();
    void run_data();
    void run();
    void runStart();
    void startFailures_data();
    void startFailures();
    void bookingWithoutRun();
    void tickWithoutRun();
    void projectOperations();
    void runningRunShifted();
    void systemClock();
};

void TestProjectBook::table()
{
    ProjectTable t;
    QCOMPARE(t.ColCount(), 5);
    QCOMPARE(t.RowCount(), 1000);
    QCOMPARE(t.cell(Column::SumRund, 7), std::string());
    QCOMPARE(t.cell(-1, -1), std::string());
    // Rows past the nominal count are held like any other.
    t.setCell(Column::PName, 250000, "weit unten");
    QCOMPARE(t.cell(Column::PName, 250000), std::string("weit unten"));
    QCOMPARE(t.RowCount(), 1000);
    t.clearRow(250000);
    QCOMPARE(t.cell(Column::PName, 250000), std::string());
}

void TestProjectBook::aktPInTabelle()
{
    ProjectBook book;
    setCell(book, Column::PName, 2, "bleibt");
    setCell(book, Column::PName, 4, "bleibt auch");
    book.changeProject({"Bau", 40, 5, 15, 3});
    QCOMPARE(book.currentProject().PName, std::string("Bau"));
    QCOMPARE(book.table().cell(Column::PNr, 3), std::string("3"));
    QCOMPARE(book.table().cell(Column::PName, 3), std::string("Bau"));
    QCOMPARE(book.table().cell(Column::TaktRund, 3), std::string("5"));
    QCOMPARE(book.table().cell(Column::SumRund, 3), std::string("15"));
    QCOMPARE(book.table().cell(Column::PMinuten, 3), std::string("40"));
    QCOMPARE(book.table().cell(Column::PName, 2), std::string("bleibt"));
    QCOMPARE(book.table().cell(Column::PName, 4), std::string("bleibt auch"));
    QCOMPARE(book.projectCount(), 0);
}

void TestProjectBook::listboxfuellen()
{
    ProjectBook book = bookWith({"a", "b", "c"});
    setCell(book, Column::PName, 4, "not a project");
    QCOMPARE(names(book.listboxfuellen()), QStringList({"a", "b", "c"}));

    for (int count : {0, -3}) {
        book.setProjectCount(count);
        QVERIFY(book.listboxfuellen().empty());
    }

    // 999 projects and one more: row 1000 is past the nominal row count and
    // listed like the others.
    book.setProjectCount(1000);
    setCell(book, Column::PName, 1000, "tausend");
    const auto items = book.listboxfuellen();
    QCOMPARE(items.size(), std::size_t(1000));
    QCOMPARE(items.back(), std::string("tausend"));
}

void TestProjectBook::musteranlegen()
{
    ProjectBook book;
    book.setProjectCount(0);
    book.musteranlegen();
    QCOMPARE(book.projectCount(), 1);
    const char *expected[] = {"1", "Muster Projekt", "5", "15", "1"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(book.table().cell(c, 1), std::string(expected[c]));
    QCOMPARE(book.table().cell(Column::PName, 2), std::string());
}

void TestProjectBook::deletion_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("numbers"); // column 0 as loaded; empty: 1, 2, ...
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("last row") << QStringList{"a", "b", "c"} << QStringList{} << 3
                              << QStringList{"a", "b"};
    QTest::newRow("first of three")
        << QStringList{"a", "b", "c"} << QStringList{} << 1 << QStringList{"b", "c"};
    QTest::newRow("only project") << QStringList{"a"} << QStringList{} << 1 << QStringList{};
    QTest::newRow("empty name moves up as a blank")
        << QStringList{"a", "", "c"} << QStringList{} << 1 << QStringList{" ", "c"};
    // A hand-edited table file: every row is numbered afresh from 1, the
    // rows above the deleted one too.
    QTest::newRow("numbers edited by hand")
        << QStringList{"a", "b", "c"} << QStringList{"7", "8", "9"} << 2 << QStringList{"a", "c"};
    // No list entry selected (row 0), or a row past the projects: nothing
    // is deleted, and no project moves into row 0.
    QTest::newRow("no selection") << QStringList{"a", "b"} << QStringList{} << 0
                                  << QStringList{"a", "b"};
    QTest::newRow("past the projects")
        << QStringList{"a", "b"} << QStringList{} << 3 << QStringList{"a", "b"};
    QTest::newRow("no projects") << QStringList{} << QStringList{} << 0 << QStringList{};
}

void TestProjectBook::deletion()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, numbers);
    QFETCH(int, row);
    QFETCH(QStringList, remaining);

    ProjectBook book = bookWith(names);
    for (int i = 0; i < numbers.size(); ++i)
        setCell(book, Column::PNr, i + 1, numbers[i].toStdString());
    QCOMPARE(book.holdsProject(row), row >= 1 && row <= names.size());
    book.deleteProject(row);

    QCOMPARE(book.projectCount(), remaining.size());
    QCOMPARE(rowNames(book, remaining.size()), remaining);
    QCOMPARE(::names(book.listboxfuellen()), remaining);
    if (remaining.size() < names.size()) {
        for (int r = 1; r <= book.projectCount(); ++r)
            QCOMPARE(book.table().cell(Column::PNr, r), std::to_string(r));
        // The row that fell free is empty.
        for (int c = 0; c < 5; ++c)
            QCOMPARE(book.table().cell(c, names.size()), std::string());
    }
    for (int c = 0; c < 5; ++c)
        QVERIFY(book.table().cell(c, 0).empty());
}

void TestProjectBook::deletionQuestion()
{
    ProjectBook book = bookWith({"Alpha", "Beta"});
    setCell(book, Column::PName, 2,
            "B\xF6se \"x\""); // the name's bytes as the table holds them
    QCOMPARE(book.deleteQuestion(1), std::string("Projekt \"Alpha\" l\xF6schen?"));
    QCOMPARE(book.deleteQuestion(2), std::string("Projekt \"B\xF6se \"x\"\" l\xF6schen?"));
}

void TestProjectBook::run_data()
{
    QTest::addColumn<QString>("booked");
    QTest::addColumn<int>("taktRund");
    QTest::addColumn<int>("sumRund");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("minzaehler");
    QTest::addColumn<QString>("actTime");
    QTest::addColumn<QString>("sumTime");
    QTest::addColumn<QString>("books");

    // Booked 0, work unit 5, step 15.
    QTest::newRow("0/5/15 start") << "0" << 5 << 15 << 0 << 1 << "1"
                                  << "15"
                                  << "5";
    QTest::newRow("0/5/15 tick 1") << "0" << 5 << 15 << 1 << 2 << "1"
                                   << "15"
                                   << "5";
    QTest::newRow("0/5/15 tick 4") << "0" << 5 << 15 << 4 << 5 << "4"
                                   << "15"
                                   << "5";
    QTest::newRow("0/5/15 tick 5") << "0" << 5 << 15 << 5 << 6 << "5"
                                   << "15"
                                   << "10";
    QTest::newRow("0/5/15 tick 10") << "0" << 5 << 15 << 10 << 11 << "10"
                                    << "15"
                                    << "15";
    QTest::newRow("0/5/15 tick 14") << "0" << 5 << 15 << 14 << 15 << "14"
                                    << "15"
                                    << "15";
    QTest::newRow("0/5/15 tick 15") << "0" << 5 << 15 << 15 << 16 << "15"
                                    << "30"
                                    << "20";
    QTest::newRow("0/5/15 tick 30") << "0" << 5 << 15 << 30 << 31 << "30"
                                    << "45"
                                    << "35";
    // Booked 10, work unit 5, step 15.
    QTest::newRow("10/5/15 start") << "10" << 5 << 15 << 0 << 11 << "1"
                                   << "15"
                                   << "15";
    QTest::newRow("10/5/15 tick 4") << "10" << 5 << 15 << 4 << 15 << "4"
                                    << "15"
                                    << "15";
    QTest::newRow("10/5/15 tick 5") << "10" << 5 << 15 << 5 << 16 << "5"
                                    << "30"
                                    << "20";
    // Booked 7, work unit 5.
    QTest::newRow("7/5/15 start") << "7" << 5 << 15 << 0 << 8 << "1"
                                  << "15"
                                  << "10";
    // Booked 1, work unit 10, step 30.
    QTest::newRow("1/10/30 start") << "1" << 10 << 30 << 0 << 2 << "1"
                                   << "30"
                                   << "10";
    QTest::newRow("1/10/30 tick 8") << "1" << 10 << 30 << 8 << 10 << "8"
                                    << "30"
                                    << "10";
    QTest::newRow("1/10/30 tick 9") << "1" << 10 << 30 << 9 << 11 << "9"
                                    << "30"
                                    << "20";
    QTest::newRow("1/10/30 tick 29") << "1" << 10 << 30 << 29 << 31 << "29"
                                     << "60"
                                     << "40";
    // A work unit that does not divide the step: up to the work unit first
    // (counter 11 -> 20), then to the step (-> 30).
    QTest::newRow("0/10/15 start") << "0" << 10 << 15 << 0 << 1 << "1"
                                   << "15"
                                   << "10";
    QTest::newRow("0/10/15 tick 10") << "0" << 10 << 15 << 10 << 11 << "10"
                                     << "30"
                                     << "20";
    // Work unit 1, step 1.
    QTest::newRow("0/1/1 start") << "0" << 1 << 1 << 0 << 1 << "1"
                                 << "1"
                                 << "1";
    QTest::newRow("0/1/1 tick 1") << "0" << 1 << 1 << 1 << 2 << "1"
                                  << "2"
                                  << "2";
    // Booked -1: the counter starts at 0, a stop before the first tick books
    // nothing and the row keeps -1.
    QTest::newRow("-1/5/15 start") << "-1" << 5 << 15 << 0 << 0 << "1"
                                   << "0"
                                   << "-1";
    QTest::newRow("-1/5/15 tick 1") << "-1" << 5 << 15 << 1 << 1 << "1"
                                    << "15"
                                    << "5";
    // Numbers in hexadecimal or with blanks are read as the conversion reads them.
    QTest::newRow("hex cell") << "$A" << 5 << 15 << 0 << 11 << "1"
                              << "15"
                              << "15";
}

void TestProjectBook::run()
{
    QFETCH(QString, booked);
    QFETCH(int, taktRund);
    QFETCH(int, sumRund);
    QFETCH(int, ticks);
    QFETCH(int, minzaehler);
    QFETCH(QString, actTime);
    QFETCH(QString, sumTime);
    QFETCH(QString, books);

    ProjectBook book = bookWith({"erstes", "Projekt"});
    setCell(book, Column::TaktRund, 2, std::to_string(taktRund));
    setCell(book, Column::SumRund, 2, std::to_string(sumRund));
    setCell(book, Column::PMinuten, 2, booked.toStdString());

    const std::int64_t start = 1765700000;
    Monitor monitor;
    monitor.show(book.takeProject(1));
    monitor.show(book.startRun(start));
    for (int i = 1; i <= ticks; ++i)
        monitor.show(book.Timer1Timer(start + 60 * i));
    QVERIFY(book.runActive());
    QCOMPARE(book.minzaehler(), minzaehler);
    QCOMPARE(book.run()->minzaehler, minzaehler);
    QCOMPARE(monitor.ActTime, actTime);
    QCOMPARE(monitor.SumTime, sumTime);
    // The run is dated by the clock; its minutes come from the ticks alone.
    QCOMPARE(book.run()->startTime, start);
    QCOMPARE(book.run()->lastTick, start + 60 * ticks);

    book.minutenbuchen();
    QCOMPARE(QString::fromStdString(book.table().cell(Column::PMinuten, 2)), books);
    QCOMPARE(book.minzaehler(), 0);
    QVERIFY(!book.runActive());
    QCOMPARE(book.table().cell(Column::PMinuten, 1),
             std::string("10")); // the other row is untouched
}

void TestProjectBook::runStart()
{
    ProjectBook book = bookWith({"Alpha", "Beta"});
    setCell(book, Column::PMinuten, 2, " $b");
    Monitor monitor;
    monitor.show(book.takeProject(1));
    // The project as its row holds it, the booked minutes as read.
    QCOMPARE(monitor.LPName, QString("Beta"));
    QCOMPARE(monitor.bisher, QString("11"));
    QCOMPARE(monitor.Takte, QString("5"));
    QCOMPARE(monitor.LSumRund, QString("15"));
    QCOMPARE(monitor.ActTime, QString("1"));
    QCOMPARE(monitor.SumTime, QString("-"));
    QCOMPARE(book.currentProject().PNr, 2);
    QVERIFY(!book.runActive());

    monitor.show(book.startRun(1765700000));
    QCOMPARE(monitor.SumTime, QString("15"));
    // The minute in which the run starts counts in full.
    const TimingRun expected{2, "Beta", 11, 5, 15, 12, 1765700000, 1765700000, "", 0, std::nullopt};
    QVERIFY(*book.run() == expected);
}

void TestProjectBook::startFailures_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("taktRund");
    QTest::addColumn<QString>("sumRund");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("aktpName");

    QTest::newRow("no selection reads the header row") << -1 << "5"
                                                       << "15"
                                                       << "'' is not a valid integer value"
                                                       << "";
    QTest::newRow("work unit not a number") << 0 << "abc"
                                            << "15"
                                            << "'abc' is not a valid integer value"
                                            << "Alpha";
    QTest::newRow("work unit 0") << 0 << "0"
                                 << "15"
                                 << "Division by zero"
                                 << "Alpha";
    QTest::newRow("step 0") << 0 << "5"
                            << "0"
                            << "Division by zero"
                            << "Alpha";
}

void TestProjectBook::startFailures()
{
    QFETCH(int, selected);
    QFETCH(QString, taktRund);
    QFETCH(QString, sumRund);
    QFETCH(QString, message);
    QFETCH(QString, aktpName);

    ProjectBook book = bookWith({"Alpha"});
    setCell(book, Column::TaktRund, 1, taktRund.toStdString());
    setCell(book, Column::SumRund, 1, sumRund.toStdString());

    // The start as the window runs it: the project, then the run. A cell that
    // is no number ends it in the first step, a work unit or step of 0 in the
    // second, with the project's labels already shown.
    Monitor monitor;
    bool projectTaken = false;
    try {
        monitor.show(book.takeProject(selected));
        projectTaken = true;
        monitor.show(book.startRun(1765700000));
        QFAIL("no error raised");
    } catch (const TaktomatError &e) {
        QCOMPARE(QString::fromStdString(e.message()), message);
    }
    QCOMPARE(QString::fromStdString(book.currentProject().PName), aktpName);
    QCOMPARE(projectTaken, message == "Division by zero");
    QCOMPARE(monitor.LPName, projectTaken ? QString("Alpha") : QString("-"));
    QCOMPARE(monitor.ActTime, projectTaken ? QString("1") : QString("-"));
    QCOMPARE(monitor.SumTime, QString("-"));
    // No run, so nothing is counted or booked afterwards.
    QVERIFY(!book.runActive());
    QCOMPARE(book.minzaehler(), 0);
    monitor.show(book.Timer1Timer(1765700060));
    QCOMPARE(monitor.SumTime, QString("-"));
    book.minutenbuchen();
    QCOMPARE(book.table().cell(Column::PMinuten, 1), std::string("10"));
}

void TestProjectBook::bookingWithoutRun()
{
    ProjectBook book = bookWith({"Alpha"});
    setCell(book, Column::PMinuten, 1, "  7");
    book.takeProject(0); // AktP: Alpha with 7 minutes, no run
    book.minutenbuchen();
    QCOMPARE(book.table().cell(Column::PMinuten, 1), std::string("  7"));
    // Booked once: a second booking finds no run.
    book.takeProject(0);
    book.startRun(1765700000);
    book.minutenbuchen();
    QCOMPARE(book.table().cell(Column::PMinuten, 1), std::string("10"));
    setCell(book, Column::PMinuten, 1, "  7");
    book.minutenbuchen();
    QCOMPARE(book.table().cell(Column::PMinuten, 1), std::string("  7"));
}

void TestProjectBook::tickWithoutRun()
{
    ProjectBook book; // AktP holds no project: work unit 0
    Monitor monitor;
    monitor.show(book.Timer1Timer(1765700000));
    QCOMPARE(book.minzaehler(), 0);
    QCOMPARE(monitor.ActTime, QString("-"));
    QCOMPARE(monitor.SumTime, QString("-"));
}

// The operations the commands and the corrections change the table with:
// each touches its row and the count, never the current project unless it
// says so.
void TestProjectBook::projectOperations()
{
    ProjectBook book = bookWith({"Alpha", "Beta"});
    book.takeProject(0);
    // "neu" and the projects taken over go into the row after the last.
    QCOMPARE(book.addProject({"Gamma", 25, 10, 30, 99}), 3);
    QCOMPARE(book.projectCount(), 3);
    QCOMPARE(names(book.listboxfuellen()), QStringList({"Alpha", "Beta", "Gamma"}));
    const char *row3[] = {"3", "Gamma", "10", "30", "25"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(book.table().cell(c, 3), std::string(row3[c]));
    QCOMPARE(book.currentProject().PName, std::string("Alpha"));

    // "Projektwerte ändern" takes the number column 0 holds; a cell that is
    // no number leaves AktP as it was.
    setCell(book, Column::PNr, 2, "7");
    QCOMPARE(book.chooseProjectOf(1), 7);
    QCOMPARE(book.currentProject().PNr, 7);
    setCell(book, Column::PNr, 2, "x");
    QVERIFY_THROWS_EXCEPTION(TaktomatError, book.chooseProjectOf(1));
    QCOMPARE(book.currentProject().PNr, 7);

    // A correction sets a row's minutes alone; a cell that is no number
    // counts as 0 minutes.
    book.setRowMinutes(2, 135);
    QCOMPARE(book.table().cell(Column::PMinuten, 2), std::string("135"));
    QCOMPARE(book.rowMinutes(2), 135);
    QCOMPARE(book.table().cell(Column::PMinuten, 1), std::string("10"));
    setCell(book, Column::PMinuten, 1, "abc");
    QCOMPARE(book.rowMinutes(1), 0);
}

// Unit 15: a run from bisher 360 with the counter at 371; an earlier run of
// its project shortened takes 120 minutes off the row. The run keeps its own
// count, an absence in it moves alike, and the stop books up(251) = 255.
void TestProjectBook::runningRunShifted()
{
    ProjectBook book = bookWith({"Alpha"});
    setCell(book, Column::TaktRund, 1, "15");
    setCell(book, Column::PMinuten, 1, "360");
    book.shiftRunningRun(-120); // no run: nothing happens
    QVERIFY(!book.runActive());

    book.takeProject(0);
    book.startRun(1765700000);
    for (int i = 1; i <= 10; ++i)
        book.Timer1Timer(1765700000 + 60 * i);
    TimingRun withAbsence = *book.run();
    withAbsence.absence = Absence{};
    withAbsence.absence->counterAtBegin = 365;
    book.replaceRun(withAbsence);
    QCOMPARE(book.minzaehler(), 371);

    book.setRowMinutes(1, 240);
    book.shiftRunningRun(-120);
    QCOMPARE(book.run()->bisher, 240);
    QCOMPARE(book.minzaehler(), 251);
    QCOMPARE(book.run()->absence->counterAtBegin, 245);
    QCOMPARE(book.run()->countedSoFar(), 11);
    QCOMPARE(book.run()->bookedMinutes(), 15);
    book.minutenbuchen();
    QCOMPARE(book.table().cell(Column::PMinuten, 1), std::string("255"));
}

// The program's clock: seconds and milliseconds since 1970 as the system
// counts them, the calendar time of a moment in the user's time zone, and the
// two clocks of the sleep watch, which count from the machine's start (not
// from 1970), the boot clock with the time asleep, so never behind.
void TestProjectBook::systemClock()
{
    const SystemClock clock;
    QVERIFY(qAbs(clock.now() - QDateTime::currentSecsSinceEpoch()) <= 2);
    QVERIFY(qAbs(clock.nowMs() - QDateTime::currentMSecsSinceEpoch()) <= 2000);
    const std::int64_t mono = clock.monotonicMs();
    const std::int64_t boot = clock.bootMs();
    QVERIFY(mono >= 0);
    QVERIFY(boot >= mono);
    QVERIFY(boot < clock.nowMs() / 2);

    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // 2025-12-14 08:13:20 UTC is 09:13:20 in Berlin (winter time), and
    // 2025-07-01 12:00:00 UTC is 14:00 (summer time).
    const std::tm winter = clock.localTime(1765700000);
    const std::tm summer = clock.localTime(1751371200);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    ::tzset();
    QCOMPARE(winter.tm_year + 1900, 2025);
    QCOMPARE(winter.tm_mon + 1, 12);
    QCOMPARE(winter.tm_mday, 14);
    QCOMPARE(winter.tm_hour, 9);
    QCOMPARE(winter.tm_min, 13);
    QCOMPARE(summer.tm_hour, 14);
}

QTEST_APPLESS_MAIN(TestProjectBook)
#include "tst_projectbook.moc"
