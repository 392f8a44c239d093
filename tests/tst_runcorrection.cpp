#include "historycheck.h"
#include "historytestlines.h"
#include "projecttrail.h"
#include "textcodec.h"

#include <QtTest>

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

} // namespace

class TestRunCorrection : public QObject
{
    Q_OBJECT

private slots:
    void projectTrail_data();
    void projectTrail();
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

QTEST_GUILESS_MAIN(TestRunCorrection)
#include "tst_runcorrection.moc"
