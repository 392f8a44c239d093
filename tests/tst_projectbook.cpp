#include "fakeview.h"
#include "projectbook.h"
#include "taktomaterror.h"

#include <QtTest>

using View = MainWindowView;

namespace {

// A book whose rows 1..n hold the given names, with work unit 5, step 15 and
// 10 booked minutes each, listed in the view.
ProjectBook bookWith(const QStringList &names, FakeView &view)
{
    ProjectBook book;
    for (int i = 0; i < names.size(); ++i) {
        const int r = i + 1;
        book.PTabelle.setCell(0, r, std::to_string(r));
        book.PTabelle.setCell(1, r, names[i].toStdString());
        book.PTabelle.setCell(2, r, "5");
        book.PTabelle.setCell(3, r, "15");
        book.PTabelle.setCell(4, r, "10");
    }
    book.panzahl = names.size();
    book.listboxfuellen(view);
    return book;
}

QStringList rowNames(const ProjectBook &book, int rows)
{
    QStringList names;
    for (int r = 1; r <= rows; ++r)
        names << QString::fromStdString(book.PTabelle.cell(1, r));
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
};

void TestProjectBook::table()
{
    ProjectTable t;
    QCOMPARE(t.ColCount(), 5);
    QCOMPARE(t.RowCount(), 1000);
    QCOMPARE(t.cell(3, 7), std::string());
    QCOMPARE(t.cell(-1, -1), std::string());
    // Rows past the nominal count are held like any other.
    t.setCell(1, 250000, "weit unten");
    QCOMPARE(t.cell(1, 250000), std::string("weit unten"));
    QCOMPARE(t.RowCount(), 1000);
    t.clearRow(250000);
    QCOMPARE(t.cell(1, 250000), std::string());
}

void TestProjectBook::aktPInTabelle()
{
    ProjectBook book;
    book.PTabelle.setCell(1, 2, "bleibt");
    book.PTabelle.setCell(1, 4, "bleibt auch");
    book.AktP = {"Bau", 40, 5, 15, 3};
    book.AktPInTabelle();
    QCOMPARE(book.PTabelle.cell(0, 3), std::string("3"));
    QCOMPARE(book.PTabelle.cell(1, 3), std::string("Bau"));
    QCOMPARE(book.PTabelle.cell(2, 3), std::string("5"));
    QCOMPARE(book.PTabelle.cell(3, 3), std::string("15"));
    QCOMPARE(book.PTabelle.cell(4, 3), std::string("40"));
    QCOMPARE(book.PTabelle.cell(1, 2), std::string("bleibt"));
    QCOMPARE(book.PTabelle.cell(1, 4), std::string("bleibt auch"));
    QCOMPARE(book.panzahl, 0);
}

void TestProjectBook::listboxfuellen()
{
    FakeView view;
    ProjectBook book = bookWith({"a", "b", "c"}, view);
    view.selected = 1;
    book.listboxfuellen(view);
    QCOMPARE(listNames(view), QStringList({"a", "b", "c"}));
    QCOMPARE(view.selected, -1);

    for (int count : {0, -3}) {
        book.panzahl = count;
        book.listboxfuellen(view);
        QVERIFY(view.list.empty());
    }

    // 999 projects and one more: row 1000 is past the nominal row count and
    // listed like the others.
    book.panzahl = 1000;
    book.PTabelle.setCell(1, 1000, "tausend");
    book.listboxfuellen(view);
    QCOMPARE(view.list.size(), std::size_t(1000));
    QCOMPARE(view.list.back(), std::string("tausend"));
}

void TestProjectBook::musteranlegen()
{
    ProjectBook book;
    book.panzahl = 0;
    book.musteranlegen();
    QCOMPARE(book.panzahl, 1);
    const char *expected[] = {"1", "Muster Projekt", "5", "15", "1"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(book.PTabelle.cell(c, 1), std::string(expected[c]));
    QCOMPARE(book.PTabelle.cell(1, 2), std::string());
}

void TestProjectBook::deletion_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<bool>("asked");

    QTest::newRow("last row") << QStringList{"a", "b", "c"} << 2 << true
                              << QStringList{"a", "b"} << true;
    QTest::newRow("first of three") << QStringList{"a", "b", "c"} << 0 << true
                                    << QStringList{"b", "c"} << true;
    QTest::newRow("only project") << QStringList{"a"} << 0 << true << QStringList{} << true;
    QTest::newRow("empty name moves up as a blank")
        << QStringList{"a", "", "c"} << 0 << true << QStringList{" ", "c"} << true;
    QTest::newRow("cancel") << QStringList{"a", "b", "c"} << 1 << false
                            << QStringList{"a", "b", "c"} << true;
    QTest::newRow("no selection") << QStringList{"a", "b"} << -1 << true
                                  << QStringList{"a", "b"} << false;
    QTest::newRow("no projects") << QStringList{} << -1 << true << QStringList{} << false;
}

void TestProjectBook::deletion()
{
    QFETCH(QStringList, names);
    QFETCH(int, selected);
    QFETCH(bool, answer);
    QFETCH(QStringList, remaining);
    QFETCH(bool, asked);

    FakeView view;
    ProjectBook book = bookWith(names, view);
    view.selected = selected;
    view.answers = {answer};
    book.BDeleteClick(view);

    QCOMPARE(view.questions.size(), std::size_t(asked ? 1 : 0));
    QCOMPARE(book.panzahl, remaining.size());
    QCOMPARE(rowNames(book, remaining.size()), remaining);
    for (int r = 1; r <= book.panzahl; ++r)
        QCOMPARE(book.PTabelle.cell(0, r), std::to_string(r));
    if (remaining.size() < names.size()) {
        // The row that fell free is empty, the list refilled with no selection.
        for (int c = 0; c < 5; ++c)
            QCOMPARE(book.PTabelle.cell(c, names.size()), std::string());
        QCOMPARE(listNames(view), remaining);
        QCOMPARE(view.selected, -1);
    } else {
        QCOMPARE(listNames(view), names);
        QCOMPARE(view.selected, selected);
    }
    QVERIFY(book.PTabelle.cell(1, 0).empty());
}

void TestProjectBook::deletionQuestion()
{
    FakeView view;
    ProjectBook book = bookWith({"Alpha", "Beta"}, view);
    view.selected = 1;
    book.BDeleteClick(view);
    QCOMPARE(view.questions.size(), std::size_t(1));
    QCOMPARE(view.questions[0].caption, std::string("Anfrage"));
    QCOMPARE(view.questions[0].text, std::string("Projekt \"Beta\" l\xF6schen?"));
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
    QTest::newRow("0/5/15 start") << "0" << 5 << 15 << 0 << 1 << "1" << "15" << "5";
    QTest::newRow("0/5/15 tick 1") << "0" << 5 << 15 << 1 << 2 << "1" << "15" << "5";
    QTest::newRow("0/5/15 tick 4") << "0" << 5 << 15 << 4 << 5 << "4" << "15" << "5";
    QTest::newRow("0/5/15 tick 5") << "0" << 5 << 15 << 5 << 6 << "5" << "15" << "10";
    QTest::newRow("0/5/15 tick 10") << "0" << 5 << 15 << 10 << 11 << "10" << "15" << "15";
    QTest::newRow("0/5/15 tick 14") << "0" << 5 << 15 << 14 << 15 << "14" << "15" << "15";
    QTest::newRow("0/5/15 tick 15") << "0" << 5 << 15 << 15 << 16 << "15" << "30" << "20";
    QTest::newRow("0/5/15 tick 30") << "0" << 5 << 15 << 30 << 31 << "30" << "45" << "35";
    // Booked 10, work unit 5, step 15.
    QTest::newRow("10/5/15 start") << "10" << 5 << 15 << 0 << 11 << "1" << "15" << "15";
    QTest::newRow("10/5/15 tick 4") << "10" << 5 << 15 << 4 << 15 << "4" << "15" << "15";
    QTest::newRow("10/5/15 tick 5") << "10" << 5 << 15 << 5 << 16 << "5" << "30" << "20";
    // Booked 7, work unit 5.
    QTest::newRow("7/5/15 start") << "7" << 5 << 15 << 0 << 8 << "1" << "15" << "10";
    // Booked 1, work unit 10, step 30.
    QTest::newRow("1/10/30 start") << "1" << 10 << 30 << 0 << 2 << "1" << "30" << "10";
    QTest::newRow("1/10/30 tick 8") << "1" << 10 << 30 << 8 << 10 << "8" << "30" << "10";
    QTest::newRow("1/10/30 tick 9") << "1" << 10 << 30 << 9 << 11 << "9" << "30" << "20";
    QTest::newRow("1/10/30 tick 29") << "1" << 10 << 30 << 29 << 31 << "29" << "60" << "40";
    // Work unit 1, step 1.
    QTest::newRow("0/1/1 start") << "0" << 1 << 1 << 0 << 1 << "1" << "1" << "1";
    QTest::newRow("0/1/1 tick 1") << "0" << 1 << 1 << 1 << 2 << "1" << "2" << "2";
    // Booked -1: the counter starts at 0, a stop before the first tick books
    // nothing and the row keeps -1.
    QTest::newRow("-1/5/15 start") << "-1" << 5 << 15 << 0 << 0 << "1" << "0" << "-1";
    QTest::newRow("-1/5/15 tick 1") << "-1" << 5 << 15 << 1 << 1 << "1" << "15" << "5";
    // Numbers in hexadecimal or with blanks are read as the conversion reads them.
    QTest::newRow("hex cell") << "$A" << 5 << 15 << 0 << 11 << "1" << "15" << "15";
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

    FakeView view;
    ProjectBook book = bookWith({"erstes", "Projekt"}, view);
    book.PTabelle.setCell(2, 2, std::to_string(taktRund));
    book.PTabelle.setCell(3, 2, std::to_string(sumRund));
    book.PTabelle.setCell(4, 2, booked.toStdString());
    view.selected = 1;

    book.BWeiterClick(view);
    for (int i = 0; i < ticks; ++i)
        book.Timer1Timer(view);
    QCOMPARE(book.minzaehler, minzaehler);
    QCOMPARE(QString::fromStdString(view.labels[View::Label::ActTime]), actTime);
    QCOMPARE(QString::fromStdString(view.labels[View::Label::SumTime]), sumTime);
    QVERIFY(view.timerOn);

    book.minutenbuchen(view);
    QCOMPARE(QString::fromStdString(book.PTabelle.cell(4, 2)), books);
    QCOMPARE(book.minzaehler, 0);
    QVERIFY(!view.timerOn);
    QCOMPARE(book.PTabelle.cell(4, 1), std::string("10")); // the other row is untouched
}

void TestProjectBook::runStart()
{
    FakeView view;
    ProjectBook book = bookWith({"Alpha"}, view);
    view.selected = 0;
    view.timerOn = false;
    view.clock = "09:05:12 MEZ";
    view.panelLog.clear();
    book.BWeiterClick(view);

    QCOMPARE(view.labels[View::Label::LPName], std::string("Alpha"));
    QCOMPARE(view.labels[View::Label::bisher], std::string("10"));
    QCOMPARE(view.labels[View::Label::Takte], std::string("5"));
    QCOMPARE(view.labels[View::Label::LSumRund], std::string("15"));
    QCOMPARE(view.labels[View::Label::Uhrzeit], std::string("09:05"));
    QCOMPARE(book.AktP.PNr, 1);
    QCOMPARE(book.AktP.PMinuten, 11);
    QVERIFY(view.timerOn);
    QCOMPARE(view.panelLog, std::vector<std::string>({"-GNeuGroup", "+GMonitor", "-GAuswGroup"}));

    // The clock label follows the clock only at ticks.
    view.clock = "10:00:00";
    QCOMPARE(view.labels[View::Label::Uhrzeit], std::string("09:05"));
    view.clock = "1:02";
    book.Timer1Timer(view);
    QCOMPARE(view.labels[View::Label::Uhrzeit], std::string("1:02"));
}

void TestProjectBook::startFailures_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("taktRund");
    QTest::addColumn<QString>("sumRund");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("aktpName");

