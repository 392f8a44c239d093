#include "controlfixture.h"
#include "taktomaterror.h"

#include <QtTest>

using View = MainWindowView;

namespace
{

// A table file of one project.
QByteArray oneProject(const QByteArray &name, int taktRund, int sumRund, int booked)
{
    QByteArray grid("\xE8\x03\x00\x00\x05\x00\x00\x00", 8);
    const QByteArray cells[] = {"1", name, QByteArray::number(taktRund),
                                QByteArray::number(sumRund), QByteArray::number(booked)};
    for (const auto &c : cells)
        grid += char(c.size() + 1) + c + '#';
    return grid;
}

int roundUp(int x, int d)
{
    return (x + d - 1) / d * d;
}

} // namespace

class TestDayOfTicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dayOfTicks_data();
    void dayOfTicks();
};

// Every minute tick rewrites the run journal and every save rewrites two
// files, each flushed to disk with its folder: milliseconds apiece on a disk.
// Where the system has a folder in memory, the temporary folders go there; the
// program does the same things either way.
void TestDayOfTicks::initTestCase()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

void TestDayOfTicks::dayOfTicks_data()
{
    QTest::addColumn<int>("booked");
    QTest::addColumn<int>("taktRund");
    QTest::addColumn<int>("sumRund");
    QTest::addColumn<QString>("sumTime"); // after the last tick
    QTest::addColumn<QString>("books");

    // The counter ends at booked + 1 + 1440.
    // 1441: up(1441, 5) = 1445, up(1445, 15) = 1455 (97 * 15).
    QTest::newRow("booked 0, work unit 5, step 15") << 0 << 5 << 15 << "1455"
                                                    << "1445";
    // 1448: up(1448, 10) = 1450, up(1450, 30) = 1470 (49 * 30).
    QTest::newRow("booked 7, work unit 10, step 30") << 7 << 10 << 30 << "1470"
                                                     << "1450";
    // 2881: up(2881, 60) = 2940 (49 * 60) for both.
    QTest::newRow("booked a day, work unit 60, step 60") << 1440 << 60 << 60 << "2940"
                                                         << "2940";
    // 1441 with no rounding at all.
    QTest::newRow("booked 0, work unit 1, step 1") << 0 << 1 << 1 << "1441"
                                                   << "1441";
}

// A run left going for a whole day: 1440 minute ticks, then "BREAK". Every
// tick shows the minutes of the run and the billing time; the booking holds
// every minute once, on disk, also after a crash right after the save.
void TestDayOfTicks::dayOfTicks()
{
    QFETCH(int, booked);
    QFETCH(int, taktRund);
    QFETCH(int, sumRund);
    QFETCH(QString, sumTime);
    QFETCH(QString, books);

    ControlFixture f;
    f.write(f.iniFile(), "[panzahl]\r\nanz=1\r\n");
    f.write(f.gridFile(), oneProject("Tag", taktRund, sumRund, booked));
    f.control->FormActivate();
    f.control->BWeiterClick();
    QVERIFY(f.view->timerOn);

    FakeView &v = *f.view;
    for (int tick = 1; tick <= 1440; ++tick) {
        f.control->Timer1Timer();
        const int counter = booked + 1 + tick;
        // The first tick still shows 1: the minute in which the run started
        // was counted at the start.
        if (v.labels[View::Label::ActTime] != std::to_string(tick) ||
            v.labels[View::Label::SumTime] !=
                std::to_string(roundUp(roundUp(counter, taktRund), sumRund)))
            QFAIL(qPrintable(QString("tick %1: ActTime %2, SumTime %3")
                                 .arg(tick)
                                 .arg(QString::fromStdString(v.labels[View::Label::ActTime]))
                                 .arg(QString::fromStdString(v.labels[View::Label::SumTime]))));
    }
    QCOMPARE(f.book->minzaehler(), booked + 1 + 1440);
    QCOMPARE(QString::fromStdString(v.labels[View::Label::SumTime]), sumTime);
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 1)),
             QString::number(booked)); // not booked yet

    f.control->BBreakClick();
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 1)), books);
    QCOMPARE(f.book->minzaehler(), 0);
    QVERIFY(!f.view->timerOn);
    QCOMPARE(ControlFixture::read(f.gridFile()),
             oneProject("Tag", taktRund, sumRund, books.toInt()));

    // Ended without closing right after the save: the day is in the file,
    // and the next start books nothing more.
    f.restart();
    f.control->FormActivate();
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 1)), books);
    f.control->shutdown();
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 1)), books);
}

QTEST_GUILESS_MAIN(TestDayOfTicks)
#include "tst_dayofticks.moc"
