#include "absence.h"
#include "fixedclock.h"
#include "historykeeper.h"
#include "runjournal.h"
#include "sleepwatch.h"

#include <QtTest>

#include <cmath>

// Away time as decisions: a run timed minute by minute in a model of the
// machine (ticks at whole minutes, none while it sleeps, the two clocks
// read at each tick), the idle source's reports and the answer at given
// moments, and the history lines that follow.
class TestAbsence : public QObject
{
    Q_OBJECT

private slots:
    void decisions_data();
    void decisions();
    void noRunNoQuestion();
    void question_data();
    void question();
    void sleepWatch_data();
    void sleepWatch();
};

namespace
{

// 2025-12-14 00:00 UTC; FixedClock's local time is UTC.
constexpr std::int64_t midnight = 1765670400;

struct Stretch {
    double from = 0; // minutes after the start
    double to = -1;  // -1: not back yet
};

// "i183-250 s120-165": idle from minute 183 to 250 (the last input, the
// return), asleep from minute 120 to 165; "i183-" is still away.
void parseEvents(const QString &text, std::vector<Stretch> &idle, std::vector<Stretch> &sleeps)
{
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        const int dash = word.indexOf('-', 2);
        Stretch s{word.mid(1, dash - 1).toDouble(),
                  dash + 1 < word.size() ? word.mid(dash + 1).toDouble() : -1};
        (word[0] == 'i' ? idle : sleeps).push_back(s);
    }
}

// The run from `startMinute` (minutes after midnight), ticked and told of
// its absences up to minute `until` after the start.
class Machine
{
public:
    Machine(const AbsenceRules &rules, int startMinute, const QString &events)
        : m_rules(rules), m_startMs((midnight + startMinute * 60) * 1000)
    {
        parseEvents(events, m_idle, m_sleeps);
        projekt p{"P", 10, 15, 60, 1};
        run = TimingRun::start(p, m_startMs / 1000);
        m_watch.read(reading(0));
        report([](double t) { return t <= 0; });
    }

    std::int64_t wallMs(double minute) const
    {
        return m_startMs + std::llround(minute * double(m_rules.minuteMs));
    }

    // Reports between two ticks come before the later one; a report on the
    // minute comes after its tick.
    void runUntil(int until)
    {
        for (; m_minute < until; ++m_minute) {
            const int m = m_minute + 1;
            report([m](double t) { return t > m - 1 && t < m; });
            tick(m);
            report([m](double t) { return t == m; });
        }
    }

    std::optional<TimingRun> run;

private:
    template <typename When> void report(When when)
    {
        for (const Stretch &s : m_idle) {
            const double threshold = s.from + m_rules.thresholdMinutes;
            if (when(threshold))
                absenceBegins(run, wallMs(s.from), wallMs(threshold), m_rules);
            if (s.to >= 0 && when(s.to))
                absenceEnds(run, wallMs(s.to));
        }
    }

    bool asleepAt(int m) const
    {
        for (const Stretch &s : m_sleeps)
            if (m > s.from && m < s.to)
                return true;
        return false;
    }

    // Monotonic time stands still in a sleep; boot time goes on.
    SleepWatch::Reading reading(int m) const
    {
        double slept = 0;
        for (const Stretch &s : m_sleeps)
            if (s.to <= m)
                slept += s.to - s.from;
        return {std::llround(m * double(m_rules.minuteMs)),
                std::llround((m - slept) * double(m_rules.minuteMs)), wallMs(m)};
    }

    void tick(int m)
    {
        if (asleepAt(m))
            return;
        if (const auto sleep = m_watch.read(reading(m)))
            sleepNoticed(run, sleep->beginMs, sleep->sleptMs, m_rules);
        run->tick(wallMs(m) / 1000);
    }

    AbsenceRules m_rules;
    std::int64_t m_startMs;
    std::vector<Stretch> m_idle;
    std::vector<Stretch> m_sleeps;
    SleepWatch m_watch;
    int m_minute = 0;
};

