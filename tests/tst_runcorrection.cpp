/*
 * Exercises the model that turns the time-keeping history into runs and produces the lines that
 * correct them. ProjectTrail follows projects line by line through rows, renames, deletions and
 * reused names. runListOf and readRunList build the runs that remain once each Storno has
 * cancelled its run. changeRunTimes, deleteRun, addRun, splitRun, setRunNote and undoCorrection
 * each return a Correction whose lines are appended to the history. Most tests start from
 * november(), render results as short texts through runText and lineText, and replay the grown
 * history through bookedPerRow so that the minutes a correction reports must equal what that
 * replay books.
 */
#include "filesituations.h"
#include "historycheck.h"
#include "historytestlines.h"
#include "projecttrail.h"
#include "runcorrection.h"
#include "runlist.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timingrun.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

// Registers the vector type with Qt's meta-type system so QTest data columns, as in runList_data,
// can carry a whole history.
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
    // Splitting on single spaces gives the kind word, then the row, then the name's words, which
    // are joined back below so names with spaces such as "A GmbH" stay whole.
    const QStringList parts = text.split(' ');
    // Built with kind Run and an empty name, both replaced below; the row comes from toInt, which
    // gives 0 for a missing or non-numeric word, so data rows can use 0 or -1 for a line of no
    // row.
    HistoryLine l = historyLine("2026-11-02 09:00", "2026-11-02 09:00", HistoryKind::Run,
                                parts.value(1).toInt(), "", 0, 0, 0);
    // qFatal ends the whole test run, so a misspelled kind word in the data cannot pass silently
    // as a Run line.
    if (!kindFromWord(parts.value(0).toStdString(), l.kind))
        qFatal("unknown kind in %s", qPrintable(text));
    // A name that utf8ToCp1252 rejects also ends the run instead of leaving an empty name.
    if (!utf8ToCp1252(parts.mid(2).join(' ').toStdString(), l.name))
        qFatal("bad name in %s", qPrintable(text));
    return l;
}

// "ölwerk > Ölwerk (gelöscht)": a project's names and whether it holds no row.
QString projectText(const TrailProject &p)
{
    QStringList names;
    // The names go back through cp1252ToUtf8 so they compare with the data's UTF-8 literals; their
    // order is the project's own, oldest first, as the rename cases show.
    for (const std::string &n : p.names)
        names << QString::fromStdString(cp1252ToUtf8(n));
    // The deleted marker comes once, after all names, e.g. "A (gelöscht)" for a project whose row
    // was deleted or taken over.
    return names.join(" > ") + (p.deleted ? " (gel\u00F6scht)" : "");
}

// A run line of `kind` on 2 November 2026 ("11:31") or at a full date-time.
HistoryLine runLine(HistoryKind kind, std::int32_t row, const QByteArray &name, const char *begin,
                    const char *end, std::int32_t counted, std::int32_t before = 0,
                    std::int32_t after = 0)
{
    // A five-character time such as "11:31" gets the day 2026-11-02 put in front; anything longer
    // is taken as a full date-time, which is how runs across midnight give their end.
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
        // iso() yields e.g. "2026-11-02 11:31"; mid(11) drops the date and space only on 2
        // November, so a time on another day, like the end "2026-11-03 00:40", is shown in full.
        return QString::fromStdString(t.iso()).mid(t.date == CivilDate{2026, 11, 2} ? 11 : 0);
    };
    // The project is the trail's id, not the row, and the line is the run's number in the history
    // file, the first history line being number 2.
    return QString("%1 %2-%3 %4 %5 line %6%7")
        .arg(r.project)
        .arg(time(r.line.begin), time(r.line.end))
        .arg(r.line.counted)
        .arg(kindWord(r.line.kind))
        .arg(r.lineNumber)
        .arg(r.projectDeleted ? " (gel\u00F6scht)" : "");
}

// "Storno 11:31-15:35 -245 360>105 /Notiz": a written line's kind, times,
// count, vorher and nachher, and its note if it has one.
QString lineText(const HistoryLine &l)
{
    const auto time = [](const LocalDateTime &t) {
        return QString::fromStdString(t.iso()).mid(t.date == CivilDate{2026, 11, 2} ? 11 : 0);
    };
    // vorher and nachher are the row's minutes before and after the line; "360>105" on a Storno
    // means it took the row from 360 down to 105.
    return QString("%1 %2-%3 %4 %5>%6")
               .arg(kindWord(l.kind), time(l.begin), time(l.end))
               .arg(l.counted)
               .arg(l.before)
               .arg(l.after) +
           (l.note.empty() ? QString() : " /" + QString::fromStdString(l.note));
}

// November: two projects, a forgotten lunch among Ölwerk's runs and a run
// of Bäckerei's across midnight. Row 1 holds 360 minutes, row 2 150.
const QByteArray oelwerk = "\xD6lwerk";
// The c after the hex byte is written as its own escape because a hex escape runs on through every
// hex digit, and c is one.
const QByteArray baeckerei = "B\xE4\x63kerei";

// Each line gives begin, end, kind, row, name, counted, vorher, nachher, unit and step; every run
// line's vorher is its row's nachher from the line before, so row 1 chains 60>105>360 and row 2
// 0>70>150.
std::vector<HistoryLine> november()
{
    const auto Z = HistoryKind::Run;
    const auto O = HistoryKind::Opening;
    return {
        historyLine("2026-11-01 07:00", "2026-11-01 07:00", O, 1, oelwerk, 0, 0, 60, 15, 60),
        historyLine("2026-11-01 07:00", "2026-11-01 07:00", O, 2, baeckerei, 0, 0, 0, 10, 30),
        // up(60 + 45, 15) = 105
        historyLine("2026-11-02 09:00", "2026-11-02 09:44", Z, 1, oelwerk, 45, 60, 105, 15, 60),
        // up(105 + 245, 15) = 360
        historyLine("2026-11-02 11:31", "2026-11-02 15:35", Z, 1, oelwerk, 245, 105, 360, 15, 60),
        // up(0 + 61, 10) = 70
        historyLine("2026-11-02 16:00", "2026-11-02 17:00", Z, 2, baeckerei, 61, 0, 70, 10, 30),
        // up(70 + 71, 10) = 150
        historyLine("2026-11-02 23:30", "2026-11-03 00:40", Z, 2, baeckerei, 71, 70, 150, 10, 30),
    };
}

