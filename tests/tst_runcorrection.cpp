#include "filesituations.h"
#include "historycheck.h"
#include "historytestlines.h"
#include "projecttrail.h"
#include "runlist.h"
#include "textcodec.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

Q_DECLARE_METATYPE(std::vector<HistoryLine>)

// The history's model of runs: projects followed through the history by
// their rows, the runs as they stand after their corrections, and the lines
// a correction appends.

namespace
{

// "Zeitnahme 3 Müller & Söhne": a line of that kind at row 3 for the name
// (UTF-8 here, Windows-1252 in the line), at a time of no interest.
HistoryLine lineOf(const QString &text)
{
    const QStringList parts = text.split(' ');
    HistoryLine l = historyLine("2026-11-02 09:00", "2026-11-02 09:00", HistoryKind::Run,
                                parts.value(1).toInt(), "", 0, 0, 0);
    if (!kindFromWord(parts.value(0).toStdString(), l.kind))
        qFatal("unknown kind in %s", qPrintable(text));
    if (!utf8ToCp1252(parts.mid(2).join(' ').toStdString(), l.name))
        qFatal("bad name in %s", qPrintable(text));
    return l;
}

// "ölwerk > Ölwerk (gelöscht)": a project's names and whether it holds no row.
QString projectText(const TrailProject &p)
{
    QStringList names;
    for (const std::string &n : p.names)
        names << QString::fromStdString(cp1252ToUtf8(n));
    return names.join(" > ") + (p.deleted ? " (gel\u00F6scht)" : "");
}

// A run line of `kind` on 2 November 2026 ("11:31") or at a full date-time.
HistoryLine runLine(HistoryKind kind, std::int32_t row, const QByteArray &name, const char *begin,
                    const char *end, std::int32_t counted, std::int32_t before = 0,
                    std::int32_t after = 0)
{
    const auto full = [](const char *t) {
        return std::strlen(t) == 5 ? "2026-11-02 " + QByteArray(t) : QByteArray(t);
    };
    return historyLine(full(begin).constData(), full(end).constData(), kind, row, name, counted,
                       before, after);
}

// "0 11:31-13:35 125 Korrektur line 12": a run's project, times, count, kind
// and line, and "(gelöscht)" after a run of a deleted project.
QString runText(const Run &r)
{
    const auto time = [](const LocalDateTime &t) {
        return QString::fromStdString(t.iso()).mid(t.date == CivilDate{2026, 11, 2} ? 11 : 0);
    };
    return QString("%1 %2-%3 %4 %5 line %6%7")
        .arg(r.project)
        .arg(time(r.line.begin), time(r.line.end))
        .arg(r.line.counted)
        .arg(kindWord(r.line.kind))
        .arg(r.lineNumber)
        .arg(r.projectDeleted ? " (gel\u00F6scht)" : "");
}

QStringList runTexts(const RunList &list)
{
    QStringList texts;
    for (const Run &r : list.runs)
        texts << runText(r);
    return texts;
}

} // namespace

class TestRunCorrection : public QObject
{
    Q_OBJECT

private slots:
    void projectTrail_data();
    void projectTrail();
    void runList_data();
    void runList();
    void runsOfADay_data();
    void runsOfADay();
};