// "14 09:00/14 12:03 184 10>10": Beginn, Ende (day and time), Minuten
// gezählt, vorher > nachher.
QStringList linesOf(const HistoryKeeper &keeper)
{
    QStringList lines;
    const auto at = [](const LocalDateTime &t) {
        return QString::asprintf("%02d %02d:%02d", t.date.day, t.hour, t.minute);
    };
    for (const HistoryLine &l : keeper.due())
        lines << at(l.begin) + "/" + at(l.end) +
                     QString(" %1 %2>%3").arg(l.counted).arg(l.before).arg(l.after);
    return lines;
}

} // namespace

void TestAbsence::decisions_data()
{
    QTest::addColumn<int>("minuteMs");
    QTest::addColumn<int>("start"); // minutes after midnight
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("answerAt"); // minutes after the start
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("counter"); // minzaehler after the answer
    QTest::addColumn<int>("bookAt");  // a run that goes on is booked then
    QTest::addColumn<QStringList>("lines");

    // Booked 10, work unit 15, threshold 10 minutes; started 9:00 with the
    // counter at 11, one more each tick. Away from 12:03 to 13:10: the
    // threshold passes at 12:13 with the counter at 204, so it stood at 194
    // when the absence began; at 13:15 it is 266.
    const int m = 60000;
    const QString q67 = "Abwesend von 12:03 bis 13:10 (67 Minuten).";
    QTest::newRow("idle 67 min, Mitzählen")
        << m << 540 << "i183-250" << 255 << "Mitzählen" << true << q67 << 266 << 255
        << QStringList{"14 09:00/14 13:15 256 10>270"};
    // 266 - 67 = 199: the part before books nothing, the part after books
    // the whole run, up(199, 15) = 210.
    QTest::newRow("idle 67 min, Nicht zählen")
        << m << 540 << "i183-250" << 255 << "Nicht zählen" << true << q67 << 199 << 255
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 13:10/14 13:15 5 10>210"};
    QTest::newRow("idle 67 min, Nicht zählen und beenden")
        << m << 540 << "i183-250" << 255 << "Nicht zählen und beenden" << true << q67 << 194 << 0
        << QStringList{"14 09:00/14 12:03 184 10>195"};
    // 12:03:30 to 13:10:10 is 66 min 40 s: 66 whole minutes come out.
    QTest::newRow("idle 66 min 40 s, Nicht zählen")
        << m << 540 << "i183.5-250.16667" << 255 << "Nicht zählen" << true
        << "Abwesend von 12:03 bis 13:10 (66 Minuten)." << 200 << 255
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 13:10/14 13:15 6 10>210"};

    // Away from 12:04:50 to 13:11: 66 whole minutes come out, while 67
    // ticks (12:05 to 13:11) counted them; the counter stood at 195 when it
    // began and is 262 at 13:11. Answered and ended in the minute of the
    // return, the part after holds no minute and books nothing: the run books
    // what the part before counted, up(195, 15) = 195, not up(196, 15) = 210.
    const QString q66 = "Abwesend von 12:04 bis 13:11 (66 Minuten).";
    const QStringList noMinuteAfter{"14 09:00/14 12:04 185 10>10", "14 13:11/14 13:11 0 10>195"};
    QTest::newRow("part after with no minute, Nicht zählen")
        << m << 540 << "i184.8333-251" << 251 << "Nicht zählen" << true << q66 << 196 << 251
        << noMinuteAfter;
    QTest::newRow("part after with no minute, quit")
        << m << 540 << "i184.8333-251" << 251 << "Beenden" << true << q66 << 195 << 0
        << noMinuteAfter;
    QTest::newRow("part after with no minute, crash")
        << m << 540 << "i184.8333-251" << 251 << "Absturz" << true << q66 << 195 << 0
        << QStringList{"14 09:00/14 12:04 185 10>10", "14 13:11/14 13:11 0 10>195"};
    // A minute later it holds one, and its tick counts.
    QTest::newRow("part after with a minute, Nicht zählen")
        << m << 540 << "i184.8333-251" << 251 << "Nicht zählen" << true << q66 << 196 << 252
        << QStringList{"14 09:00/14 12:04 185 10>10", "14 13:11/14 13:12 2 10>210"};

    // Asleep from 11:00 to 11:45: no tick counted it; the counter stood at
    // 131 when the sleep began and is 137 at 11:50.
    const QString q45 = "Abwesend von 11:00 bis 11:45 (45 Minuten).";
    QTest::newRow("asleep 45 min, Mitzählen")
        << m << 540 << "s120-165" << 170 << "Mitzählen" << true << q45 << 182 << 170
        << QStringList{"14 09:00/14 11:50 172 10>195"};
    QTest::newRow("asleep 45 min, Nicht zählen")
        << m << 540 << "s120-165" << 170 << "Nicht zählen" << true << q45 << 137 << 170
        << QStringList{"14 09:00/14 11:00 121 10>10", "14 11:45/14 11:50 6 10>150"};
    QTest::newRow("asleep 45 min, Nicht zählen und beenden")
        << m << 540 << "s120-165" << 170 << "Nicht zählen und beenden" << true << q45 << 131 << 0
        << QStringList{"14 09:00/14 11:00 121 10>135"};
    // Below the threshold: no question, the ticks leave it out as always.
    QTest::newRow("asleep 5 min: no absence")
        << m << 540 << "s120-125" << 130 << "Nicht zählen" << false << "" << 137 << 130
        << QStringList{"14 09:00/14 11:10 127 10>150"};

    // Idle from 12:00, asleep 12:20 to 12:50, back at 12:55: 55 minutes
    // away, 25 of them counted by ticks, 30 asleep. The counter is 222 at
    // 13:00 and stood at 191 at 12:00.
    const QString q55 = "Abwesend von 12:00 bis 12:55 (55 Minuten).";
    QTest::newRow("idle with a sleep in it, Mitzählen")
        << m << 540 << "i180-235 s200-230" << 240 << "Mitzählen" << true << q55 << 252 << 240
        << QStringList{"14 09:00/14 13:00 242 10>255"};
    QTest::newRow("idle with a sleep in it, Nicht zählen")
        << m << 540 << "i180-235 s200-230" << 240 << "Nicht zählen" << true << q55 << 197 << 240
        << QStringList{"14 09:00/14 12:00 181 10>10", "14 12:55/14 13:00 6 10>210"};

    // The last input at 8:50, the run started at 9:00 all the same, back at
    // 9:03: 13 minutes away in a run of 4. Never below the started minute.
    const QString q13 = "Abwesend von 08:50 bis 09:03 (13 Minuten).";
    QTest::newRow("run shorter than the absence, Mitzählen")
        << m << 540 << "i-10-3" << 4 << "Mitzählen" << true << q13 << 15 << 4
        << QStringList{"14 09:00/14 09:04 5 10>15"};
    QTest::newRow("run shorter than the absence, Nicht zählen")
        << m << 540 << "i-10-3" << 4 << "Nicht zählen" << true << q13 << 11 << 4
        << QStringList{"14 09:03/14 09:04 1 10>15"};
    QTest::newRow("run shorter than the absence, Nicht zählen und beenden")
        << m << 540 << "i-10-3" << 4 << "Nicht zählen und beenden" << true << q13 << 11 << 0
        << QStringList{"14 09:00/14 09:00 1 10>15"};

    // Started 22:00, away 23:30 to 0:40: the part before on the 14th, the
    // booking on the 15th.
    QTest::newRow("across midnight, Nicht zählen")
        << m << 1320 << "i90-160" << 165 << "Nicht zählen" << true
        << "Abwesend vom 14.12. 23:30 bis 15.12. 00:40 (70 Minuten)." << 106 << 165
        << QStringList{"14 22:00/14 23:30 91 10>10", "15 00:40/15 00:45 5 10>120"};

    // Back at 12:30, no answer, away again 12:40 to 13:10: one question for
    // 27 + 30 minutes; the ten minutes between stay counted.
    QTest::newRow("second absence while the question is open")
        << m << 540 << "i183-210 i220-250" << 255 << "Nicht zählen" << true
        << "Abwesend von 12:03 bis 13:10 (57 Minuten)." << 209 << 255
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 13:10/14 13:15 15 10>210"};

    // The save points. A log-out's session save takes the absence out and
    // the run goes on (booked later at 13:30); one that books books it as
    // "Nicht zählen" would, and one still away ends where it began.
    QTest::newRow("session save with the question open")
        << m << 540 << "i183-250" << 257 << "Sitzung speichern" << true << q67 << 201 << 270
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 13:10/14 13:30 20 10>225"};
    QTest::newRow("session save while still away")
        << m << 540 << "i183-" << 220 << "Sitzung speichern" << false << "" << 194 << 230
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 12:40/14 12:50 10 10>210"};
    QTest::newRow("quit with the question open")
        << m << 540 << "i183-250" << 257 << "Beenden" << true << q67 << 201 << 0
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 13:10/14 13:17 7 10>210"};
    QTest::newRow("quit while still away")
        << m << 540 << "i183-" << 220 << "Beenden" << false << "" << 194 << 0
        << QStringList{"14 09:00/14 12:03 184 10>195"};

    // A crash: the journal holds the absence; the start-up books the run as
    // "Nicht zählen" would, ending at its last tick.
    QTest::newRow("crash while still away")
        << m << 540 << "i183-" << 220 << "Absturz" << false << "" << 194 << 0
        << QStringList{"14 09:00/14 12:03 184 10>195"};
    QTest::newRow("crash with the question open")
        << m << 540 << "i183-250" << 257 << "Absturz" << true << q67 << 201 << 0
        << QStringList{"14 09:00/14 12:03 184 10>10", "14 13:10/14 13:17 7 10>210"};
    QTest::newRow("crash without an absence")
        << m << 540 << "" << 100 << "Absturz" << false << "" << 111 << 0
        << QStringList{"14 09:00/14 10:40 101 10>120"};

    // The fast-tick build: a minute of 200 ms, the same counts; the whole
    // day passes within the clock's 9:00.
    QTest::newRow("minutes of 200 ms, Nicht zählen")
        << 200 << 540 << "i183-250" << 255 << "Nicht zählen" << true
        << "Abwesend von 09:00 bis 09:00 (67 Minuten)." << 199 << 255
        << QStringList{"14 09:00/14 09:00 184 10>10", "14 09:00/14 09:00 5 10>210"};
}