// The project at `row` as the table holds it after `lines`.
ProjectNow projectNow(const std::vector<HistoryLine> &lines, std::int32_t row)
{
    // bookedPerRow replays the lines and returns minutes by row, index 0 for row 1; only rows 1
    // and 2 exist in these tests, and the 64-bit count is narrowed to the 32-bit field.
    const std::int32_t rowMinutes =
        static_cast<std::int32_t>(bookedPerRow(lines)[static_cast<std::size_t>(row - 1)]);
    // Unit and step are fixed per row to match november()'s opening lines; only the minutes come
    // from the replay, so a hand change added to the lines shows up here.
    return row == 1 ? ProjectNow{1, oelwerk.toStdString(), rowMinutes, 15, 60}
                    : ProjectNow{2, baeckerei.toStdString(), rowMinutes, 10, 30};
}

LocalDateTime timeOf(const QString &text)
{
    // Same day rule as runLine: "11:31" means 11:31 on 2 November, longer text is parsed by at()
    // as given.
    return at((text.size() == 5 ? "2026-11-02 " + text : text).toUtf8().constData());
}

// The correction named `action` of the run at place `run` of `list`.
Correction corrected(const QString &action, const RunList &list, int run, const ProjectNow &now,
                     const QString &from, const QString &to, const QString &note)
{
    // The run is looked up for every action, "add" too, which does not use it, so `run` must be a
    // valid index into list.runs even where it stands for a row.
    const HistoryLine &line = list.runs[static_cast<std::size_t>(run)].line;
    if (action == "times")
        return changeRunTimes(line, now, timeOf(from), timeOf(to));
    if (action == "delete")
        return deleteRun(line, now);
    if (action == "add")
        return addRun(now, timeOf(from), timeOf(to), note.toStdString());
    if (action == "split")
        return splitRun(line, now, timeOf(from), timeOf(to));
    if (action == "note")
        return setRunNote(line, now, note.toStdString());
    // An unknown action ends the test run rather than returning.
    qFatal("no such action %s", qPrintable(action));
}

// Renders the runs in list order, which the runList cases show follows their line numbers.
QStringList runTexts(const RunList &list)
{
    QStringList texts;
    for (const Run &r : list.runs)
        texts << runText(r);
    return texts;
}

} // namespace

// QtTest runs each private slot as a test, once for each data row its _data slot adds with newRow;
// QFETCH in the slot reads that row's columns by name.
class TestRunCorrection : public QObject
{
    Q_OBJECT

private slots:
    void projectTrail_data();
    void projectTrail();
    void trailLabels_data();
    void trailLabels();
    void runList_data();
    void runList();
    void runsOfADay_data();
    void runsOfADay();
    void corrections_data();
    void corrections();
    void correctedAgain_data();
    void correctedAgain();
    void refused_data();
    void refused();
    void overlap_data();
    void overlap();
    void longRuns_data();
    void longRuns();
    void startMovedBackDuringARun_data();
    void startMovedBackDuringARun();
};

