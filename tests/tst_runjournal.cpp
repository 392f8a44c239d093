#include "controlfixture.h"
#include "runjournal.h"

#include <QtTest>

using View = MainWindowView;

class TestRunJournal : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void versionTwoBytes();
    void damaged_data();
    void damaged();
    void crashedRunIsBooked_data();
    void crashedRunIsBooked();
    void mismatchBooksNothing_data();
    void mismatchBooksNothing();
    void savedButNotRemoved();
    void newProjectRecovered_data();
    void newProjectRecovered();
    void earlierJournals_data();
    void earlierJournals();
    void idleWritesNoJournal();
    void unwritableJournal();
};

namespace
{

TimingRun sample()
{
    TimingRun run;
    run.row = 2;
    run.name = std::string("B\xF6se #\n\0x", 9);
    run.TaktRund = 5;
    run.SumRund = 15;
    run.bisher = 10;
    run.minzaehler = 14;
    run.startTime = 1765700000;
    run.lastTick = 1765700180;
    run.note = "Pr\xC3\xBC"
               "fung;\n2";
    run.countedBefore = 3;
    run.absence = Absence{1765699990500, 1765700121000, 60000, 20000, 12, false};
    return run;
}

} // namespace

void TestRunJournal::roundTrip()
{
    const auto parsed = parseRunJournal(runJournalBytes(sample()));
    QVERIFY(parsed.has_value());
    QVERIFY(*parsed == sample());

    // What the program writes: the run as the book holds it, dated by its clock.
    ControlFixture f;
    f.writeFiles(3);
    f.control->FormActivate();
    f.view->selected = 1;
    f.clock.seconds = 1765700000;
    f.control->BWeiterClick();
    f.clock.seconds += 61;
    f.control->Timer1Timer();
    const auto written =
        parseRunJournal(ControlFixture::read(f.workFolder + "taktomat.lauf").toStdString());
    QVERIFY(written.has_value());
    QVERIFY(*written == *f.book->run());
    const TimingRun expected{2, "P2", 10, 5, 15, 12, 1765700000, 1765700061, "", 0, std::nullopt};
    QVERIFY(*written == expected);
}

// The bytes of version 2 as the program writes them: the note as
// hexadecimal bytes, the absence as one value in milliseconds.
void TestRunJournal::versionTwoBytes()
{
    const std::string expected = "Taktomat-Lauf 2\nzeile=2\nname=42f6736520230a0078\n"
                                 "arbeitseinheit=5\nsummenrundung=15\nbisher=10\nminzaehler=14\n"
                                 "start=1765700000\nletzter=1765700180\n"
                                 "notiz=5072c3bc66756e673b0a32\ndavor=3\n"
                                 "abwesenheit=1765699990500;1765700121000;60000;20000;12;da\n"
                                 "pruefsumme=66aa5f35\n";
    QCOMPARE(QString::fromStdString(runJournalBytes(sample())), QString::fromStdString(expected));

    // Still away, and without a note, no part before and no absence.
    TimingRun away = sample();
    away.absence->away = true;
    QVERIFY(runJournalBytes(away).find(";12;weg\n") != std::string::npos);
    QVERIFY(*parseRunJournal(runJournalBytes(away)) == away);
    TimingRun plain = sample();
    plain.note.clear();
    plain.countedBefore = 0;
    plain.absence.reset();
    QVERIFY(runJournalBytes(plain).find("\nnotiz=\ndavor=0\nabwesenheit=\n") != std::string::npos);
    QVERIFY(*parseRunJournal(runJournalBytes(plain)) == plain);
}

void TestRunJournal::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = QByteArray::fromStdString(runJournalBytes(sample()));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() - 5);
    QTest::newRow("a digit changed") << QByteArray(good).replace("minzaehler=14", "minzaehler=19");
    QTest::newRow("other version") << QByteArray(good).replace("Lauf 2", "Lauf 3");
    // Version 1 had three lines fewer.
    QTest::newRow("version 1 with the lines of version 2")
        << QByteArray(good).replace("Lauf 2", "Lauf 1");
    QTest::newRow("text after the end") << good + "x\n";
}

