#include "controlfixture.h"
#include "runjournal.h"

#include <QtTest>

using View = MainWindowView;

class TestRunJournal : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void damaged_data();
    void damaged();
    void crashedRunIsBooked_data();
    void crashedRunIsBooked();
    void mismatchBooksNothing_data();
    void mismatchBooksNothing();
    void savedButNotRemoved();
    void idleWritesNoJournal();
    void unwritableJournal();
};

namespace {

RunJournal sample()
{
    RunJournal j;
    j.row = 2;
    j.name = std::string("B\xF6se #\n\0x", 9);
    j.taktRund = 5;
    j.sumRund = 15;
    j.bisher = 10;
    j.minzaehler = 14;
    j.startTime = 1765700000;
    j.lastTick = 1765700180;
    return j;
}

} // namespace

void TestRunJournal::roundTrip()
{
    const auto parsed = parseRunJournal(runJournalBytes(sample()));
    QVERIFY(parsed.has_value());
    QVERIFY(*parsed == sample());
}

void TestRunJournal::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = QByteArray::fromStdString(runJournalBytes(sample()));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() - 5);
    QTest::newRow("a digit changed") << QByteArray(good).replace("minzaehler=14", "minzaehler=19");
    QTest::newRow("other version") << QByteArray(good).replace("Lauf 1", "Lauf 2");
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
    // Booked 10, work unit 5: the counter starts at 11.
    QTest::newRow("before the first tick") << 0 << "15";
    QTest::newRow("after four ticks") << 4 << "15";
    QTest::newRow("after five ticks") << 5 << "20";
}

void TestRunJournal::crashedRunIsBooked()
{
    QFETCH(int, ticks);
    QFETCH(QString, booked);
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
    QCOMPARE(QString::fromStdString(f.cell(4, 2)), booked);
    QCOMPARE(f.cell(4, 1), std::string("10"));
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(f.view->informations[0].text.find("\"P2\"") != std::string::npos);
    QVERIFY(f.view->informations[0].text.find(booked.toStdString() + " Minuten") !=
            std::string::npos);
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
    QCOMPARE(QString::fromStdString(f.cell(4, 2)), QString::number(booked.toInt() + 5));
    QCOMPARE(f.view->informations.size(), std::size_t(1));
}

void TestRunJournal::mismatchBooksNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("row renamed") << "rename";
    QTest::newRow("row deleted") << "delete";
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
    f.writeFiles(change == "delete" ? 2 : 3);
    QByteArray grid = ControlFixture::read(f.gridFile());
    if (change == "rename")
        grid.replace("\x03P3#", "\x03Q3#");
    if (change == "minutes")
        grid.replace(grid.lastIndexOf("\x03" "10#"), 4, "\x03" "12#");
    f.write(f.gridFile(), grid);
    if (change == "damage")
        f.write(journal, journalBytes.left(journalBytes.size() - 3));
    const QByteArray aside = ControlFixture::read(journal);

    f.restart();
    f.control->FormActivate();
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(ControlFixture::read(journal + ".bak"), aside);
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
    QCOMPARE(f.cell(4, 1), std::string("15"));
    QVERIFY(f.view->informations.empty());
    f.control->shutdown();
    QVERIFY(!QFile::exists(journal));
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
        f.control->BBreakClick();
    }
    QCOMPARE(f.cell(4, 1), std::string("20")); // 10 -> 15 -> 20
}

QTEST_GUILESS_MAIN(TestRunJournal)
#include "tst_runjournal.moc"