void TestRunCorrection::projectTrail_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("ids");       // each line's project, -1 for none
    QTest::addColumn<QStringList>("projects"); // each project's names in order
    QTest::addColumn<QList<int>>("rows");      // the project at each row at the end

    // Änderung renames the project at row 1 rather than starting another, so all four lines share
    // id 0 and both spellings stay on it.
    QTest::newRow("rename") << QStringList{"Neu 1 \u00F6lwerk", "Zeitnahme 1 \u00F6lwerk",
                                           "\u00C4nderung 1 \u00D6lwerk", "Zeitnahme 1 \u00D6lwerk"}
                            << QList<int>{0, 0, 0, 0} << QStringList{"\u00F6lwerk > \u00D6lwerk"}
                            << QList<int>{0};
    // Going back to an earlier name adds it again to the names, while an Änderung to the name
    // already held adds none: three names from four lines.
    QTest::newRow("a name given back")
        << QStringList{"Er\u00F6ffnung 1 A", "\u00C4nderung 1 B", "\u00C4nderung 1 A",
                       "\u00C4nderung 1 A"}
        << QList<int>{0, 0, 0, 0} << QStringList{"A > B > A"} << QList<int>{0};
    // Two rows of one name stay two projects; lines go by row, so the Zeitnahme at row 2 belongs
    // to id 1.
    QTest::newRow("two projects sharing a name")
        << QStringList{"Neu 1 \u00D6lwerk", "Neu 2 \u00D6lwerk", "Zeitnahme 2 \u00D6lwerk",
                       "Zeitnahme 1 \u00D6lwerk"}
        << QList<int>{0, 1, 1, 0} << QStringList{"\u00D6lwerk", "\u00D6lwerk"} << QList<int>{0, 1};
    // After the Löschung, a Neu at the freed row 1 starts project 1 although the name matches;
    // project 0 stays, deleted.
    QTest::newRow("deleted and made anew under the same name")
        << QStringList{"Neu 1 A", "Zeitnahme 1 A", "L\u00F6schung 1 A", "Neu 1 A", "Zeitnahme 1 A"}
        << QList<int>{0, 0, 0, 1, 1} << QStringList{"A (gel\u00F6scht)", "A"} << QList<int>{1};
    // Deleting row 2 moves C from row 3 to row 2, so the later Zeitnahme 2 C joins C's id 2, and
    // Neu 3 D finds row 3 free: the rows end as A, C, D.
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
    // A run line on an unseen row makes a project there; the Abgleich and Storno at row 2 with the
    // same name keep X, so rows end with Y at row 1 and X at row 2.
    QTest::newRow("a row first seen on a run line")
        << QStringList{"Zeitnahme 2 X", "Er\u00F6ffnung 1 Y", "Abgleich 2 X", "Storno 2 X"}
        << QList<int>{0, 1, 0, 0} << QStringList{"X", "Y"} << QList<int>{1, 0};
    // B at row 1 replaces A, marking A deleted; an Abgleich at row 2, where nothing stood, starts
    // C.
    QTest::newRow("another name on an Abgleich is another project")
        << QStringList{"Er\u00F6ffnung 1 A", "Abgleich 1 B", "Zeitnahme 1 B", "Abgleich 2 C"}
        << QList<int>{0, 1, 1, 2} << QStringList{"A (gel\u00F6scht)", "B", "C"} << QList<int>{1, 2};
    QTest::newRow("the same name on an Eröffnung keeps it")
        << QStringList{"Neu 1 A", "Er\u00F6ffnung 1 A", "Korrektur 1 A"} << QList<int>{0, 0, 0}
        << QStringList{"A"} << QList<int>{0};
    // A run line carrying another name on the same row counts as a rename, and the following
    // Nachtrag stays with that project.
    QTest::newRow("a run line under a new name: a rename the crash took")
        << QStringList{"Neu 1 A", "Nachbuchung 1 A GmbH", "Nachtrag 1 A GmbH"}
        << QList<int>{0, 0, 0} << QStringList{"A > A GmbH"} << QList<int>{0};
    // Neu on a row a project already holds ends that project and starts B there.
    QTest::newRow("Neu on a row still held")
        << QStringList{"Er\u00F6ffnung 1 A", "Neu 1 B"} << QList<int>{0, 1}
        << QStringList{"A (gel\u00F6scht)", "B"} << QList<int>{1};
    // The Löschung of row 3, never seen, still makes a project Z with id 1, deleted at once, and
    // leaves A at row 1.
    QTest::newRow("a deletion of a row never seen moves none")
        << QStringList{"Er\u00F6ffnung 1 A", "L\u00F6schung 3 Z", "Zeitnahme 1 A"}
        << QList<int>{0, 1, 0} << QStringList{"A", "Z (gel\u00F6scht)"} << QList<int>{0};
    // X at row 2147483647 becomes id 1 and the row 99999 line joins it by name; B takes row 2; the
    // Löschung at 70000 ends X, the Storno after it starts id 3 already deleted, and Neu 80000
    // starts id 4, which the Nachtrag joins by name. None of ids 1, 3 and 4 holds a row at the
    // end, so the rows read A, B.
    QTest::newRow("rows far past the others go by their names")
        << QStringList{"Er\u00F6ffnung 1 A", "Zeitnahme 2147483647 X", "Zeitnahme 99999 X",
                       "Zeitnahme 2 B",      "L\u00F6schung 70000 X",  "Storno 70000 X",
                       "Neu 80000 X",        "Nachtrag 2147483647 X"}
        << QList<int>{0, 1, 1, 2, 1, 3, 4, 4}
        << QStringList{"A", "X (gel\u00F6scht)", "B", "X (gel\u00F6scht)", "X (gel\u00F6scht)"}
        << QList<int>{0, 2};
    // Rows 0 and -1 are no rows: add returns noProject and makes no project, so C gets id 0.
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
        // noProject is written as -1 so the ids compare with the data column.
        got << (id == noProject ? -1 : static_cast<int>(id));
    }
    QCOMPARE(got, ids);
    QStringList texts;
    for (const TrailProject &p : trail.projects())
        texts << projectText(p);
    QCOMPARE(texts, projects);
    QList<int> atRows;
    // Walks rows up from 1 until one holds no project, so the held rows must have no gap, and each
    // must map back to its row through rowOf.
    for (std::int32_t r = 1; trail.projectAt(r) != noProject; ++r) {
        atRows << static_cast<int>(trail.projectAt(r));
        QCOMPARE(trail.rowOf(trail.projectAt(r)), r);
    }
    QCOMPARE(atRows, rows);
    // Projects that hold no row are at none.
    for (std::size_t id = 0; id < trail.projects().size(); ++id)
        QCOMPARE(trail.rowOf(id) == 0, trail.projects()[id].deleted);

    // The trail of the newest names follows the same projects, and keeps
    // each one's last name alone.
    ProjectTrail lean(ProjectTrail::Names::NewestOnly);
    QList<int> leanIds;
    for (const QString &text : lines) {
        const ProjectId id = lean.add(lineOf(text));
        leanIds << (id == noProject ? -1 : static_cast<int>(id));
    }
    QCOMPARE(leanIds, ids);
    QCOMPARE(lean.projects().size(), trail.projects().size());
    for (std::size_t id = 0; id < lean.projects().size(); ++id) {
        // NewestOnly keeps a single name per project, which must equal the newest name of the full
        // trail.
        QCOMPARE(lean.projects()[id].names.size(), std::size_t(1));
        QCOMPARE(lean.projects()[id].newestName(), trail.projects()[id].newestName());
        QCOMPARE(lean.projects()[id].deleted, trail.projects()[id].deleted);
    }
    // Both trails must place the same project at every row up to the full trail's rowCount.
    for (std::int32_t r = 1; r <= trail.rowCount(); ++r)
        QCOMPARE(lean.projectAt(r), trail.projectAt(r));
}

