#include "controlfixture.h"
#include "duejournal.h"
#include "historycheck.h"
#include "recordingsavepoint.h"
#include "runcorrections.h"
#include "runjournal.h"
#include "timesheet.h"

#include <QtTest>

#include <functional>

// Corrections of runs through the control, as the "Verlauf" window makes
// them: the lines each one appends, the row's minutes in the table, the day
// on the time sheet, and that the next start finds the history in step with
// the table (no "Abgleich" line). And the running run: its start moved back,
// its note, and a correction of an earlier run of its project before BREAK.

namespace
{

constexpr std::int64_t midnight = 1765670400; // 2025-12-14 00:00, the fixture's clock is UTC

std::int64_t at(int hour, int minute, int day = 0)
{
    return midnight + day * 86400 + hour * 3600 + minute * 60;
}

LocalDateTime local(int hour, int minute, int day = 0)
{
    LocalDateTime t;
    t.date = CivilDate::fromDayNumber(CivilDate{2025, 12, 14}.dayNumber() + day);
    t.hour = hour;
    t.minute = minute;
    return t;
}

QString hhmm(const LocalDateTime &t)
{
    return QString::asprintf("%02d:%02d", t.hour, t.minute);
}

// "Storno 11:31-15:35 -245 360>105"
QString describe(const HistoryLine &l)
{
    return QString::fromUtf8(kindWord(l.kind)) + ' ' + hhmm(l.begin) + '-' + hhmm(l.end) + ' ' +
           QString::number(l.counted) + ' ' + QString::number(l.before) + '>' +
           QString::number(l.after);
}

QString describe(const std::vector<HistoryLine> &lines, std::size_t from)
{
    QStringList parts;
    for (std::size_t i = from; i < lines.size(); ++i)
        parts << describe(lines[i]);
    return parts.join("; ");
}

// The program on a table of two projects: P1 with work unit 15, step 60 and
// 105 minutes, P2 with 5, 15 and 10; started and shown.
struct Program : ControlFixture {
    Program()
    {
        write(iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=2\r\n");
        QByteArray grid("\xE8\x03\x00\x00\x05\x00\x00\x00", 8);
        const QByteArray cells[][5] = {{"1", "P1", "15", "60", "105"},
                                       {"2", "P2", "5", "15", "10"}};
        for (const auto &row : cells)
            for (const QByteArray &c : row)
                grid += char(c.size() + 1) + c + '#';
        write(gridFile(), grid);
        start();
    }

    void start()
    {
        control->FormActivate();
        control->afterShown();
    }

    // A run of the project in `row` from `begin`, one tick a minute (or
    // `ticks` of them), until BREAK at `end`: 11:31–15:35 counts 245, the
    // start minute and 244 ticks.
    void timeRun(int row, std::int64_t begin, std::int64_t end, int ticks = -1)
    {
        startRun(row, begin);
        for (int i = 0; ticks < 0 ? clock.seconds + 60 <= end : i < ticks; ++i) {
            clock.seconds += 60;
            control->Timer1Timer();
        }
        clock.seconds = end;
        control->BBreakClick();
    }
    void startRun(int row, std::int64_t begin)
    {
        clock.seconds = begin;
        view->setListSelectedIndex(row - 1);
        control->BWeiterClick();
    }

    std::vector<HistoryLine> lines() const
    {
        return readHistoryContents(control->historyPath()).lines;
    }
    int minutes(int row) const { return std::stoi(cell(Column::PMinuten, row)); }
    DayFigures day(const char *project, int day = 0) const
    {
        TimeSheetRequest request;
        request.from = local(0, 0, -1).date;
        request.to = local(0, 0, 1).date;
        const TimeSheet sheet = computeTimeSheet(control->historyPath(), request);
        for (const ProjectSheet &p : sheet.projects)
            if (p.name == project) {
                const auto found = p.days.find(local(0, 0, day).date.dayNumber());
                return found == p.days.end() ? DayFigures{} : found->second;
            }
        return {};
    }
    // The place in runs() of the run of `row`'s project that begins at `begin`.
    std::size_t runAt(const RunList &list, const LocalDateTime &begin) const
    {
        for (std::size_t i = 0; i < list.runs.size(); ++i)
            if (list.runs[i].line.begin == begin)
                return i;
        return list.runs.size();
    }
    // A new process on the same files: the history and the table agree, so
    // the start appends no "Abgleich" line.
    void checkReplayInStep()
    {
        const std::size_t before = lines().size();
        restart();
        start();
        const std::vector<HistoryLine> after = lines();
        QVERIFY2(after.size() == before, qPrintable("the start added: " + describe(after, before)));
        QCOMPARE(QString::fromStdString(historyDiff(after, *book)), QString());
    }
};

using Correct = std::function<void(Program &)>;

} // namespace

Q_DECLARE_METATYPE(Correct)

class TestCorrections : public QObject
{
    Q_OBJECT

private slots:
    void correctionThroughControl_data();
    void correctionThroughControl();
    void correctionOfRunAcrossMidnight();
    void runningRunStartMovedBack();
    void runningRunNoteReachesItsLine();
    void correctionOfEarlierRunThenBreak();
    void forgottenLunchOnTheMonth();
    void correctionJournalAfterFailedTableSave();
    void refusals();
    void billedMonth_data();
    void billedMonth();
    void waitWhileProjectValuesShown();
    void throughTheSavePoint();
};

// One run of P1, 11:31–15:35, 245 counted: 105 → 360 (unit 15). Each row
// corrects it (or adds to it) and names the lines that follow the run's own.
void TestCorrections::correctionThroughControl_data()
{
    QTest::addColumn<Correct>("correct");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("tableMinutes");
    QTest::addColumn<int>("worked"); // P1's day on the sheet
    QTest::addColumn<int>("booked");

    const auto theRun = [](Program &p) {
        const RunList list = p.control->corrections().runs();
        return p.runAt(list, local(11, 31));
    };
    QTest::newRow("shorten") << Correct([theRun](Program &p) {
        p.control->corrections().changeRun(p.control->corrections().runs(), theRun(p),
                                           local(11, 31), local(13, 35));
    }) << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-13:35 125 105>240"
                             << 240 << 125 << 135;
    QTest::newRow("lengthen") << Correct([theRun](Program &p) {
        p.control->corrections().changeRun(p.control->corrections().runs(), theRun(p),
                                           local(11, 31), local(16, 5));
    }) << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-16:05 275 105>390"
                              << 390 << 275 << 285;
    QTest::newRow("split") << Correct([theRun](Program &p) {
        p.control->corrections().splitRun(p.control->corrections().runs(), theRun(p), local(12, 0),
                                          local(13, 0));
    })
                           << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-12:00 29 105>135; "
                              "Korrektur 13:00-15:35 156 135>300"
                           << 300 << 185 << 195;
    QTest::newRow("delete") << Correct([theRun](Program &p) {
        p.control->corrections().deleteRun(p.control->corrections().runs(), theRun(p));
    }) << "Storno 11:31-15:35 -245 360>105"
                            << 105 << 0 << 0;
    QTest::newRow("add") << Correct([](Program &p) {
        p.control->corrections().addRun(1, local(8, 0), local(9, 0), "Telefonat");
    }) << "Nachtrag 08:00-09:00 60 360>420"
                         << 420 << 305 << 315;
    QTest::newRow("note") << Correct([theRun](Program &p) {
        p.control->corrections().setRunNote(p.control->corrections().runs(), theRun(p), "Angebot");
    }) << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-15:35 245 105>360"
                          << 360 << 245 << 255;
    // Killed after the table save of a shortening, before its lines reached
    // the history, and the correction journal damaged since (its Storno
    // unreadable): nothing of it can be trusted, so no half correction (a
    // Korrektur without its Storno) is appended; the start mends the row.
    QTest::newRow("a damaged correction journal at start-up") << Correct([theRun](Program &p) {
        const QString history = QString::fromStdString(p.control->historyPath());
        const QByteArray before = ControlFixture::read(history);
        p.control->corrections().changeRun(p.control->corrections().runs(), theRun(p),
                                           local(11, 31), local(13, 35));
        const QList<QByteArray> added =
            ControlFixture::read(history).mid(before.size()).split('\n');
        QCOMPARE(added.size(), 3); // Storno, Korrektur and the empty rest
        ControlFixture::write(history, before);
        ControlFixture::write(p.workFolder + "taktomat.korrektur",
                              QByteArray::fromStdString(dueJournalBytes({})) + "kaputt\r\n" +
                                  added[1] + '\n');
        p.restart();
        p.start();
    }) << "Abgleich 15:35-15:35 0 360>240" << 240 << 245 << 255;
    QTest::newRow("undo of shorten")
        << Correct([theRun](Program &p) {
               p.control->corrections().changeRun(p.control->corrections().runs(), theRun(p),
                                                  local(11, 31), local(13, 35));
               QVERIFY(p.control->corrections().canUndo());
               p.control->corrections().undoCorrection();
               QVERIFY(!p.control->corrections().canUndo());
           })
        << "Storno 11:31-15:35 -245 360>105; Korrektur 11:31-13:35 125 105>240; "
           "Storno 11:31-13:35 -125 240>105; Korrektur 11:31-15:35 245 105>360"
        << 360 << 245 << 255;
    QTest::newRow("undo of add then delete")
        << Correct([theRun](Program &p) {
               p.control->corrections().addRun(1, local(8, 0), local(9, 0), "");
               p.control->corrections().deleteRun(p.control->corrections().runs(), theRun(p));
               p.control->corrections().undoCorrection();
               p.control->corrections().undoCorrection();
               p.control->corrections().undoCorrection(); // nothing left: no lines
           })
        << "Nachtrag 08:00-09:00 60 360>420; Storno 11:31-15:35 -245 420>165; "
           "Korrektur 11:31-15:35 245 165>420; Storno 08:00-09:00 -60 420>360"
        << 360 << 245 << 255;
}

void TestCorrections::correctionThroughControl()
{
    QFETCH(Correct, correct);
    QFETCH(QString, lines);
    QFETCH(int, tableMinutes);
    QFETCH(int, worked);
    QFETCH(int, booked);

    Program p;
    p.timeRun(1, at(11, 31), at(15, 35));
    const std::size_t first = p.lines().size();
    QCOMPARE(describe(p.lines(), first - 1), "Zeitnahme 11:31-15:35 245 105>360");

    correct(p);
    QCOMPARE(describe(p.lines(), first), lines);
    QCOMPARE(p.minutes(1), tableMinutes);
    QCOMPARE(p.minutes(2), 10);
    const DayFigures day = p.day("P1");
    QCOMPARE(day.worked, worked);
    QCOMPARE(day.booked, booked);
    QVERIFY(p.control->history().due().empty());
    QVERIFY(!QFile::exists(QString::fromStdString(p.control->dueJournalPath())));
    p.checkReplayInStep();
}

void TestCorrections::billedMonth_data()
{
    QTest::addColumn<QByteArray>("billing"); // the billing file before
    QTest::addColumn<bool>("answer");        // to the question, where one is asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<QByteArray>("after");

    const QByteArray billed = "[projekt P1]\r\nstundensatz=60\r\nabgerechnet_bis=2025-12\r\n";
    QTest::newRow("billed, kept as it was") << billed << false << true << false << billed;
    QTest::newRow("billed, changed all the same")
        << billed << true << true << true
        << QByteArray(billed + "nach_abrechnung_geaendert=2025-12\r\n");
    const QByteArray before = "[projekt P1]\r\nabgerechnet_bis=2025-11\r\n";
    QTest::newRow("only an earlier month billed") << before << false << false << true << before;
    const QByteArray other = "[projekt P2]\r\nabgerechnet_bis=2025-12\r\n";
    QTest::newRow("another project billed") << other << false << false << true << other;
    QTest::newRow("no billing file") << QByteArray() << false << false << true << QByteArray();
}

// A run of a month whose client's copy is made: the correction asks first,
// No by default; changed all the same, the month is marked for its next sheet.
void TestCorrections::billedMonth()
{
    QFETCH(QByteArray, billing);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, corrected);
    QFETCH(QByteArray, after);

