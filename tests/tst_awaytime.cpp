#include "controlfixture.h"
#include "fakeidlesource.h"
#include "historycheck.h"
#include "recordingsavepoint.h"
#include "settingsfile.h"

#include <QtTest>

// Away time through the control: a run on the fake window, the minute ticks
// fired by hand, a fake idle source and the machine's clocks given by the
// test (a sleep moves the boot clock and the wall clock, not the monotonic
// one), the answers given as the window gives them, and the history, the
// table and the journal read back from the files.
class TestAwayTime : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data();
    void scripts();
    void noIdleSource();
    void watchingOnlyDuringRuns();
    void throughTheSavePoint_data();
    void throughTheSavePoint();
};

namespace
{

// 2025-12-14 09:00 UTC; FixedClock's local time is UTC.
constexpr std::int64_t nine = 1765670400 + 9 * 3600;

// The program on the fixture's files with away time wired as main() wires
// it: a fake source from the factory, the test's clocks.
struct AwayRig {
    explicit AwayRig(bool on)
    {
        f.writeFiles(1);
        if (on)
            ControlFixture::write(f.iniFile(), ControlFixture::read(f.iniFile()) +
                                                   "[abwesenheit]\r\nan=1\r\nminuten=10\r\n");
        f.clock.seconds = nine;
        wire();
    }

    void wire()
    {
        factoryCalls = 0;
        f.control->awayTime().setAwayTime(60000, [this](std::string *) {
            ++factoryCalls;
            auto made = std::make_unique<FakeIdleSource>();
            source = made.get();
            return std::unique_ptr<IdleSource>(std::move(made));
        });
        guarded(*f.view, [this] { f.control->FormActivate(); });
        f.control->afterShown();
    }

    std::int64_t nowMs() const { return f.clock.seconds * 1000; }

    void minutes(int n, bool asleep) { pass(60 * n, asleep); }

    void pass(int seconds, bool asleep)
    {
        f.clock.seconds += seconds;
        f.clock.boot += 1000 * seconds;
        if (!asleep)
            f.clock.monotonic += 1000 * seconds;
    }

    // "R" start a run, "t5" five minute ticks, "p50" 50 seconds pass
    // between ticks, "s45" asleep 45 minutes,
    // "i" idle since the threshold ago (reported as it passes), "a" active
    // again, "M" / "N" / "E" the three answers, "S" the session save, "Z" the
    // save before a time sheet (or a correction: the user is at the desk), "K10"
    // the history's first run shortened by ten minutes, "Q" quit, "B" BREAK,
    // "C" a crash and the next start, "off" the option switched.
    void run(const QString &script)
    {
        for (const QString &step : script.split(' ', Qt::SkipEmptyParts)) {
            const int n = step.mid(1).toInt();
            if (step == "R") {
                f.view->setListSelectedIndex(0);
                guarded(*f.view, [this] { f.control->BWeiterClick(); });
            } else if (step[0] == 't') {
                // The ticks fall on whole minutes after 9:00.
                for (int i = 0; i < n; ++i) {
                    pass(60 - static_cast<int>((f.clock.seconds - nine) % 60), false);
                    f.control->Timer1Timer();
                }
            } else if (step[0] == 'p') {
                pass(n, false);
            } else if (step[0] == 's') {
                minutes(n, true);
            } else if (step == "i") {
                source->idle(nowMs() - 10 * 60000);
            } else if (step == "a") {
                source->active(nowMs());
            } else if (step == "M" || step == "N" || step == "E") {
                const AbsenceAnswer a = step == "M"   ? AbsenceAnswer::Count
                                        : step == "N" ? AbsenceAnswer::Drop
                                                      : AbsenceAnswer::DropAndEnd;
                guarded(*f.view, [&] { f.control->absenceAnswered(a); });
            } else if (step == "S") {
                f.control->savePoint(WindowControl::Booking::SessionSave);
            } else if (step == "Z") {
                f.control->prepareTimeSheet();
            } else if (step[0] == 'K') {
                // The history's first run ends n minutes earlier.
                guarded(*f.view, [&] {
                    const RunList list = f.control->corrections().runs();
                    const HistoryLine &first = list.runs.front().line;
                    LocalDateTime end = first.end;
                    end.minute -= n;
                    f.control->corrections().changeRun(list, 0, first.begin, end);
                });
            } else if (step == "Q") {
                QVERIFY(f.control->FormClose());
            } else if (step == "B") {
                f.control->BBreakClick();
            } else if (step == "C") {
                shownBefore = f.view->absenceQuestions;
                f.restart();
                wire();
            } else if (step == "off") {
                f.control->MAbwesenheitClick();
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }

    ControlFixture f;
    FakeIdleSource *source = nullptr;
    int factoryCalls = 0;                 // in this process
    std::vector<std::string> shownBefore; // the questions before a crash
};

// "Z 09:00/12:03 184 10>10": kind (Z Zeitnahme, N Nachbuchung), Beginn,
// Ende, Minuten gezählt, vorher > nachher; the run lines of the history.
QStringList runLines(const ControlFixture &f)
{
    QStringList lines;
    const auto at = [](const LocalDateTime &t) {
        return QString::asprintf("%02d:%02d", t.hour, t.minute);
    };
    for (const HistoryLine &l :
         readHistoryContents((f.workFolder + "taktomat-verlauf.csv").toStdString()).lines) {
        if (l.kind != HistoryKind::Run && l.kind != HistoryKind::Recovery)
            continue;
        lines << QString(l.kind == HistoryKind::Run ? "Z " : "N ") + at(l.begin) + "/" + at(l.end) +
                     QString(" %1 %2>%3").arg(l.counted).arg(l.before).arg(l.after);
    }
    return lines;
}

} // namespace

void TestAwayTime::scripts_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("questions"); // every text the question showed
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("booked"); // the row's minutes at the end