void TestRunCorrection::projectTrail_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("ids");       // each line's project, -1 for none
    QTest::addColumn<QStringList>("projects"); // each project's names in order
    QTest::addColumn<QList<int>>("rows");      // the project at each row at the end

    QTest::newRow("rename") << QStringList{"Neu 1 \u00F6lwerk", "Zeitnahme 1 \u00F6lwerk",
                                           "\u00C4nderung 1 \u00D6lwerk", "Zeitnahme 1 \u00D6lwerk"}
                            << QList<int>{0, 0, 0, 0} << QStringList{"\u00F6lwerk > \u00D6lwerk"}
                            << QList<int>{0};
    QTest::newRow("a name given back")
        << QStringList{"Er\u00F6ffnung 1 A", "\u00C4nderung 1 B", "\u00C4nderung 1 A",
                       "\u00C4nderung 1 A"}
        << QList<int>{0, 0, 0, 0} << QStringList{"A > B > A"} << QList<int>{0};
    QTest::newRow("two projects sharing a name")
        << QStringList{"Neu 1 \u00D6lwerk", "Neu 2 \u00D6lwerk", "Zeitnahme 2 \u00D6lwerk",
                       "Zeitnahme 1 \u00D6lwerk"}
        << QList<int>{0, 1, 1, 0} << QStringList{"\u00D6lwerk", "\u00D6lwerk"} << QList<int>{0, 1};
    QTest::newRow("deleted and made anew under the same name")
        << QStringList{"Neu 1 A", "Zeitnahme 1 A", "L\u00F6schung 1 A", "Neu 1 A", "Zeitnahme 1 A"}
        << QList<int>{0, 0, 0, 1, 1} << QStringList{"A (gel\u00F6scht)", "A"} << QList<int>{1};
    QTest::newRow("a deletion moves the later rows up")
        << QStringList{"Er\u00F6ffnung 1 A",
                       "Er\u00F6ffnung 2 B",
                       "Er\u00F6ffnung 3 C",
                       "L\u00F6schung 2 B",
                       "Zeitnahme 2 C",
                       "Zeitnahme 1 A",
                       "Neu 3 D"}
        << QList<int>{0, 1, 2, 1, 2, 0, 3} << QStringList{"A", "B (gel\u00F6scht)", "C", "D"}
        << QList<int>{0, 2, 3};
    QTest::newRow("a row first seen on a run line")
        << QStringList{"Zeitnahme 2 X", "Er\u00F6ffnung 1 Y", "Abgleich 2 X", "Storno 2 X"}
        << QList<int>{0, 1, 0, 0} << QStringList{"X", "Y"} << QList<int>{1, 0};
    QTest::newRow("another name on an Abgleich is another project")
        << QStringList{"Er\u00F6ffnung 1 A", "Abgleich 1 B", "Zeitnahme 1 B", "Abgleich 2 C"}
        << QList<int>{0, 1, 1, 2} << QStringList{"A (gel\u00F6scht)", "B", "C"} << QList<int>{1, 2};
    QTest::newRow("the same name on an Eröffnung keeps it")
        << QStringList{"Neu 1 A", "Er\u00F6ffnung 1 A", "Korrektur 1 A"} << QList<int>{0, 0, 0}
        << QStringList{"A"} << QList<int>{0};
    QTest::newRow("a run line under a new name: a rename the crash took")
        << QStringList{"Neu 1 A", "Nachbuchung 1 A GmbH", "Nachtrag 1 A GmbH"}
        << QList<int>{0, 0, 0} << QStringList{"A > A GmbH"} << QList<int>{0};
    QTest::newRow("Neu on a row still held")
        << QStringList{"Er\u00F6ffnung 1 A", "Neu 1 B"} << QList<int>{0, 1}
        << QStringList{"A (gel\u00F6scht)", "B"} << QList<int>{1};
    QTest::newRow("a deletion of a row never seen moves none")
        << QStringList{"Er\u00F6ffnung 1 A", "L\u00F6schung 3 Z", "Zeitnahme 1 A"}
        << QList<int>{0, 1, 0} << QStringList{"A", "Z (gel\u00F6scht)"} << QList<int>{0};
    QTest::newRow("a line of no row") << QStringList{"Zeitnahme 0 A", "Abgleich -1 B", "Neu 1 C"}
                                      << QList<int>{-1, -1, 0} << QStringList{"C"} << QList<int>{0};
}