    Program p;
    const QString billingFile = p.workFolder + "taktomat-abrechnung.ini";
    if (!billing.isEmpty())
        ControlFixture::write(billingFile, billing);
    p.timeRun(1, at(11, 31), at(15, 35));
    const std::size_t first = p.lines().size();
    p.view->answers = {answer};
    const RunList list = p.control->corrections().runs();
    p.control->corrections().changeRun(list, p.runAt(list, local(11, 31)), local(11, 31),
                                       local(13, 35));

    QCOMPARE(p.view->questions.size(), std::size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(p.view->questions[0].text,
                 std::string("Dezember 2025 ist f\xFCr P1 schon abgerechnet. Trotzdem \xE4ndern?"));
        QCOMPARE(p.view->questions[0].byDefault, MainWindowView::DefaultAnswer::Cancel);
    }
    QCOMPARE(p.lines().size() > first, corrected);
    QCOMPARE(p.minutes(1), corrected ? 240 : 360);
    QCOMPARE(ControlFixture::read(billingFile), after);
}

// 23:30–00:30 with 60 counted, its end moved to 00:10: the day before keeps
// its 30 minutes, the day after 10, and the booking is spread over the two
// days by those minutes.
void TestCorrections::correctionOfRunAcrossMidnight()
{
    Program p;
    p.timeRun(1, at(23, 30), at(0, 30, 1), 59);
    QCOMPARE(p.day("P1", 0).worked, 30);
    QCOMPARE(p.day("P1", 1).worked, 30);
    // up(105 + 60, 15) − 105 = 60, half on each day
    QCOMPARE(p.day("P1", 0).booked, 30);
    QCOMPARE(p.day("P1", 1).booked, 30);

    const std::size_t first = p.lines().size();
    const RunList list = p.control->corrections().runs();
    p.control->corrections().changeRun(list, p.runAt(list, local(23, 30)), local(23, 30),
                                       local(0, 10, 1));
    QCOMPARE(describe(p.lines(), first),
             "Storno 23:30-00:30 -60 165>105; Korrektur 23:30-00:10 40 105>150");
    QCOMPARE(p.minutes(1), 150);
    // 45 booked over 30 and 10 worked: 33.75 and 11.25, the larger remainder up.
    QCOMPARE(p.day("P1", 0).worked, 30);
    QCOMPARE(p.day("P1", 0).booked, 34);
    QCOMPARE(p.day("P1", 1).worked, 10);
    QCOMPARE(p.day("P1", 1).booked, 11);
    p.checkReplayInStep();
}