// Each project's label, by id: projects of one name numbered by the first
// line that gave each of them the name.
void TestRunCorrection::trailLabels_data()
{
    QTest::addColumn<QStringList>("lines");
    // One label per project id, in id order, converted back to UTF-8 for comparison.
    QTest::addColumn<QStringList>("labels");
    // The second project of a name gets " (2)"; the first keeps the bare name.
    QTest::newRow("two projects sharing a name")
        << QStringList{"Neu 1 \u00D6lwerk", "Neu 2 \u00D6lwerk", "Zeitnahme 2 \u00D6lwerk"}
        << QStringList{"\u00D6lwerk", "\u00D6lwerk (2)"};
    // A project made anew after a deletion counts as a second bearer of the name, though the first
    // no longer holds a row.
    QTest::newRow("deleted and made anew under the same name")
        << QStringList{"Neu 1 A", "L\u00F6schung 1 A", "Neu 1 A"} << QStringList{"A", "A (2)"};
    // The second to bear "B" stays "B (2)" when it takes "A" back and "B"
    // again; a name taken over from another project gets the next number.
    QTest::newRow("a name given back keeps its number")
        << QStringList{"Er\u00F6ffnung 1 A", "Er\u00F6ffnung 2 B", "\u00C4nderung 1 B",
                       "\u00C4nderung 1 A", "\u00C4nderung 1 B"}
        << QStringList{"B (2)", "B"};
    // Renaming project 0 away from X does not renumber project 1: it keeps "X (2)" even though no
    // other X remains.
    QTest::newRow("one of a name renamed apart: the other keeps its number")
        << QStringList{"Neu 1 X", "Neu 2 X", "\u00C4nderung 1 Y"} << QStringList{"Y", "X (2)"};
    // The far row gives a second project even under the name that row 1 holds.
    QTest::newRow("rows far past the others")
        << QStringList{"Er\u00F6ffnung 1 X", "Zeitnahme 2147483647 X"} << QStringList{"X", "X (2)"};
}

void TestRunCorrection::trailLabels()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, labels);
    ProjectTrail trail;
    for (const QString &text : lines)
        trail.add(lineOf(text));
    QStringList got;
    for (ProjectId id = 0; id < trail.projects().size(); ++id)
        got << QString::fromStdString(cp1252ToUtf8(trail.label(id)));
    QCOMPARE(got, labels);
}

void TestRunCorrection::runList_data()
{
    QTest::addColumn<std::vector<HistoryLine>>("lines");
    QTest::addColumn<QStringList>("runs");
    // unmatched: how many Storno lines found no standing run to cancel.
    QTest::addColumn<int>("unmatched");

    const auto K = HistoryKind::Correction;
    const auto S = HistoryKind::Cancellation;
    const auto Z = HistoryKind::Run;
    // An Eröffnung of no minutes, there only to put a project at a row before its runs.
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
    // Each Storno differs from the run in one thing: row and name, begin, end, the count, or the
    // count's sign, +61 where -61 would match. All five stay unmatched and the run stands.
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
    // The first Storno takes the run; the second finds none left and is counted as unmatched.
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
    // The Korrektur ends on 3 November, so runText shows its end with the date while the begin
    // stays short.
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
    // QTemporaryDir removes the directory and the file in it when it goes out of scope.
    const QString path = dir.filePath("taktomat-verlauf.csv");
    // A header, one unreadable line, then the history: each history line sits one file line later
    // than in runListOf's numbering, and readRunList skips the bad line and counts it.
    QByteArray bytes = bomAndHeader() + "kaputt\r\n";
    for (const HistoryLine &l : lines)
        bytes += encoded(l);
    QVERIFY(writeFileBytes(path, bytes));
    const RunList read = readRunList(path.toStdString());
    QCOMPARE(read.linesDamaged, std::uint64_t(1));
    // Same runs in the same order; only the line number moves, by the one damaged line.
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
    // Run 0 ends at midnight and run 1 crosses it, so both touch 1 November.
    QTest::newRow("1 November") << "2026-11-01" << QList<int>{0, 1};
    // Run 0's end at 00:00 does not reach 2 November; run 1 does until 00:40, run 2 of no minutes
    // touches its day at 09:00, and run 3 from 23:59 to 00:00 touches 2 November.
    QTest::newRow("2 November") << "2026-11-02" << QList<int>{1, 2, 3};
    // Run 3 ending at 00:00 is not on 3 November, while run 4 of no minutes at 00:00 is: an end at
    // midnight belongs to the day before, a run of no minutes to its own instant.
    QTest::newRow("3 November") << "2026-11-03" << QList<int>{4};
    // No run reaches 4 November, so the list is empty.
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
    // touchingDay returns indexes into list.runs, in list order.
    for (const std::size_t i : list.touchingDay(d))
        got << static_cast<int>(i);
    QCOMPARE(got, runs);
}