void TestAbsence::decisions()
{
    QFETCH(int, minuteMs);
    QFETCH(int, start);
    QFETCH(QString, events);
    QFETCH(int, answerAt);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(QString, question);
    QFETCH(int, counter);
    QFETCH(int, bookAt);
    QFETCH(QStringList, lines);

    AbsenceRules rules;
    rules.minuteMs = minuteMs;
    FixedClock clock;
    HistoryKeeper keeper(clock, "unused-history.csv");
    Machine machine(rules, start, events);
    machine.runUntil(answerAt);
    QCOMPARE(questionOpen(machine.run), asked);
    if (asked)
        QCOMPARE(QString::fromStdString(absenceQuestion(*machine.run->absence, clock, rules)),
                 question);

    const std::int64_t nowMs = machine.wallMs(answerAt);
    HistoryKind kind = HistoryKind::Run;
    AbsenceDecision d;
    if (answer == "Sitzung speichern") {
        d = settleAtSessionSave(*machine.run, rules, nowMs);
    } else if (answer == "Beenden") {
        d = settleAtBooking(*machine.run, rules, nowMs);
    } else if (answer == "Absturz") {
        // What the journal holds, read back as the next start reads it.
        const auto journal = parseRunJournal(runJournalBytes(*machine.run));
        QVERIFY(journal.has_value());
        QVERIFY(*journal == *machine.run);
        d = settleAtBooking(*journal, rules, journal->lastTick * 1000);
        kind = HistoryKind::Recovery;
    } else {
        const AbsenceAnswer a = answer == "Mitzählen"      ? AbsenceAnswer::Count
                                : answer == "Nicht zählen" ? AbsenceAnswer::Drop
                                                           : AbsenceAnswer::DropAndEnd;
        // No question, no answer: nothing changes.
        if (asked)
            d = decideAbsence(*machine.run, a, rules, nowMs);
        else
            d.run = *machine.run;
    }
    QCOMPARE(d.run.minzaehler, counter);
    QVERIFY(!d.run.absence);
    QCOMPARE(d.ends, bookAt == 0);
    keeper.absenceSettled(d, kind);
    if (!d.ends) {
        machine.run = d.run;
        machine.runUntil(bookAt);
        keeper.absenceSettled(settleAtBooking(*machine.run, rules, machine.wallMs(bookAt)),
                              HistoryKind::Run);
    }
    QCOMPARE(linesOf(keeper), lines);
    for (const HistoryLine &l : keeper.due())
        QCOMPARE(l.kind, kind);
}