// "Beginn vorverlegen" during a run: the count grows by the minutes moved,
// the journal says so at once, and BREAK books the longer run.
void TestCorrections::runningRunStartMovedBack()
{
    Program p;
    p.startRun(1, at(11, 31));
    for (int i = 0; i < 10; ++i) {
        p.clock.seconds += 60;
        p.control->Timer1Timer();
    }
    p.control->corrections().moveRunStartBack(4);
    const auto journal = parseRunJournal(
        ControlFixture::read(QString::fromStdString(p.control->journalPath())).toStdString());
    QVERIFY(journal);
    QCOMPARE(journal->minzaehler, 105 + 1 + 10 + 4);
    QCOMPARE(journal->startTime, at(11, 27));
    QCOMPARE(p.view->labels[MainWindowView::Label::ActTime], std::string("14"));

    QVERIFY_THROWS_EXCEPTION(TaktomatError, p.control->corrections().moveRunStartBack(-1));
    p.control->BBreakClick();
    const auto lines = p.lines();
    QCOMPARE(describe(lines, lines.size() - 1), "Zeitnahme 11:27-11:41 15 105>120");
    QCOMPARE(p.minutes(1), 120);
    QCOMPARE(p.day("P1").worked, 15);
    p.checkReplayInStep();
}

// A note given while the run goes: journaled, and carried by its line.
void TestCorrections::runningRunNoteReachesItsLine()
{
    Program p;
    p.startRun(2, at(9, 0));
    p.control->corrections().setRunningNote("Entwurf \xC3\xBC"
                                            "berarbeitet");
    const auto journal = parseRunJournal(
        ControlFixture::read(QString::fromStdString(p.control->journalPath())).toStdString());
    QVERIFY(journal);
    QCOMPARE(journal->note, std::string("Entwurf \xC3\xBC"
                                        "berarbeitet"));
    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             p.control->corrections().setRunningNote(std::string(501, 'x')));
    QVERIFY_THROWS_EXCEPTION(TaktomatError, p.control->corrections().setRunningNote("\xFC"));
    p.clock.seconds = at(9, 20);
    p.control->BBreakClick();
    QCOMPARE(p.lines().back().note, std::string("Entwurf \xC3\xBC"
                                                "berarbeitet"));
    QVERIFY_THROWS_EXCEPTION(TaktomatError, p.control->corrections().setRunningNote("x"));
}