// Each correction of the November fixture: the lines it writes, the row's
// minutes after them, the runs as they then stand; with `undo`, the same
// correction undone at once, and the lines of the undo.
void TestRunCorrection::corrections_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("run"); // its place in the list; for "add", the row
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<int>("byHand"); // minutes added to the row by hand first
    QTest::addColumn<QStringList>("lines");
    // minutes: the row's booked minutes the correction reports, checked again against the replay.
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QStringList>("runs"); // the runs of the changed project after it

    const QString morning = "0 09:00-09:44 45 Zeitnahme line 4";
    const QString lunch = "0 11:31-15:35 245 Zeitnahme line 5";
    const QString afternoon = "1 16:00-17:00 61 Zeitnahme line 6";
    const QString midnight = "1 23:30-2026-11-03 00:40 71 Zeitnahme line 7";

    // The run was the row's last: 360 - 120 = 240.
    QTest::newRow("shorten the forgotten lunch")
        << "times" << 1 << "11:31"
        << "13:35"
        << "" << false << 0
        << QStringList{"Storno 11:31-15:35 -245 360>105", "Korrektur 11:31-13:35 125 105>240"}
        << 240 << QStringList{morning, "0 11:31-13:35 125 Korrektur line 9"};
    // Booked from its own vorher 60: up(60 + 75, 15) - 60 = 75, 30 more.
    QTest::newRow("lengthen an earlier run")
        << "times" << 0 << "08:30"
        << "09:44"
        << "" << false << 0
        << QStringList{"Storno 09:00-09:44 -45 360>315", "Korrektur 08:30-09:44 75 315>390"} << 390
        << QStringList{lunch, "0 08:30-09:44 75 Korrektur line 9"};
    // 367 by hand: the run still books from its own vorher 60, not from
    // 367 - 45 = 322 (which would give up(322 + 75, 15) - 322 = 83).
    QTest::newRow("lengthen an earlier run after a change by hand")
        << "times" << 0 << "08:30"
        << "09:44"
        << "" << false << 7
        << QStringList{"Storno 09:00-09:44 -45 367>322", "Korrektur 08:30-09:44 75 322>397"} << 397
        << QStringList{lunch, "0 08:30-09:44 75 Korrektur line 10"};
    // 11:46 to 15:50 is 244 clock minutes like the old 11:31 to 15:35, the count stays 245, and
    // up(105 + 245, 15) = 360 again.
    QTest::newRow("move a run as a whole: it books the same")
        << "times" << 1 << "11:46"
        << "15:50"
        << "" << false << 0
        << QStringList{"Storno 11:31-15:35 -245 360>105", "Korrektur 11:46-15:50 245 105>360"}
        << 360 << QStringList{morning, "0 11:46-15:50 245 Korrektur line 9"};
    // Unit 10: up(70 + 101, 10) - 70 = 110.
    QTest::newRow("lengthen a run across midnight")
        << "times" << 3 << "23:30"
        << "2026-11-03 01:10"
        << "" << false << 0
        << QStringList{"Storno 23:30-2026-11-03 00:40 -71 150>70",
                       "Korrektur 23:30-2026-11-03 01:10 101 70>180"}
        << 180 << QStringList{afternoon, "1 23:30-2026-11-03 01:10 101 Korrektur line 9"};
    // 23:30 to 00:00 counts 31; up(70 + 31, 10) = 110, so the row ends 40 above its vorher 70.
    QTest::newRow("end a run across midnight at midnight")
        << "times" << 3 << "23:30"
        << "2026-11-03 00:00"
        << "" << false << 0
        << QStringList{"Storno 23:30-2026-11-03 00:40 -71 150>70",
                       "Korrektur 23:30-2026-11-03 00:00 31 70>110"}
        << 110 << QStringList{afternoon, "1 23:30-2026-11-03 00:00 31 Korrektur line 9"};
    // A Storno gives back what the run booked, 150 - 70 = 80, not its count 61, and no Korrektur
    // follows.
    QTest::newRow("delete") << "delete" << 2 << ""
                            << ""
                            << "" << false << 0 << QStringList{"Storno 16:00-17:00 -61 150>80"}
                            << 80 << QStringList{midnight};
    // 45 clock minutes from 150: up(195, 10) - 150 = 50.
    QTest::newRow("add a forgotten run")
        << "add" << 2 << "2026-11-04 10:00"
        << "2026-11-04 10:45"
        << "Ofen; \"neu\"" << false << 0
        << QStringList{"Nachtrag 2026-11-04 10:00-2026-11-04 10:45 45 150>200 /Ofen; \"neu\""}
        << 200
        << QStringList{afternoon, midnight,
                       "1 2026-11-04 10:00-2026-11-04 10:45 45 Nachtrag line 8"};
    // 245 - 60 = 185 counted, by 29 and 155 clock minutes: 29 and 156.
    // up(105 + 29, 15) - 105 = 30; up(135 + 156, 15) - 135 = 165.
    QTest::newRow("split: a break taken out")
        << "split" << 1 << "12:00"
        << "13:00"
        << "" << false << 0
        << QStringList{"Storno 11:31-15:35 -245 360>105", "Korrektur 11:31-12:00 29 105>135",
                       "Korrektur 13:00-15:35 156 135>300"}
        << 300
        << QStringList{morning, "0 11:31-12:00 29 Korrektur line 9",
                       "0 13:00-15:35 156 Korrektur line 10"};
    // 245 - 10 = 235 counted, by 117 and 117 clock minutes: 117.5 each, the
    // half up goes to the first part: 118 and 117.
    // up(105 + 118, 15) - 105 = 120; up(225 + 117, 15) - 225 = 120.
    QTest::newRow("split: an even share rounded half up")
        << "split" << 1 << "13:28"
        << "13:38"
        << "" << false << 0
        << QStringList{"Storno 11:31-15:35 -245 360>105", "Korrektur 11:31-13:28 118 105>225",
                       "Korrektur 13:38-15:35 117 225>345"}
        << 345
        << QStringList{morning, "0 11:31-13:28 118 Korrektur line 9",
                       "0 13:38-15:35 117 Korrektur line 10"};
    // A note alone still cancels and rewrites the run with the same count, so vorher and nachher
    // come out at 105 and 360 as before; the note keeps its line break.
    QTest::newRow("set a note")
        << "note" << 1 << ""
        << ""
        << "Mittag vergessen\r\nWartung" << false << 0
        << QStringList{"Storno 11:31-15:35 -245 360>105",
                       "Korrektur 11:31-15:35 245 105>360 /Mittag vergessen\r\nWartung"}
        << 360 << QStringList{morning, "0 11:31-15:35 245 Korrektur line 9"};

    QTest::newRow("undo the shortening")
        << "times" << 1 << "11:31"
        << "13:35"
        << "" << true << 0
        << QStringList{"Storno 11:31-13:35 -125 240>105", "Korrektur 11:31-15:35 245 105>360"}
        << 360 << QStringList{morning, "0 11:31-15:35 245 Korrektur line 11"};
    QTest::newRow("undo the split")
        << "split" << 1 << "12:00"
        << "13:00"
        << "" << true << 0
        << QStringList{"Storno 13:00-15:35 -156 300>135", "Storno 11:31-12:00 -29 135>105",
                       "Korrektur 11:31-15:35 245 105>360"}
        << 360 << QStringList{morning, "0 11:31-15:35 245 Korrektur line 13"};
    QTest::newRow("undo a deletion")
        << "delete" << 2 << ""
        << ""
        << "" << true << 0 << QStringList{"Korrektur 16:00-17:00 61 80>150"} << 150
        << QStringList{midnight, "1 16:00-17:00 61 Korrektur line 9"};
    // The Nachtrag is cancelled and nothing takes its place, so the row's runs are as before.
    QTest::newRow("undo a forgotten run")
        << "add" << 2 << "2026-11-04 10:00"
        << "2026-11-04 10:45"
        << "" << true << 0 << QStringList{"Storno 2026-11-04 10:00-2026-11-04 10:45 -45 200>150"}
        << 150 << QStringList{afternoon, midnight};
    // Setting "neu" on a run without a note, then undoing: the Storno carries the note of the
    // Korrektur it cancels, and the new Korrektur has none again.
    QTest::newRow("undo a note: the old note comes back")
        << "note" << 0 << ""
        << ""
        << "neu" << true << 0
        << QStringList{"Storno 09:00-09:44 -45 360>315 /neu", "Korrektur 09:00-09:44 45 315>360"}
        << 360 << QStringList{lunch, "0 09:00-09:44 45 Korrektur line 11"};
}