void TestAbsence::noRunNoQuestion()
{
    const AbsenceRules rules;
    std::optional<TimingRun> none;
    QVERIFY(!absenceBegins(none, 1000, 700000, rules));
    QVERIFY(!sleepNoticed(none, 1000, 3600000, rules));
    QVERIFY(!absenceEnds(none, 4000000));
    QVERIFY(!questionOpen(none));
    QVERIFY(!none);

    // A run without an absence: a return alone asks nothing, and a later
    // report of the same stretch away changes nothing either.
    std::optional<TimingRun> run = TimingRun::start(projekt{"P", 10, 15, 60, 1}, 1000);
    QVERIFY(!absenceEnds(run, 5000000));
    QVERIFY(!run->absence);
    QVERIFY(absenceBegins(run, 1000000, 1600000, rules));
    QVERIFY(!absenceBegins(run, 1200000, 1800000, rules));
    QVERIFY(!questionOpen(run));
}

void TestAbsence::question_data()
{
    QTest::addColumn<qint64>("beginMs");
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<QString>("text");
    const qint64 noon = (midnight + 12 * 3600) * 1000;
    QTest::newRow("one minute") << noon << qint64(119999)
                                << "Abwesend von 12:00 bis 12:01 (1 Minute).";
    QTest::newRow("under a minute")
        << noon << qint64(59999) << "Abwesend von 12:00 bis 12:00 (0 Minuten).";
    QTest::newRow("a night") << noon + 11 * 3600000 << qint64(10 * 3600000)
                             << "Abwesend vom 14.12. 23:00 bis 15.12. 09:00 (600 Minuten).";
    // Day and month in two digits, as everywhere else the program shows a date.
    QTest::newRow("one-digit days") << qint64(1762644600) * 1000 << qint64(40 * 60000)
                                    << "Abwesend vom 08.11. 23:30 bis 09.11. 00:10 (40 Minuten).";
}