// An earlier run of the project that is running is shortened: the row goes
// 360 → 240, and the running run goes on from 240, so BREAK books on top of
// the correction instead of undoing it; a crash now would recover the same.
void TestCorrections::correctionOfEarlierRunThenBreak()
{
    Program p;
    p.timeRun(1, at(11, 31), at(15, 35));
    p.startRun(1, at(16, 0));
    for (int i = 0; i < 10; ++i) {
        p.clock.seconds += 60;
        p.control->Timer1Timer();
    }
    const RunList list = p.control->corrections().runs();
    p.control->corrections().changeRun(list, p.runAt(list, local(11, 31)), local(11, 31),
                                       local(13, 35));
    QCOMPARE(p.minutes(1), 240);
    QVERIFY(p.control->runningRun());
    QCOMPARE(p.control->runningRun()->bisher, 240);
    QCOMPARE(p.control->runningRun()->minzaehler, 240 + 1 + 10);
    const auto journal = parseRunJournal(
        ControlFixture::read(QString::fromStdString(p.control->journalPath())).toStdString());
    QVERIFY(journal);
    QCOMPARE(journal->bisher, 240);
    QCOMPARE(ControlFixture::read(p.gridFile()).contains("240"), true);

    p.clock.seconds = at(16, 10);
    p.control->BBreakClick();
    QCOMPARE(p.minutes(1), 255); // up(251, 15), where 375 would have undone the correction
    const auto lines = p.lines();
    QCOMPARE(describe(lines, lines.size() - 1), "Zeitnahme 16:00-16:10 11 240>255");
    p.checkReplayInStep();
}