void TestRunJournal::damaged()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!parseRunJournal(bytes.toStdString()).has_value());
}

void TestRunJournal::crashedRunIsBooked_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("booked");
    QTest::addColumn<QString>("added"); // what the notice names
    // Booked 10, work unit 5: the counter starts at 11.
    QTest::newRow("before the first tick") << 0 << "15"
                                           << "5";
    QTest::newRow("after four ticks") << 4 << "15"
                                      << "5";
    QTest::newRow("after five ticks") << 5 << "20"
                                      << "10";
}

void TestRunJournal::crashedRunIsBooked()
{
    QFETCH(int, ticks);
    QFETCH(QString, booked);
    QFETCH(QString, added);
    ControlFixture f;
    f.writeFiles(3);
    f.control->FormActivate();
    f.view->selected = 1;
    f.control->BWeiterClick();
    for (int i = 0; i < ticks; ++i)
        f.control->Timer1Timer();
    const QString journal = f.workFolder + "taktomat.lauf";
    QVERIFY(QFile::exists(journal));

    f.restart(); // killed: no save point ran
    f.control->FormActivate();
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 2)), booked);
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("10"));
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(f.view->informations[0].text.find("\"P2\"") != std::string::npos);
    // The minutes the recovery added, not the row's new total.
    QVERIFY2(f.view->informations[0].text.find("nachgebucht: " + added.toStdString() +
                                               " Minuten.") != std::string::npos,
             f.view->informations[0].text.c_str());
    // Saved at once, so a second crash cannot lose it; the journal is done.
    QVERIFY(!QFile::exists(journal));
    QVERIFY(ControlFixture::read(f.gridFile()).endsWith("\x02" + booked.toLatin1() + "#") ||
            ControlFixture::read(f.gridFile()).contains("\x03" + booked.toLatin1() + "#"));

    // A second crash in the next run on the same project loses nothing of
    // the first.
    f.view->selected = 1;
    f.control->BWeiterClick();
    f.control->Timer1Timer();
    f.restart();
    f.control->FormActivate();
    // Booked from the second journal on top of the first run: its minutes
    // plus the started minute and one tick, up to the work unit of 5.
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 2)),
             QString::number(booked.toInt() + 5));
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY2(f.view->informations[0].text.find("nachgebucht: 5 Minuten.") != std::string::npos,
             f.view->informations[0].text.c_str());
}

void TestRunJournal::mismatchBooksNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("row renamed") << "rename";
    // Row 3 with a table of one project: not the row after the saved ones,
    // so not a project entered since the last save either.
    QTest::newRow("rows deleted") << "delete";
    QTest::newRow("minutes changed") << "minutes";
    QTest::newRow("damaged file") << "damage";
}

void TestRunJournal::mismatchBooksNothing()
{
    QFETCH(QString, change);
    ControlFixture f;
    f.writeFiles(3);
    f.control->FormActivate();
    f.view->selected = 2;
    f.control->BWeiterClick();
    f.control->Timer1Timer();
    const QString journal = f.workFolder + "taktomat.lauf";
    const QByteArray journalBytes = ControlFixture::read(journal);

    // The table file moves on without this run (another copy of the
    // program, a restored backup).
    f.writeFiles(change == "delete" ? 1 : 3);
    QByteArray grid = ControlFixture::read(f.gridFile());
    if (change == "rename")
        grid.replace("\x03P3#", "\x03Q3#");
    if (change == "minutes")
        grid.replace(grid.lastIndexOf("\x03"
                                      "10#"),
                     4,
                     "\x03"
                     "12#");
    f.write(f.gridFile(), grid);
    if (change == "damage")
        f.write(journal, journalBytes.left(journalBytes.size() - 3));
    const QByteArray aside = ControlFixture::read(journal);

    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(ControlFixture::read(journal + ".bak"), aside);
    // The window decodes the path part as a file name, the rest as text.
    QCOMPARE(f.view->informations[0].pathText(), (journal + ".bak").toStdString());
    f.control->shutdown();
    QCOMPARE(ControlFixture::read(f.gridFile()), grid); // nothing booked on a guess
}