    QTest::newRow("no selection reads the header row")
        << -1 << "5" << "15" << "'' is not a valid integer value" << "";
    QTest::newRow("work unit not a number")
        << 0 << "abc" << "15" << "'abc' is not a valid integer value" << "Alpha";
    QTest::newRow("work unit 0") << 0 << "0" << "15" << "Division by zero" << "Alpha";
    QTest::newRow("step 0") << 0 << "5" << "0" << "Division by zero" << "Alpha";
}

void TestProjectBook::startFailures()
{
    QFETCH(int, selected);
    QFETCH(QString, taktRund);
    QFETCH(QString, sumRund);
    QFETCH(QString, message);
    QFETCH(QString, aktpName);

    FakeView view;
    ProjectBook book = bookWith({"Alpha"}, view);
    book.PTabelle.setCell(2, 1, taktRund.toStdString());
    book.PTabelle.setCell(3, 1, sumRund.toStdString());
    view.selected = selected;
    view.timerOn = false;
    view.panels[View::Panel::GMonitor] = false;

    try {
        book.BWeiterClick(view);
        QFAIL("no error raised");
    } catch (const TaktomatError &e) {
        QCOMPARE(QString::fromStdString(e.message()), message);
    }
    QCOMPARE(QString::fromStdString(book.AktP.PName), aktpName);
    // The counter has not moved, so nothing is booked afterwards, and the
    // timer and the panels are as they were.
    QCOMPARE(book.minzaehler, 0);
    QVERIFY(!view.timerOn);
    QVERIFY(!view.panels[View::Panel::GMonitor]);
    book.minutenbuchen(view);
    QCOMPARE(book.PTabelle.cell(4, 1), std::string("10"));
}

void TestProjectBook::bookingWithoutRun()
{
    FakeView view;
    ProjectBook book = bookWith({"Alpha"}, view);
    book.PTabelle.setCell(4, 1, "  7");
    book.minutenbuchen(view);
    QCOMPARE(book.PTabelle.cell(4, 1), std::string("  7"));
    QVERIFY(!view.timerOn);
}

void TestProjectBook::tickWithoutRun()
{
    FakeView view;
    ProjectBook book; // AktP holds no project: work unit 0
    book.Timer1Timer(view);
    QCOMPARE(book.minzaehler, 0);
    QCOMPARE(view.labels[View::Label::SumTime], std::string("00:00"));
}

QTEST_APPLESS_MAIN(TestProjectBook)
#include "tst_projectbook.moc"