// The month's forgotten lunch: 11:31–15:35 booked 105 → 360, corrected to
// end 13:35. The day and the month show the corrected figures; a change of
// the minutes by hand stays on a line of its own.
void TestCorrections::forgottenLunchOnTheMonth()
{
    Program p;
    p.timeRun(1, at(9, 0, -1), at(9, 44, -1)); // a day before: 45 counted
    p.timeRun(1, at(11, 31), at(15, 35));
    const RunList list = p.control->corrections().runs();
    p.control->corrections().changeRun(list, p.runAt(list, local(11, 31)), local(11, 31),
                                       local(13, 35));
    // By hand, "Projektwerte ändern": 60 minutes less.
    p.view->setListSelectedIndex(0);
    p.control->BChangeClick();
    const int now = p.minutes(1);
    p.view->edits[MainWindowView::Edit::EditBegMin] = std::to_string(now - 60);
    p.control->BChRunClick();
    p.control->shutdown();

    TimeSheetRequest month;
    month.from = {2025, 12, 1};
    month.to = {2025, 12, 31};
    const TimeSheet sheet = computeTimeSheet(p.control->historyPath(), month);
    QCOMPARE(sheet.projects.size(), std::size_t(1));
    const ProjectSheet &p1 = sheet.projects.front();
    QCOMPARE(p1.days.at(local(0, 0).date.dayNumber()).worked, 125);
    QCOMPARE(p1.days.at(local(0, 0).date.dayNumber()).booked, 135);
    const std::int64_t dayBefore = p1.days.at(local(0, 0, -1).date.dayNumber()).booked;
    QCOMPARE(p1.booked, dayBefore + 135);
    QCOMPARE(p1.worked, 45 + 125);
    QCOMPARE(p1.handChanged, -60);
    // The project list's minutes: the sheet's booked ones and the change by hand.
    QCOMPARE(p.minutes(1), 105 + p1.booked + p1.handChanged);
    p.checkReplayInStep();
}

// The table save of a correction fails: the lines wait, the correction
// journal stays, and the running run's journal was shifted already. A crash
// now (the files as they are) must recover the run from the minutes the
// table holds and drop the correction that never reached the table.
void TestCorrections::correctionJournalAfterFailedTableSave()
{
    Program p;
    p.timeRun(1, at(11, 31), at(15, 35));
    p.startRun(1, at(16, 0));
    for (int i = 0; i < 10; ++i) {
        p.clock.seconds += 60;
        p.control->Timer1Timer();
    }
    const RunList list = p.control->corrections().runs();
    const QByteArray table = ControlFixture::read(p.gridFile());
    QVERIFY(QFile::remove(p.gridFile()));
    QVERIFY(QDir().mkdir(p.gridFile())); // a folder: the save cannot replace it
    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             p.control->corrections().changeRun(list, p.runAt(list, local(11, 31)),
                                                                local(11, 31), local(13, 35)));
    QVERIFY(QFile::exists(QString::fromStdString(p.control->dueJournalPath())));
    QCOMPARE(
        parseRunJournal(
            ControlFixture::read(QString::fromStdString(p.control->journalPath())).toStdString())
            ->bisher,
        240);

    // The crash: the process is gone; the table file as it was.
    QVERIFY(QDir().rmdir(p.gridFile()));
    ControlFixture::write(p.gridFile(), table);
    const std::size_t before = p.lines().size();
    p.restart();
    p.start();
    QVERIFY(!QFile::exists(QString::fromStdString(p.control->dueJournalPath())));
    // Recovered from 360 with 11 counted: up(372, 15) = 375.
    QCOMPARE(p.minutes(1), 375);
    const auto lines = p.lines();
    QCOMPARE(describe(lines, before), "Nachbuchung 16:00-16:10 11 360>375");
    QCOMPARE(QString::fromStdString(historyDiff(lines, *p.book)), QString());
}