    // Booked 10, work unit 5, threshold 10 minutes; started 9:00 with the
    // counter at 11. The last input at 12:03, reported at 12:13 (counter
    // 204, so 194 at 12:03), back at 13:10 (261), answered at 13:15 (266).
    const QString idle67 = "R t193 i t57 a t5";
    const QStringList q67{"Abwesend von 12:03 bis 13:10 (67 Minuten)."};
    QTest::newRow("idle, Mitzählen")
        << true << idle67 + " M B" << q67 << QStringList{"Z 09:00/13:15 256 10>270"} << 270;
    // 266 - 67 = 199: the part before books nothing, the part after books
    // the whole run.
    QTest::newRow("idle, Nicht zählen")
        << true << idle67 + " N B" << q67
        << QStringList{"Z 09:00/12:03 184 10>10", "Z 13:10/13:15 5 10>200"} << 200;
    QTest::newRow("idle, Nicht zählen und beenden")
        << true << idle67 + " E" << q67 << QStringList{"Z 09:00/12:03 184 10>195"} << 195;

    // The last input at 12:04:50 (counter 195), back at 13:11 (262): 66
    // whole minutes come out, while 67 ticks counted them. BREAK in the
    // minute of the return: the part after holds no minute and books nothing.
    QTest::newRow("idle, Nicht zählen, BREAK in the minute of the return")
        << true << "R t194 p50 i t57 a N B"
        << QStringList{"Abwesend von 12:04 bis 13:11 (66 Minuten)."}
        << QStringList{"Z 09:00/12:04 185 10>10", "Z 13:11/13:11 0 10>195"} << 195;

    // Asleep from 11:00 to 11:45, noticed by the tick at 11:46: no tick
    // counted it; the counter 131 at 11:00, 136 at 11:50.
    const QStringList q45{"Abwesend von 11:00 bis 11:45 (45 Minuten)."};
    QTest::newRow("asleep, Mitzählen")
        << true << "R t120 s45 t5 M B" << q45 << QStringList{"Z 09:00/11:50 171 10>185"} << 185;
    QTest::newRow("asleep, Nicht zählen")
        << true << "R t120 s45 t5 N B" << q45
        << QStringList{"Z 09:00/11:00 121 10>10", "Z 11:45/11:50 5 10>140"} << 140;
    QTest::newRow("asleep less than the threshold: no question")
        << true << "R t120 s5 t5 B" << QStringList() << QStringList{"Z 09:00/11:10 126 10>140"}
        << 140;

    // Back at 12:30 with no answer, away again from 12:40 (reported 12:50)
    // to 13:10: one question, extended; the ten minutes between stay counted.
    QTest::newRow("a second absence while the question is open")
        << true << "R t193 i t17 a t20 i t20 a t5 N B"
        << QStringList{"Abwesend von 12:03 bis 12:30 (27 Minuten).",
                       "Abwesend von 12:03 bis 13:10 (57 Minuten)."}
        << QStringList{"Z 09:00/12:03 184 10>10", "Z 13:10/13:15 15 10>210"} << 210;
    QTest::newRow("no run: no question")
        << true << "i a R t5 B" << QStringList() << QStringList{"Z 09:00/09:05 6 10>20"} << 20;