void TestRunCorrection::projectTrail()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, projects);
    QFETCH(QList<int>, rows);

    ProjectTrail trail;
    QList<int> got;
    for (const QString &text : lines) {
        const ProjectId id = trail.add(lineOf(text));
        got << (id == noProject ? -1 : static_cast<int>(id));
    }
    QCOMPARE(got, ids);
    QStringList texts;
    for (const TrailProject &p : trail.projects())
        texts << projectText(p);
    QCOMPARE(texts, projects);
    QList<int> atRows;
    for (std::int32_t r = 1; trail.projectAt(r) != noProject; ++r) {
        atRows << static_cast<int>(trail.projectAt(r));
        QCOMPARE(trail.rowOf(trail.projectAt(r)), r);
    }
    QCOMPARE(atRows, rows);
    // Projects that hold no row are at none.
    for (std::size_t id = 0; id < trail.projects().size(); ++id)
        QCOMPARE(trail.rowOf(id) == 0, trail.projects()[id].deleted);
}

void TestRunCorrection::runList_data()
{
    QTest::addColumn<std::vector<HistoryLine>>("lines");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<int>("unmatched");

    const auto K = HistoryKind::Correction;
    const auto S = HistoryKind::Cancellation;
    const auto Z = HistoryKind::Run;
    const auto open = [](std::int32_t row, const QByteArray &name) {
        return runLine(HistoryKind::Opening, row, name, "07:00", "07:00", 0);
    };
    QTest::newRow("a change: the Korrektur stands where its line stands")
        << std::vector<HistoryLine>{open(1, "A"), runLine(Z, 1, "A", "11:31", "15:35", 245),
                                    runLine(Z, 1, "A", "16:00", "16:30", 31),
                                    runLine(S, 1, "A", "11:31", "15:35", -245),
                                    runLine(K, 1, "A", "11:31", "13:35", 125)}
        << QStringList{"0 16:00-16:30 31 Zeitnahme line 4", "0 11:31-13:35 125 Korrektur line 6"}
        << 0;
    QTest::newRow("every kind of run; the other kinds none")
        << std::vector<HistoryLine>{open(1, "A"),
                                    runLine(HistoryKind::Recovery, 1, "A", "08:00", "08:10", 11),
                                    runLine(HistoryKind::LateEntry, 1, "A", "09:00", "09:45", 45),
                                    runLine(HistoryKind::Change, 1, "A", "10:00", "10:00", 0),
                                    runLine(HistoryKind::Reconciliation, 1, "A", "10:00", "10:00",
                                            0),
                                    runLine(K, 1, "A", "10:00", "10:05", 6)}
        << QStringList{"0 08:00-08:10 11 Nachbuchung line 3", "0 09:00-09:45 45 Nachtrag line 4",
                       "0 10:00-10:05 6 Korrektur line 7"}
        << 0;
    QTest::newRow("of two equal runs the first is cancelled")
        << std::vector<HistoryLine>{runLine(Z, 1, "A", "11:00", "12:00", 61),
                                    runLine(K, 1, "A", "11:00", "12:00", 61),
                                    runLine(S, 1, "A", "11:00", "12:00", -61)}
        << QStringList{"0 11:00-12:00 61 Korrektur line 3"} << 0;
    QTest::newRow("a Storno names project, times and count, all four")
        << std::vector<HistoryLine>{open(1, "A"),
                                    open(2, "B"),
                                    runLine(Z, 1, "A", "11:00", "12:00", 61),
                                    runLine(S, 2, "B", "11:00", "12:00", -61),
                                    runLine(S, 1, "A", "11:01", "12:00", -61),
                                    runLine(S, 1, "A", "11:00", "12:01", -61),
                                    runLine(S, 1, "A", "11:00", "12:00", -60),
                                    runLine(S, 1, "A", "11:00", "12:00", 61)}
        << QStringList{"0 11:00-12:00 61 Zeitnahme line 4"} << 5;
    QTest::newRow("the same run cancelled twice: the second names none")
        << std::vector<HistoryLine>{runLine(Z, 1, "A", "11:00", "12:00", 61),
                                    runLine(S, 1, "A", "11:00", "12:00", -61),
                                    runLine(S, 1, "A", "11:00", "12:00", -61)}
        << QStringList{} << 1;
    QTest::newRow("a Storno after a deletion moved the row up")
        << std::vector<HistoryLine>{open(1, "A"),
                                    open(2, "B"),
                                    runLine(Z, 2, "B", "11:00", "12:00", 61),
                                    runLine(Z, 1, "A", "11:00", "12:00", 61),
                                    runLine(HistoryKind::Deletion, 1, "A", "13:00", "13:00", 0),
                                    runLine(S, 1, "B", "11:00", "12:00", -61)}
        << QStringList{"0 11:00-12:00 61 Zeitnahme line 5 (gel\u00F6scht)"} << 0;
    QTest::newRow("a run across midnight, corrected")
        << std::vector<HistoryLine>{runLine(Z, 1, "A", "23:30", "2026-11-03 00:40", 71),
                                    runLine(S, 1, "A", "23:30", "2026-11-03 00:40", -71),
                                    runLine(K, 1, "A", "23:30", "2026-11-03 01:10", 101)}
        << QStringList{"0 23:30-2026-11-03 01:10 101 Korrektur line 4"} << 0;
}