void TestCorrections::refusals()
{
    Program p;
    p.timeRun(2, at(8, 0), at(8, 30));
    p.timeRun(1, at(9, 0), at(9, 30));
    // P2 deleted: its run is shown, never corrected.
    p.view->setListSelectedIndex(1);
    p.view->answers.push_back(true);
    p.control->BDeleteClick();
    const RunList list = p.control->corrections().runs();
    const std::size_t deleted = p.runAt(list, local(8, 0));
    QVERIFY(deleted < list.runs.size());
    QVERIFY(list.runs[deleted].projectDeleted);
    const std::size_t count = p.lines().size();
    QVERIFY_THROWS_EXCEPTION(TaktomatError, p.control->corrections().deleteRun(list, deleted));
    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             p.control->corrections().deleteRun(list, list.runs.size()));
    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             p.control->corrections().addRun(1, local(10, 0), local(9, 0), ""));
    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             p.control->corrections().addRun(2, local(9, 0), local(10, 0), ""));
    QCOMPARE(p.lines().size(), count);
    QCOMPARE(p.minutes(1), 150);
    // The same times: nothing to write, nothing to undo.
    const std::size_t run = p.runAt(list, local(9, 0));
    p.control->corrections().changeRun(list, run, local(9, 0), local(9, 30));
    QCOMPARE(p.lines().size(), count);
    QVERIFY(!p.control->corrections().canUndo());
}

// "Projektwerte ändern" shows a project: the window's actions wait until
// the values are taken or another command leaves the panel.
void TestCorrections::waitWhileProjectValuesShown()
{
    Program p;
    QVERIFY(!p.control->correctionsWait());
    p.view->setListSelectedIndex(0);
    p.control->BChangeClick();
    QVERIFY(p.control->correctionsWait());
    p.control->BChRunClick();
    QVERIFY(!p.control->correctionsWait());
    p.control->BChangeClick();
    QVERIFY(p.control->correctionsWait());
    p.control->MenuStartClick();
    QVERIFY(!p.control->correctionsWait());
}

// The corrections write nothing themselves: a correction beside the running
// run goes to the save point in this order: its lines (due and journaled
// while the table still holds the row's old minutes), the run journal with
// the run shifted under it, then the save point that does not book. A kill
// between any two finds what start-up's recovery expects. Unit 15, the row
// at 360, a run from 360: a forgotten hour books 60 (360 -> 420), and the
// run moves to 420/421.
void TestCorrections::throughTheSavePoint()
{
    ProjectBook book;
    startAlpha(book, "360", 1765700000);
    FakeView view;
    BillingGuard billing("/nonexistent/taktomat-abrechnung.ini");
    RecordingSavePoint save(book);
    RunCorrections corrections(book, view, billing, save);

    corrections.addRun(1, local(8, 0), local(9, 0), "Telefonat");
    QCOMPARE(save.calls, QStringList({"lines 1 360", "run 420/421", "save"}));
    QCOMPARE(book.rowMinutes(1), 420);
    save.calls.clear();
    corrections.moveRunStartBack(4);
    corrections.setRunningNote("Angebot");
    QCOMPARE(save.calls, QStringList({"run 420/425", "run 420/425"}));
    QCOMPARE(book.run()->note, std::string("Angebot"));
    save.calls.clear();
    corrections.undoCorrection();
    QCOMPARE(save.calls, QStringList({"lines 1 420", "run 360/365", "save"}));
    QVERIFY(!corrections.canUndo());
}

QTEST_GUILESS_MAIN(TestCorrections)
#include "tst_corrections.moc"