void TestRunCorrection::corrections()
{
    QFETCH(QString, action);
    QFETCH(int, run);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, note);
    QFETCH(bool, undo);
    QFETCH(int, byHand);
    QFETCH(QStringList, lines);
    QFETCH(int, minutes);
    QFETCH(QStringList, runs);

    std::vector<HistoryLine> history = november();
    // The run list before any change; `run` indexes its runs.
    const RunList before = runListOf(history);
    // For "add" the run column is the row itself; otherwise the row is where the run's project
    // stands now.
    const std::int32_t row =
        action == "add" ? run : before.trail.rowOf(before.runs[std::size_t(run)].project);
    if (byHand != 0) {
        const ProjectNow now = projectNow(history, row);
        // A Change line raises the row's minutes by byHand, vorher and nachher taken from the
        // replayed table, so the correction's Storno then starts from the raised total, e.g. 367
        // instead of 360.
        history.push_back(historyLine("2026-11-05 08:00", "2026-11-05 08:00", HistoryKind::Change,
                                      row, QByteArray::fromStdString(now.name), 0, now.minutes,
                                      now.minutes + byHand, now.taktRund, now.sumRund));
    }
    // Only rows 1 and 2 exist, so 3 - row is the row the correction must leave alone; its minutes
    // are read before any correction line is added.
    const std::int32_t otherRow = 3 - row;
    const std::int64_t otherMinutes = bookedPerRow(history)[std::size_t(otherRow - 1)];

    // The run comes from `before`, read without the Change line, which holds no run and so shifts
    // no index; ProjectNow is read from the history that includes it.
    Correction c = corrected(action, before, run, projectNow(history, row), from, to, note);
    // For undo, the correction's lines enter the history first, the table must then show the
    // minutes the correction reported, and c is replaced by the undo built from those lines and
    // that table.
    if (undo) {
        history.insert(history.end(), c.lines.begin(), c.lines.end());
        ProjectNow now = projectNow(history, row);
        QCOMPARE(now.minutes, c.minutes);
        c = undoCorrection(c.lines, now);
    }
    QStringList texts;
    for (const HistoryLine &l : c.lines) {
        texts << lineText(l);
        // The project's row and name now; the unit and step of the run, or
        // for a forgotten run of the project.
        QCOMPARE(l.row, row);
        QCOMPARE(l.name, projectNow(history, row).name);
        QCOMPARE(l.taktRund, row == 1 ? 15 : 10);
        QCOMPARE(l.sumRund, row == 1 ? 60 : 30);
    }
    QCOMPARE(texts, lines);
    QCOMPARE(c.minutes, minutes);

    // The history replayed as the start-up check does gives the table's
    // minutes: the row's new ones, the other row's unchanged.
    history.insert(history.end(), c.lines.begin(), c.lines.end());
    // Replaying the whole history must give exactly two rows: the corrected one at the reported
    // minutes, the other unchanged.
    const std::vector<std::int64_t> booked = bookedPerRow(history);
    QCOMPARE(booked.size(), std::size_t(2));
    QCOMPARE(booked[std::size_t(row - 1)], std::int64_t(minutes));
    QCOMPARE(booked[std::size_t(otherRow - 1)], otherMinutes);

    const RunList after = runListOf(history);
    // Every Storno the correction or undo wrote must find its run when the history is read again.
    QCOMPARE(after.unmatchedCancellations, std::uint64_t(0));
    QStringList projectRuns;
    // Only runs whose line is on the corrected row are compared, so the other project's runs stay
    // out of the list.
    for (const Run &r : after.runs)
        if (r.line.row == row)
            projectRuns << runText(r);
    QCOMPARE(projectRuns, runs);
}