void TestRunJournal::savedButNotRemoved()
{
    // The save wrote the table file, then failed on the settings file: the
    // journal stays, and the next start must not book the run twice.
    ControlFixture f;
    f.writeFiles(1);
    f.control->FormActivate();
    f.control->BWeiterClick();
    const QString journal = f.workFolder + "taktomat.lauf";
    const QByteArray journalBytes = ControlFixture::read(journal);
    f.control->shutdown();
    f.write(journal, journalBytes);
    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("15"));
    QVERIFY(f.view->informations.empty());
    f.control->shutdown();
    QVERIFY(!QFile::exists(journal));
}

// "neu" and "übernehmen u. starten" put a project into the table in memory
// and time it at once; a crash before the next save point leaves the project
// only in the run journal, in the row after the saved ones. The start brings
// it back with its run booked. Without saved projects the sample project
// stands in row 1 at the start and gives way to it.
void TestRunJournal::newProjectRecovered_data()
{
    QTest::addColumn<int>("saved");
    QTest::newRow("after two saved projects") << 2;
    QTest::newRow("no saved project") << 0;
}

void TestRunJournal::newProjectRecovered()
{
    QFETCH(int, saved);
    ControlFixture f;
    f.writeFiles(1);
    f.control->FormActivate();
    if (saved == 0) {
        f.control->MdeleteClick();
        f.view->setListSelectedIndex(0);
        f.view->answers = {true};
        f.control->BDeleteClick();
    } else {
        f.control->MneuClick();
        f.control->BNeuOKClick(); // " hier eintragen", 5, 10, 1
    }
    QCOMPARE(f.book->projectCount(), saved);
    f.control->MneuClick(); // saves the projects so far
    const std::string name = "Neu & \"gr\xF6\xDF"
                             "er\"; #2";
    f.view->edits[View::Edit::EditPName] = name;
    f.view->edits[View::Edit::EditTaktRund] = "15";
    f.view->edits[View::Edit::EditSumRund] = "60";
    f.view->edits[View::Edit::EditBegMin] = "7";
    f.control->BNeuOKClick();
    for (int i = 0; i < 9; ++i) // counter 8 -> 17, booked up(17, 15) = 30: 23 added to 7
        f.control->Timer1Timer();
    const QString journal = f.workFolder + "taktomat.lauf";

    f.restart();
    f.control->FormActivate();
    const int row = saved + 1;
    QCOMPARE(f.book->projectCount(), row);
    const std::vector<std::string> expected{std::to_string(row), name, "15", "60", "30"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(f.cell(c, row), expected[static_cast<std::size_t>(c)]);
    QCOMPARE(f.view->list.back(), name);
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(f.view->informations[0].text.find("\"" + name +
                                              "\" wurde unterbrochen und jetzt "
                                              "nachgebucht: 23 Minuten.") != std::string::npos);
    QVERIFY(!QFile::exists(journal));
    QVERIFY(!QFile::exists(journal + ".bak"));

    // Saved at once: the next start finds it in the table file.
    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.book->projectCount(), row);
    QCOMPARE(f.cell(Column::PMinuten, row), std::string("30"));
    QVERIFY(f.view->informations.empty());
}