    // The save points: the session save takes the absence out and the run
    // goes on (201 at 13:17, booked at 13:30); closing books it as "Nicht
    // zählen" would, and one still away ends where it began.
    QTest::newRow("session save with the question open")
        << true << "R t193 i t57 a t7 S t13 B" << q67
        << QStringList{"Z 09:00/12:03 184 10>10", "Z 13:10/13:30 20 10>215"} << 215;
    // Any other save point that does not book leaves the question to the
    // user at the desk.
    QTest::newRow("time sheet with the question open")
        << true << "R t193 i t57 a t7 Z M B" << q67 << QStringList{"Z 09:00/13:17 258 10>270"}
        << 270;
    QTest::newRow("quit with the question open")
        << true << "R t193 i t57 a t7 Q" << q67
        << QStringList{"Z 09:00/12:03 184 10>10", "Z 13:10/13:17 7 10>205"} << 205;
    QTest::newRow("quit while still away") << true << "R t193 i t27 Q" << QStringList()
                                           << QStringList{"Z 09:00/12:03 184 10>195"} << 195;
    // A crash right after the idle report, before any tick wrote the journal
    // again: the journal holds the absence, and the next start books the
    // run as "Nicht zählen" would.
    QTest::newRow("crash while away")
        << true << "R t193 i C" << QStringList() << QStringList{"N 09:00/12:03 184 10>195"} << 195;
    QTest::newRow("crash with the question open")
        << true << "R t193 i t57 a t7 C" << q67
        << QStringList{"N 09:00/12:03 184 10>10", "N 13:10/13:17 7 10>205"} << 205;
    // Switched off while away: the click is input, the question comes.
    QTest::newRow("switched off while away")
        << true << "R t193 i t27 off t3 N B"
        << QStringList{"Abwesend von 12:03 bis 12:40 (37 Minuten)."}
        << QStringList{"Z 09:00/12:03 184 10>10", "Z 12:40/12:43 3 10>200"} << 200;

    // An earlier run of the row shortened while away: 09:00-09:10 books 15
    // instead of 25, so the row and the running run's count go down by 10,
    // and with them the count where the absence began (199 at 12:03, now
    // 189): ending there books up(189) = 190.
    QTest::newRow("an earlier run shortened while away, then Nicht zählen und beenden")
        << true << "R t20 B R t173 i t57 a K10 E" << q67
        << QStringList{"Z 09:00/09:20 21 10>35", "Z 09:20/12:03 164 25>190"} << 190;

    // Off: a sleep is left out by the ticks as always, and nothing asks.
    QTest::newRow("off: nothing changes") << false << "R t120 s45 t5 B" << QStringList()
                                          << QStringList{"Z 09:00/11:50 126 10>140"} << 140;
}

void TestAwayTime::scripts()
{
    QFETCH(bool, on);
    QFETCH(QString, script);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, lines);
    QFETCH(int, booked);

    AwayRig rig(on);
    rig.run(script);
    ControlFixture &f = rig.f;
    QStringList shown;
    for (const std::string &q : rig.shownBefore)
        shown << QString::fromStdString(q);
    for (const std::string &q : f.view->absenceQuestions)
        shown << QString::fromStdString(q);
    QCOMPARE(shown, questions);
    QVERIFY(!f.view->absenceQuestionOpen);
    QCOMPARE(f.view->errors, std::vector<std::string>());
    QCOMPARE(runLines(f), lines);
    QCOMPARE(QString::fromStdString(f.cell(Column::PMinuten, 1)), QString::number(booked));
    const auto history = readHistoryContents((f.workFolder + "taktomat-verlauf.csv").toStdString());
    QCOMPARE(QString::fromStdString(historyDiff(history.lines, *f.book)), QString());
    QVERIFY(!QFile::exists(f.workFolder + "taktomat.lauf"));
    QVERIFY(!f.book->runActive());
    // No source is asked for while the option is off.
    QCOMPARE(rig.factoryCalls, on ? 1 : 0);
}