// A "Korrektur" whose vorher is not where its run began (the row was changed
// by hand in between): a correction that keeps its count keeps what it
// booked, where the rule from that vorher would book more.
void TestRunCorrection::correctedAgain_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("lines");

    // Its vorher 322: up(322 + 75, 15) - 322 would be 83.
    QTest::newRow("a note") << "note"
                            << ""
                            << ""
                            << "Notiz"
                            << QStringList{"Storno 08:30-09:44 -75 397>322",
                                           "Korrektur 08:30-09:44 75 322>397 /Notiz"};
    // 08:00 to 09:14 keeps the 74 clock minutes, so the count stays 75 and the Korrektur books 75
    // again, 322>397.
    QTest::newRow("moved as a whole")
        << "times"
        << "08:00"
        << "09:14"
        << "" << QStringList{"Storno 08:30-09:44 -75 397>322", "Korrektur 08:00-09:14 75 322>397"};
    // 75 - 10 = 65 counted: 30 and 35. The second part books from the first
    // part's nachher 360, not from the run's vorher 322: up(360 + 35, 15) - 360.
    QTest::newRow("split") << "split"
                           << "09:00"
                           << "09:10"
                           << ""
                           << QStringList{"Storno 08:30-09:44 -75 397>322",
                                          "Korrektur 08:30-09:00 30 322>360",
                                          "Korrektur 09:10-09:44 35 360>405"};
}

void TestRunCorrection::correctedAgain()
{
    QFETCH(QString, action);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, note);
    QFETCH(QStringList, lines);

    std::vector<HistoryLine> history = november();
    // A hand change lifts row 1 from 360 to 367 before any correction, so the Korrektur written
    // next has vorher 322, not the run's 60.
    history.push_back(historyLine("2026-11-05 08:00", "2026-11-05 08:00", HistoryKind::Change, 1,
                                  oelwerk, 0, 360, 367, 15, 60));
    // The same lengthening as in corrections: Storno 367>322, then Korrektur 08:30-09:44 75
    // 322>397.
    const Correction first = changeRunTimes(runListOf(history).runs[0].line, projectNow(history, 1),
                                            timeOf("08:30"), timeOf("09:44"));
    history.insert(history.end(), first.lines.begin(), first.lines.end());
    const RunList list = runListOf(history);
    QCOMPARE(list.runs.back().line.kind, HistoryKind::Correction);
    const Correction again =
        corrected(action, list, int(list.runs.size() - 1), projectNow(history, 1), from, to, note);
    QStringList texts;
    for (const HistoryLine &l : again.lines)
        texts << lineText(l);
    QCOMPARE(texts, lines);
}

// Times out of order, a break not inside the run, a note too long: no lines.
void TestRunCorrection::refused_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("run");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("note");

    QTest::newRow("end before begin") << "times" << 1 << "11:31"
                                      << "11:30"
                                      << "";
    QTest::newRow("a forgotten run of no minutes") << "add" << 1 << "11:00"
                                                   << "11:00"
                                                   << "";
    // A break starting exactly at the run's begin 11:31 is refused, as is one ending exactly at
    // its end 15:35 below.
    QTest::newRow("a break from the run's begin") << "split" << 1 << "11:31"
                                                  << "12:00"
                                                  << "";
    QTest::newRow("a break to the run's end") << "split" << 1 << "15:00"
                                              << "15:35"
                                              << "";
    // A break of no minutes at 12:00 is refused although 12:00 lies inside the run.
    QTest::newRow("a break of no minutes") << "split" << 1 << "12:00"
                                           << "12:00"
                                           << "";
    // 16:00 to 16:10 lies after the run's end at 15:35.
    QTest::newRow("a break after the run") << "split" << 1 << "16:00"
                                           << "16:10"
                                           << "";
    // QString(501, c) builds a note of that many characters; the same length is refused for a
    // Nachtrag's note too.
    QTest::newRow("a note of 501 characters") << "note" << 1 << ""
                                              << "" << QString(501, QChar(0xE4));
    QTest::newRow("a forgotten run's note of 501 characters") << "add" << 1 << "11:00"
                                                              << "11:10" << QString(501, 'x');
}

void TestRunCorrection::refused()
{
    QFETCH(QString, action);
    QFETCH(int, run);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, note);
    const std::vector<HistoryLine> history = november();
    const RunList list = runListOf(history);
    // Each case must throw TaktomatError, any other outcome fails; row 1's ProjectNow serves both
    // the lunch run and the add.
    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             corrected(action, list, run, projectNow(history, 1), from, to, note));
}

// Whether a run from..to would share minutes with a standing run.
void TestRunCorrection::overlap_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("leaving");
    // leaving: indexes of runs left out of the check, such as the run being corrected;
    // overlapping: indexes of standing runs the span shares minutes with.
    QTest::addColumn<QList<int>>("overlapping");

    // The lunch run 1 is left out; 11:31 to 16:30 runs into the 16:00 run 2, although that run is
    // another project's.
    QTest::newRow("the lunch lengthened into the afternoon")
        << "11:31"
        << "16:30" << QList<int>{1} << QList<int>{2};
    // An end equal to the next run's begin shares no minute with it.
    QTest::newRow("ending as the next begins") << "11:31"
                                               << "16:00" << QList<int>{1} << QList<int>{};
    // 09:10 to 09:50 lies over run 0 only, which is left out, so nothing is found.
    QTest::newRow("the run itself is left out") << "09:10"
                                                << "09:50" << QList<int>{0} << QList<int>{};
    // 09:30 to 12:00 reaches into run 0, which ends 09:44, and run 1, which begins 11:31.
    QTest::newRow("inside a run, and over two") << "09:30"
                                                << "12:00" << QList<int>{} << QList<int>{0, 1};
    // 00:30 to 01:00 on 3 November meets the midnight run 3, which ends at 00:40.
    QTest::newRow("across midnight, of another project")
        << "2026-11-03 00:30"
        << "2026-11-03 01:00" << QList<int>{} << QList<int>{3};
    // A span of no minutes counts when it lies inside a run, 12:00 in run 1, but not at a run's
    // end, 15:35.
    QTest::newRow("no minutes, inside a run") << "12:00"
                                              << "12:00" << QList<int>{} << QList<int>{1};
    QTest::newRow("no minutes, at a run's end") << "15:35"
                                                << "15:35" << QList<int>{} << QList<int>{};
}