void TestAbsence::question()
{
    QFETCH(qint64, beginMs);
    QFETCH(qint64, awayMs);
    QFETCH(QString, text);
    Absence a{beginMs, beginMs + awayMs, awayMs, 0, 11, false};
    QCOMPARE(QString::fromStdString(absenceQuestion(a, FixedClock(), AbsenceRules())), text);
}

void TestAbsence::sleepWatch_data()
{
    QTest::addColumn<QString>("readings"); // "boot,mono,wall" in seconds; "reset"
    QTest::addColumn<QString>("sleeps");   // per reading: "-" or "begin+slept" in ms
    QTest::newRow("awake: both clocks move alike") << "1000,1000,50 1060,1060,110 1120,1120,170"
                                                   << "- - -";
    QTest::newRow("asleep 15 minutes between two ticks") << "1000,1000,50 1960,1060,1010"
                                                         << "- 50000+900000";
    QTest::newRow("two sleeps, each from the reading before it")
        << "10,5,100 3670,65,3760 3730,125,3820 4690,185,4780"
        << "- 100000+3600000 - 3820000+900000";
    // Two clocks read one after the other differ by a little.
    QTest::newRow("less than a second is no sleep") << "10,5,100 70.999,65,160"
                                                    << "- -";
    QTest::newRow("a second is") << "10,5,100 71,65,160"
                                 << "- 100000+1000";
    QTest::newRow("reset: a sleep before it is not the run's")
        << "10,5,100 reset 1000,65,1090 1060,125,1150"
        << "- - - -";
}

void TestAbsence::sleepWatch()
{
    QFETCH(QString, readings);
    QFETCH(QString, sleeps);
    SleepWatch watch;
    QStringList got;
    for (const QString &r : readings.split(' ')) {
        if (r == "reset") {
            watch.reset();
            got << "-";
            continue;
        }
        const QStringList v = r.split(',');
        const auto ms = [&](int i) { return std::llround(v[i].toDouble() * 1000); };
        const auto sleep = watch.read({ms(0), ms(1), ms(2)});
        got << (sleep ? QString("%1+%2").arg(sleep->beginMs).arg(sleep->sleptMs) : "-");
    }
    QCOMPARE(got.join(' '), sleeps);
}

QTEST_GUILESS_MAIN(TestAbsence)
#include "tst_absence.moc"
