#include "csvfield.h"
#include "filesituations.h"
#include "historyfile.h"
#include "historytestlines.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// A real spreadsheet reads the history: gnumeric's ssconvert opens
// taktomat-verlauf.csv as a spreadsheet would (guessing the separator from the
// file) and writes the cells back out raw. The columns, the umlauts, the
// quoted names and the note of the last column must come through, the numbers as numbers and the
// times as date-time values.

namespace
{

QList<QStringList> rowsOf(const QByteArray &text)
{
    QList<QStringList> rows;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const std::string record = line.toStdString();
        std::vector<std::string_view> fields;
        std::string unquoted;
        if (!splitCsvRecord(record, fields, unquoted))
            return {};
        QStringList row;
        for (const std::string_view f : fields)
            row << QString::fromUtf8(f.data(), qsizetype(f.size()));
        rows << row;
    }
    return rows;
}

// The spreadsheet's day number: days since 1899-12-30, the time as a fraction.
double serialOf(const char *iso)
{
    const LocalDateTime t = at(iso);
    return double(t.date.dayNumber() - CivilDate{1899, 12, 30}.dayNumber()) +
           (t.hour * 60 + t.minute) / 1440.0;
}

} // namespace

class TestHistorySpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void ssconvertReadsHistory();
};

void TestHistorySpreadsheet::ssconvertReadsHistory()
{
    QTemporaryDir dir;
    const QString history = dir.filePath("taktomat-verlauf.csv");
    HistoryLine corrected =
        historyLine("2026-12-16 11:31", "2026-12-16 13:35", HistoryKind::Correction, 3,
                    "M\xFCller & S\xF6hne", 125, 105, 240);
    corrected.note = "Angebot; \"Entwurf\" \xE2\x82\xAC";
    HistoryFile(history.toStdString())
        .append({historyLine("2026-12-14 09:05", "2026-12-14 10:12", HistoryKind::Run, 3,
                             "M\xFCller & S\xF6hne", 67, 120, 195),
                 historyLine("2026-12-14 11:00", "2026-12-14 11:00", HistoryKind::Change, 2,
                             "Bau; \"Phase 2\"", 0, 300, 240, 10, 30),
                 historyLine("2026-12-01 07:00", "2026-12-01 07:00", HistoryKind::Opening, 1,
                             "Caf\xE9 <Nord>", 0, 0, 900),
                 historyLine("2026-12-15 16:30", "2026-12-15 16:30", HistoryKind::Deletion, 4,
                             "Stra\xDF"
                             "e",
                             0, 45, 0),
                 corrected});

    const QString out = dir.filePath("gelesen.txt");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path()); // gnumeric keeps its settings there
    p.setProcessEnvironment(env);
    p.start("ssconvert", {"--export-type=Gnumeric_stf:stf_assistant", "-O",
                          "separator=; format=raw eol=unix quoting-mode=auto", history, out});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

    const QList<QStringList> rows = rowsOf(fileBytes(out));
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0],
             (QStringList{"Beginn", "Ende", "Art", "Zeile", "Projekt", "Minuten gezählt", "vorher",
                          "nachher", "Arbeitseinheit", "Summenrundung", "Notiz"}));
    const QList<QStringList> texts = {
        {"Zeitnahme", "3", "Müller & Söhne", "67", "120", "195", "15", "60", ""},
        {"Änderung", "2", "Bau; \"Phase 2\"", "0", "300", "240", "10", "30", ""},
        {"Eröffnung", "1", "Café <Nord>", "0", "0", "900", "15", "60", ""},
        {"Löschung", "4", "Straße", "0", "45", "0", "15", "60", ""},
        {"Korrektur", "3", "Müller & Söhne", "125", "105", "240", "15", "60",
         "Angebot; \"Entwurf\" €"},
    };
    const char *const begins[] = {"2026-12-14 09:05", "2026-12-14 11:00", "2026-12-01 07:00",
                                  "2026-12-15 16:30", "2026-12-16 11:31"};
    const char *const ends[] = {"2026-12-14 10:12", "2026-12-14 11:00", "2026-12-01 07:00",
                                "2026-12-15 16:30", "2026-12-16 13:35"};
    for (int i = 0; i < 5; ++i) {
        const QStringList &row = rows[i + 1];
        QCOMPARE(row.size(), 11); // a line without a note: its last cell empty
        QCOMPARE(row.mid(2), texts[i]);
        // Raw cells of dates are day numbers: the times were read as times.
        bool ok = false;
        QVERIFY2(qAbs(row[0].toDouble(&ok) - serialOf(begins[i])) < 1e-6 && ok, qPrintable(row[0]));
        QVERIFY2(qAbs(row[1].toDouble(&ok) - serialOf(ends[i])) < 1e-6 && ok, qPrintable(row[1]));
    }
}

// Without ssconvert the test cannot run: CTest shows it as skipped (77).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable("ssconvert").isEmpty()) {
        std::fputs("ssconvert (Debian package gnumeric) is not installed\n", stderr);
        return 77;
    }
    TestHistorySpreadsheet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyspreadsheet.moc"