void TestRunCorrection::runList()
{
    QFETCH(std::vector<HistoryLine>, lines);
    QFETCH(QStringList, runs);
    QFETCH(int, unmatched);

    const RunList list = runListOf(lines);
    QCOMPARE(runTexts(list), runs);
    QCOMPARE(list.unmatchedCancellations, std::uint64_t(unmatched));
    // Each run is its newest line as written.
    for (const Run &r : list.runs)
        QVERIFY(r.line == lines[r.lineNumber - 2]);

    // The same read from a file, with a damaged line at the front: the
    // numbers are the file's.
    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    QByteArray bytes = bomAndHeader() + "kaputt\r\n";
    for (const HistoryLine &l : lines)
        bytes += encoded(l);
    QVERIFY(writeFileBytes(path, bytes));
    const RunList read = readRunList(path.toStdString());
    QCOMPARE(read.linesDamaged, std::uint64_t(1));
    QCOMPARE(read.runs.size(), list.runs.size());
    for (std::size_t i = 0; i < read.runs.size(); ++i) {
        QCOMPARE(read.runs[i].lineNumber, list.runs[i].lineNumber + 1);
        QVERIFY(read.runs[i].line == list.runs[i].line);
    }
}

// The runs of a day, for the window that shows one day at a time.
void TestRunCorrection::runsOfADay_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QList<int>>("runs");
    QTest::newRow("1 November") << "2026-11-01" << QList<int>{0, 1};
    QTest::newRow("2 November") << "2026-11-02" << QList<int>{1, 2, 3};
    QTest::newRow("3 November") << "2026-11-03" << QList<int>{4};
    QTest::newRow("4 November") << "2026-11-04" << QList<int>{};
}

void TestRunCorrection::runsOfADay()
{
    QFETCH(QString, day);
    QFETCH(QList<int>, runs);
    const auto Z = HistoryKind::Run;
    const RunList list = runListOf({
        runLine(Z, 1, "A", "2026-11-01 22:00", "2026-11-02 00:00", 121), // ends at midnight
        runLine(Z, 1, "A", "2026-11-01 23:30", "2026-11-02 00:40", 71),  // across it
        runLine(Z, 1, "A", "2026-11-02 09:00", "2026-11-02 09:00", 1),   // no minutes
        runLine(Z, 1, "A", "2026-11-02 23:59", "2026-11-03 00:00", 2),
        runLine(Z, 1, "A", "2026-11-03 00:00", "2026-11-03 00:00", 1),
    });
    CivilDate d;
    QVERIFY(parseIsoDate(day.toStdString(), d));
    QList<int> got;
    for (const std::size_t i : list.touchingDay(d))
        got << static_cast<int>(i);
    QCOMPARE(got, runs);
}

QTEST_GUILESS_MAIN(TestRunCorrection)
#include "tst_runcorrection.moc"