// Journals as the program writes them, from a run that a crash ended; the
// bytes are kept here as they are, so every later version still books them.
void TestRunJournal::earlierJournals_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QByteArray>("bookedBefore"); // column 4 of row 2 ("P2")
    QTest::addColumn<QString>("booked");
    QTest::addColumn<bool>("reported");

    // Booked 10, work unit 5: the counter started at 11 and reached 15 after
    // four ticks; up(15, 5) = 15.
    QTest::newRow("four ticks")
        << QByteArray("Taktomat-Lauf 1\nzeile=2\nname=5032\narbeitseinheit=5\nsummenrundung=15\n"
                      "bisher=10\nminzaehler=15\nstart=1765700000\nletzter=1765700240\n"
                      "pruefsumme=19a7cb52\n")
        << QByteArray("10") << "15" << true;
    // Version 2: the same run with a note.
    QTest::newRow("version 2, four ticks")
        << QByteArray("Taktomat-Lauf 2\nzeile=2\nname=5032\narbeitseinheit=5\nsummenrundung=15\n"
                      "bisher=10\nminzaehler=15\nstart=1765700000\nletzter=1765700240\n"
                      "notiz=4e6f74697a\ndavor=0\nabwesenheit=\npruefsumme=e027623c\n")
        << QByteArray("10") << "15" << true;
    // Booked -1: the counter started at 0, so the run books nothing and the
    // row keeps -1; nothing to tell the user either.
    QTest::newRow("booked -1, killed before the first tick")
        << QByteArray("Taktomat-Lauf 1\nzeile=2\nname=5032\narbeitseinheit=5\nsummenrundung=15\n"
                      "bisher=-1\nminzaehler=0\nstart=1765700000\nletzter=1765700000\n"
                      "pruefsumme=5d817fed\n")
        << QByteArray("-1") << "-1" << false;
}

void TestRunJournal::earlierJournals()
{
    QFETCH(QByteArray, journal);
    QFETCH(QByteArray, bookedBefore);
    QFETCH(QString, booked);
    QFETCH(bool, reported);

    ControlFixture f;
    f.writeFiles(3);
    QByteArray grid = ControlFixture::read(f.gridFile());
    const QByteArray cell = "\x03"
                            "10#";
    grid.replace(grid.indexOf(cell, grid.indexOf("\x03P2#")), cell.size(),
                 char(bookedBefore.size() + 1) + bookedBefore + '#');
    f.write(f.gridFile(), grid);
    const QString path = f.workFolder + "taktomat.lauf";
    f.write(path, journal);

    f.control->FormActivate();
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 2)), booked);
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("10"));
    QCOMPARE(f.view->informations.size(), std::size_t(reported ? 1 : 0));
    QVERIFY(!QFile::exists(path + ".bak"));
    f.control->shutdown();
    QVERIFY(!QFile::exists(path));
    f.restart();
    f.control->FormActivate();
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 2)), booked);
}

void TestRunJournal::idleWritesNoJournal()
{
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    const QString journal = f.workFolder + "taktomat.lauf";
    f.control->Timer1Timer();
    f.control->MenuStartClick();
    QVERIFY(!QFile::exists(journal));
    f.control->BWeiterClick();
    f.control->Timer1Timer();
    QVERIFY(QFile::exists(journal));
    f.control->BBreakClick();
    QVERIFY(!QFile::exists(journal));
    f.control->Timer1Timer(); // a stray tick after the run
    QVERIFY(!QFile::exists(journal));
}

void TestRunJournal::unwritableJournal()
{
    ControlFixture f;
    f.writeFiles(1);
    f.control->FormActivate();
    QDir(f.workFolder).mkdir("taktomat.lauf");
    for (int run = 0; run < 2; ++run) {
        f.control->BWeiterClick();
        f.control->Timer1Timer();
        f.control->Timer1Timer();
        QVERIFY(f.book->runActive());
        QCOMPARE(f.view->informations.size(), std::size_t(run + 1)); // once per run
        QCOMPARE(f.view->informations.back().pathText(),
                 f.workFolder.toStdString() + "taktomat.lauf");
        f.control->BBreakClick();
    }
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("20")); // 10 -> 15 -> 20
}

QTEST_GUILESS_MAIN(TestRunJournal)
#include "tst_runjournal.moc"