// Where no source sees the user's input, the item's tool tip says so; a
// sleep is still noticed.
void TestAwayTime::noIdleSource()
{
    ControlFixture f;
    f.writeFiles(1);
    ControlFixture::write(f.iniFile(), ControlFixture::read(f.iniFile()) +
                                           "[abwesenheit]\r\nan=1\r\nminuten=10\r\n");
    f.clock.seconds = nine;
    f.control->awayTime().setAwayTime(60000, [](std::string *why) {
        *why = "kein Melder";
        return std::unique_ptr<IdleSource>();
    });
    f.control->FormActivate();
    QVERIFY(f.view->checks[MainWindowView::MenuItem::MAbwesenheit]);
    // Not asked before the window is shown.
    QVERIFY(!f.view->toolTips.count(MainWindowView::MenuItem::MAbwesenheit));
    f.control->afterShown();
    QCOMPARE(f.view->toolTips[MainWindowView::MenuItem::MAbwesenheit], std::string("kein Melder"));

    f.view->setListSelectedIndex(0);
    f.control->BWeiterClick();
    f.clock.seconds += 3600;
    f.clock.boot += 3600000;
    f.control->Timer1Timer();
    QCOMPARE(f.view->absenceQuestions,
             std::vector<std::string>{"Abwesend von 09:00 bis 10:00 (60 Minuten)."});
    QVERIFY(f.view->absenceQuestionOpen);
}

// The source watches while a run is on, with the threshold; between runs
// and with the option off it is stopped. The option is kept in the file.
void TestAwayTime::watchingOnlyDuringRuns()
{
    AwayRig rig(false);
    ControlFixture &f = rig.f;
    QCOMPARE(rig.factoryCalls, 0);
    f.control->MAbwesenheitClick();
    QCOMPARE(rig.factoryCalls, 1);
    QVERIFY(!rig.source->watching);
    rig.run("R");
    QVERIFY(rig.source->watching);
    QCOMPARE(rig.source->thresholdMs, 600000);
    rig.run("t2 B");
    QVERIFY(!rig.source->watching);
    rig.run("R t1");
    QVERIFY(rig.source->watching);
    rig.run("off");
    QVERIFY(!rig.source->watching);
    rig.run("off");
    QVERIFY(rig.source->watching);
    QCOMPARE(rig.source->starts, 3);
    QCOMPARE(rig.factoryCalls, 1);
    f.control->shutdown();
    QVERIFY(!rig.source->watching);
    QVERIFY(ControlFixture::read(f.iniFile()).endsWith("[abwesenheit]\r\nan=1\r\nminuten=10\r\n"));
}

// The away time writes nothing itself. Unit 15, a run from 0 with 20 ticks
// (counter 21), nobody there from minute 5 to minute 20: the absence's
// beginning and end reach the run journal through the save point at once;
// an answer that keeps the run settles it (its lines due), then saves
// without booking; "Nicht zählen und beenden" books the run and leaves the
// save to the caller's BREAK.
void TestAwayTime::throughTheSavePoint_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("counter"); // afterwards; 0: no run
    QTest::addColumn<QString>("row"); // the row's minutes afterwards

    QTest::newRow("Mitzählen") << int(AbsenceAnswer::Count) << QStringList{"absence", "save"} << 21
                               << "0";
    QTest::newRow("Nicht zählen") << int(AbsenceAnswer::Drop) << QStringList{"absence", "save"} << 6
                                  << "0";
    QTest::newRow("Nicht zählen und beenden")
        << int(AbsenceAnswer::DropAndEnd) << QStringList{"absence ends"} << 0 << "15";
}

void TestAwayTime::throughTheSavePoint()
{
    QFETCH(int, answer);
    QFETCH(QStringList, calls);
    QFETCH(int, counter);
    QFETCH(QString, row);

    ProjectBook book;
    const std::int64_t start = 1765700000;
    startAlpha(book, "0", start);
    FakeView view;
    FixedClock clock;
    RecordingSavePoint save(book);
    AwayTime away(book, view, clock, save);
    // The machine stays awake: its three clocks move together.
    const auto clocksAt = [&clock](std::int64_t ms) {
        clock.seconds = ms / 1000;
        clock.monotonic = clock.boot = ms;
    };
    std::int64_t wallMs = start * 1000;
    clocksAt(wallMs);
    Settings settings;
    settings.away = true;
    settings.awayMinutes = 10;
    away.takeSettings(settings);
    for (int i = 1; i <= 20; ++i)
        book.Timer1Timer(start + 60 * i);
    wallMs = (start + 20 * 60) * 1000;
    clocksAt(wallMs);

    away.idleSince((start + 5 * 60) * 1000);
    away.activeAt(wallMs);
    QCOMPARE(save.calls, QStringList({"run 0/21", "run 0/21"}));
    save.calls.clear();
    QCOMPARE(away.absenceAnswered(AbsenceAnswer(answer)), counter == 0);
    QCOMPARE(save.calls, calls);
    QCOMPARE(book.minzaehler(), counter);
    QCOMPARE(QString::fromStdString(book.table().cell(Column::PMinuten, 1)), row);
}

QTEST_GUILESS_MAIN(TestAwayTime)
#include "tst_awaytime.moc"