void TestRunCorrection::overlap()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, leaving);
    QFETCH(QList<int>, overlapping);
    // The runs of november(): 0 morning, 1 lunch, 2 afternoon, 3 midnight; runs 2 and 3 belong to
    // the other project.
    const RunList list = runListOf(november());
    std::vector<std::size_t> leave;
    for (const int i : leaving)
        leave.push_back(std::size_t(i));
    QList<int> got;
    // overlappingRuns returns run indexes in list order.
    for (const std::size_t i : overlappingRuns(list, timeOf(from), timeOf(to), leave))
        got << int(i);
    QCOMPARE(got, overlapping);
}

// A run typed in by hand asks first where it is longer than a day's work.
void TestRunCorrection::longRuns_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("question"); // "" for none
    // Exactly 12 hours asks nothing; one minute more asks, as the next case shows.
    QTest::newRow("12 hours") << "2026-11-02 08:00"
                              << "2026-11-02 20:00"
                              << "";
    QTest::newRow("12 hours and a minute")
        << "2026-11-02 08:00"
        << "2026-11-02 20:01"
        << "Die Zeitnahme dauert 12:01 Stunden. Trotzdem \u00fcbernehmen?";
    // Two hours across midnight asks nothing; the change of date alone is no reason.
    QTest::newRow("over one midnight") << "2026-11-02 23:00"
                                       << "2026-11-03 01:00"
                                       << "";
    // 23:00 on 30 November to 23:59 on 30 December is 30 days and 59 minutes, shown as 720:59: the
    // hours are not wrapped at 24.
    QTest::newRow("a slip of a month")
        << "2026-11-30 23:00"
        << "2026-12-30 23:59"
        << "Die Zeitnahme dauert 720:59 Stunden. Trotzdem \u00fcbernehmen?";
    // An end before the begin yields no question.
    QTest::newRow("an end before the beginning is no long run") << "2026-11-02 10:00"
                                                                << "2026-11-01 09:00"
                                                                << "";
}

void TestRunCorrection::longRuns()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, question);
    // An empty result means no question is due; otherwise the question is Windows-1252 text,
    // converted for comparison.
    const auto asked = longRunQuestion(timeOf(from), timeOf(to));
    QCOMPARE(asked ? QString::fromStdString(cp1252ToUtf8(*asked)) : QString(), question);
}

// "Beginn vorverlegen" while the lunch is still running (booked 105, unit
// 15, started 11:31, 44 ticks): the counter takes the minutes moved, and the
// stop books from there.
void TestRunCorrection::startMovedBackDuringARun_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("start");
    // counter: the minute counter after the move; booked: what stopping then would book.
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("booked");

    // With nothing moved the counter stays 150, already a multiple of 15, so it books 150.
    QTest::newRow("not at all") << 0 << "2026-11-02 11:31" << 150 << 150;
    // Moving the start 4 minutes back to 11:27 adds 4 to the counter: 154, and up(154, 15) = 165.
    QTest::newRow("four minutes") << 4 << "2026-11-02 11:27" << 154 << 165;
    // 700 minutes back from 11:31 is 23:51 the day before; the counter becomes 150 + 700 = 850,
    // and up(850, 15) = 855.
    QTest::newRow("back over midnight") << 11 * 60 + 40 << "2026-11-01 23:51" << 850 << 855;
}

void TestRunCorrection::startMovedBackDuringARun()
{
    QFETCH(int, minutes);
    QFETCH(QString, start);
    QFETCH(int, counter);
    QFETCH(int, booked);

    // Seconds are the local minute number times 60, so every time in the test falls on a whole
    // minute and compares with startTime.
    const auto seconds = [](const char *iso) {
        return at(iso).minuteNumber() * 60; // a clock of local time for the test
    };
    // The row-1 project as november() has it after the morning run: 105 minutes, unit 15, step 60.
    projekt p;
    p.PName = oelwerk.toStdString();
    p.PMinuten = 105;
    p.TaktRund = 15;
    p.SumRund = 60;
    p.PNr = 1;
    // The run starts at 11:31, the lunch run's begin.
    TimingRun run = TimingRun::start(p, seconds("2026-11-02 11:31"));
    // 44 ticks, all at one clock reading 12:15, 44 minutes after 11:31; the counter then stands at
    // 150, as the "not at all" row shows.
    for (int i = 0; i < 44; ++i)
        run.tick(seconds("2026-11-02 12:15"));

    const TimingRun moved = startMovedBack(run, minutes);
    QCOMPARE(moved.minzaehler, counter);
    QCOMPARE(moved.startTime, seconds(start.toUtf8().constData()));
    // The last tick and bisher stay as they were, so only the start and the counter move, and
    // ticks() grows by exactly the minutes moved.
    QCOMPARE(moved.lastTick, run.lastTick);
    QCOMPARE(moved.bisher, run.bisher);
    QCOMPARE(moved.ticks(), run.ticks() + minutes);
    QCOMPARE(*moved.minutesToBook(), booked);
    // A negative number of minutes is refused with TaktomatError.
    QVERIFY_THROWS_EXCEPTION(TaktomatError, startMovedBack(run, -1));
}

// QTEST_GUILESS_MAIN supplies main without a GUI application; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRunCorrection)
#include "tst_runcorrection.moc"
