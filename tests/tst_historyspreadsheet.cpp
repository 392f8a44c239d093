#include "csvfield.h"
#include "filesituations.h"
#include "historyconversion.h"
#include "historyfile.h"
#include "historytestlines.h"
#include "taktomaterror.h"
#include "textcodec.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

// A real spreadsheet reads the history: gnumeric's ssconvert opens
// taktomat-verlauf.csv as a spreadsheet would (guessing the separator from the
// file) and writes the cells back out raw. The columns, the umlauts, the
// quoted names and the note of the last column must come through, the numbers
// as numbers and the times as date-time values.
//
// And the history reads what a spreadsheet saves back: every form of the
// same lines (separator, byte-order mark, Windows-1252, the dates, padded
// rows) reads as the lines this program wrote, written by hand here and by
// ssconvert itself.

enum class DateStyle { Iso, German, GermanShort, Gnumeric, TwoDigitYear };

struct Form {
    char separator = ';';
    bool bom = false;
    bool windows1252 = false;
    DateStyle dates = DateStyle::Iso;
    bool padded = true;    // every row eleven cells, an empty note too
    bool quoteAll = false; // every text cell in quotes, as gnumeric does
    const char *lineEnd = "\n";
    // A column "Betrag" a user added at this place (0: first), or none.
    int betragAt = -1;
    bool projektFirst = false; // the column "Projekt" moved to the front
};
Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(ConversionStep)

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

// The lines of the history every form below holds: names and notes with the
// separators, quotes, a line break, umlauts and "€"; a line without a note;
// a "Storno" with its negative numbers.
std::vector<HistoryLine> sampleLines()
{
    HistoryLine corrected =
        historyLine("2026-11-02 11:31", "2026-11-02 13:35", HistoryKind::Correction, 3,
                    "M\xFCller, S\xF6hne", 125, -15, 120);
    corrected.note = "Angebot; \"Entwurf\",\tTab\r\nzweite Zeile \xE2\x82\xAC";
    HistoryLine cancelled =
        historyLine("2026-11-02 11:31", "2026-11-02 15:35", HistoryKind::Cancellation, 3,
                    "M\xFCller, S\xF6hne", -245, 345, -15);
    cancelled.note = "Mittag";
    return {historyLine("2026-11-01 07:00", "2026-11-01 07:00", HistoryKind::Opening, 1,
                        "Caf\xE9 \"Nord\"; S\xFC"
                        "d",
                        0, 0, 900),
            historyLine("2026-11-02 09:54", "2026-11-02 10:12", HistoryKind::Run, 3,
                        "M\xFCller, S\xF6hne", 19, 120, 135),
            historyLine("2026-11-02 11:31", "2026-11-02 15:35", HistoryKind::Run, 3,
                        "M\xFCller, S\xF6hne", 245, 135, 345),
            cancelled,
            corrected,
            historyLine("2026-11-09 23:50", "2026-11-10 00:20", HistoryKind::Recovery, 2,
                        "Stra\xDF"
                        "e\tB",
                        31, 0, 45, 15, 0)};
}

QByteArray dateText(const LocalDateTime &t, DateStyle style)
{
    const CivilDate &d = t.date;
    switch (style) {
    case DateStyle::Iso:
        return QByteArray::fromStdString(t.iso());
    case DateStyle::German:
        return QString::asprintf("%02d.%02d.%04d %02d:%02d:00", d.day, d.month, d.year, t.hour,
                                 t.minute)
            .toLatin1();
    case DateStyle::GermanShort:
        return QString::asprintf("%d.%d.%04d %d:%02d", d.day, d.month, d.year, t.hour, t.minute)
            .toLatin1();
    case DateStyle::Gnumeric:
        return QString::asprintf("%04d/%02d/%02d %02d:%02d:00", d.year, d.month, d.day, t.hour,
                                 t.minute)
            .toLatin1();
    case DateStyle::TwoDigitYear:
        return QString::asprintf("%02d.%02d.%02d %02d:%02d", d.day, d.month, d.year % 100, t.hour,
                                 t.minute)
            .toLatin1();
    }
    return {};
}

// One cell in the form's quoting: quoted when it holds the separator, a quote
// or a line break, or always for a text cell when quoteAll.
void appendQuoted(QByteArray &row, const QByteArray &cell, const Form &form, bool text)
{
    const bool quote = (text && form.quoteAll) || cell.contains(form.separator) ||
                       cell.contains('"') || cell.contains('\r') || cell.contains('\n');
    if (!quote) {
        row += cell;
        return;
    }
    row += '"' + QByteArray(cell).replace("\"", "\"\"") + '"';
}

// The history in a spreadsheet's form, as a spreadsheet saving it back
// would write it.
QByteArray spreadsheetBytes(const std::vector<HistoryLine> &lines, const Form &form)
{
    const auto text = [&form](const std::string &utf8) {
        std::string bytes = utf8;
        if (form.windows1252 && !utf8ToCp1252(utf8, bytes))
            qFatal("not Windows-1252");
        return QByteArray::fromStdString(bytes);
    };
    QByteArray out = form.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    // The cells of a row, each with whether it is text; joined in the form's
    // quoting after the user's column is put in and "Projekt" moved.
    using Cells = QList<QPair<QByteArray, bool>>;
    const auto rowOf = [&form](Cells cells, const QByteArray &betrag) {
        if (form.projektFirst)
            cells.prepend(cells.takeAt(4));
        if (form.betragAt >= 0) {
            while (cells.size() < form.betragAt)
                cells.append({QByteArray(), true});
            cells.insert(form.betragAt, {betrag, false});
        }
        QByteArray row;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                row += form.separator;
            appendQuoted(row, cells[i].first, form, cells[i].second);
        }
        return row + form.lineEnd;
    };
    Cells header;
    for (const char *name : {"Beginn", "Ende", "Art", "Zeile", "Projekt", "Minuten gez\xC3\xA4hlt",
                             "vorher", "nachher", "Arbeitseinheit", "Summenrundung", "Notiz"})
        header.append({text(name), true});
    out += rowOf(header, "Betrag");
    for (const HistoryLine &l : lines) {
        Cells cells{{dateText(l.begin, form.dates), true},
                    {dateText(l.end, form.dates), true},
                    {text(kindWord(l.kind)), true},
                    {QByteArray::number(l.row), false},
                    {text(cp1252ToUtf8(l.name)), true}};
        for (const std::int32_t n : {l.counted, l.before, l.after, l.taktRund, l.sumRund})
            cells.append({QByteArray::number(n), false});
        if (!l.note.empty() || form.padded)
            cells.append({text(l.note), true});
        out += rowOf(cells, QByteArray::number(l.booked() * 3 / 2) + form.separator + "50");
    }
    return out;
}

// What the reader makes of `bytes` fed in pieces of `piece` bytes, with the
// form it judged.
struct Judged {
    ReadBack read;
    HistoryForm form;
    bool unreadable = false;
    bool appendable = false;
};

Judged judge(const QByteArray &bytes, int piece = 0)
{
    Judged j;
    HistoryReader reader(
        [&j](const HistoryLine &line, std::uint64_t number) {
            j.read.lines.push_back(line);
            j.read.lineNumbers.append(number);
        },
        [&j](std::uint64_t number, LineDamage damage) {
            j.read.damaged.append(number);
            j.read.reasons.append(static_cast<int>(damage));
        });
    const int step = piece > 0 ? piece : qMax<int>(1, static_cast<int>(bytes.size()));
    for (int i = 0; i < bytes.size(); i += step)
        reader.feed(
            std::string_view(bytes.constData() + i,
                             static_cast<std::size_t>(qMin<qsizetype>(step, bytes.size() - i))));
    reader.finish();
    j.read.torn = reader.tornLastLine();
    j.form = reader.form();
    j.unreadable = reader.unreadable();
    j.appendable = reader.appendable();
    return j;
}

QString describe(const std::vector<HistoryLine> &lines)
{
    QStringList texts;
    for (const HistoryLine &l : lines)
        texts << QString::fromStdString(l.begin.iso() + " " + l.end.iso() + " " + kindWord(l.kind) +
                                        " " + cp1252ToUtf8(l.name) + " " +
                                        std::to_string(l.counted) + " " + l.note);
    return texts.join(" | ");
}

bool ssconvertMissing()
{
    return QStandardPaths::findExecutable("ssconvert").isEmpty();
}

// ssconvert turns `from` into `to` with its text exporter and `options`.
bool ssconvert(const QString &from, const QString &to, const QString &options, QString &error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QFileInfo(to).path()); // gnumeric keeps its settings there
    p.setProcessEnvironment(env);
    p.start("ssconvert", {"--export-type=Gnumeric_stf:stf_assistant", "-O", options, from, to});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

class TestHistorySpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void ssconvertReadsHistory();
    void formsReadTheSameLines_data();
    void formsReadTheSameLines();
    void ssconvertFormsReadTheSameLines_data();
    void ssconvertFormsReadTheSameLines();
    void formJudged_data();
    void formJudged();
    void conversionKeepsEveryLine_data();
    void conversionKeepsEveryLine();
    void conversionFailures_data();
    void conversionFailures();
    void killDuringConversion_data();
    void killDuringConversion();
};

void TestHistorySpreadsheet::ssconvertReadsHistory()
{
    if (ssconvertMissing())
        QSKIP("ssconvert (Debian package gnumeric) is not installed");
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

// Each form a spreadsheet may save the history in reads as the lines this
// program wrote, in one piece and byte by byte; no form of them is this
// program's own, so nothing is ever appended to it.
void TestHistorySpreadsheet::formsReadTheSameLines_data()
{
    QTest::addColumn<Form>("form");
    const auto row = [](const char *name, char separator, bool bom, bool windows1252,
                        DateStyle dates, bool padded = true, bool quoteAll = false,
                        const char *lineEnd = "\n") {
        QTest::newRow(name) << Form{separator, bom, windows1252, dates, padded, quoteAll, lineEnd};
    };
    row("comma, UTF-8, German dates", ',', false, false, DateStyle::German);
    row("comma, BOM, ISO dates, CRLF", ',', true, false, DateStyle::Iso, true, false, "\r\n");
    row("comma, Windows-1252, one-digit day and hour", ',', false, true, DateStyle::GermanShort);
    row("tab, UTF-8, gnumeric dates in quotes", '\t', false, false, DateStyle::Gnumeric, true,
        true);
    row("tab, BOM, Windows-1252, German dates", '\t', true, true, DateStyle::German);
    row("semicolon, Windows-1252, ISO dates", ';', false, true, DateStyle::Iso);
    row("semicolon, BOM, CRLF, German dates (Excel)", ';', true, false, DateStyle::German, true,
        false, "\r\n");
    row("semicolon, BOM, CRLF, one-digit dates, unpadded", ';', true, false, DateStyle::GermanShort,
        false, false, "\r\n");
    // The header and the dates as this program writes them; only the empty
    // last cell of every row without a note tells the spreadsheet.
    row("semicolon, BOM, CRLF, ISO dates, padded (LibreOffice)", ';', true, false, DateStyle::Iso,
        true, false, "\r\n");
    row("semicolon, UTF-8, ISO dates, LF", ';', false, false, DateStyle::Iso);
    // LibreOffice's default for a date and time: a two-digit year.
    row("comma, two-digit years (LibreOffice)", ',', false, false, DateStyle::TwoDigitYear);
    // The columns by their names: one a user added ("Betrag", its amounts
    // with a decimal comma), and the history's own in another order.
    const auto betrag = [](const char *name, char separator, DateStyle dates, int at,
                           bool projektFirst, bool padded = true) {
        Form form{separator, true, false, dates, padded};
        form.betragAt = at;
        form.projektFirst = projektFirst;
        QTest::newRow(name) << form;
    };
    betrag("semicolon, Betrag on the right", ';', DateStyle::Iso, 11, false);
    betrag("comma, two-digit years, Betrag on the right, unpadded", ',', DateStyle::TwoDigitYear,
           11, false, false);
    betrag("tab, Betrag first, Projekt moved to the front", '\t', DateStyle::German, 0, true);
    betrag("semicolon, Betrag between the dates", ';', DateStyle::German, 1, false);
}

void TestHistorySpreadsheet::formsReadTheSameLines()
{
    QFETCH(Form, form);
    const std::vector<HistoryLine> lines = sampleLines();
    const QByteArray bytes = spreadsheetBytes(lines, form);
    for (const int piece : {0, 1, 7}) {
        const Judged j = judge(bytes, piece);
        QVERIFY2(j.read.lines == lines,
                 qPrintable(QString("piece %1: %2").arg(piece).arg(describe(j.read.lines))));
        QVERIFY(j.read.damaged.isEmpty());
        QCOMPARE(j.read.lineNumbers, (QList<quint64>{2, 3, 4, 5, 6, 8}));
        QCOMPARE(j.form.separator, form.separator);
        QCOMPARE(j.form.windows1252, form.windows1252);
        QVERIFY(!j.form.own());
        QVERIFY(!j.unreadable);
        QVERIFY(!j.appendable);
    }
}

// The real thing: ssconvert turns the history as this program writes it into
// a spreadsheet's CSV with another separator, charset or line end, and the
// history reads the same lines from it.
void TestHistorySpreadsheet::ssconvertFormsReadTheSameLines_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<char>("separator");
    QTest::addColumn<bool>("windows1252");
    QTest::newRow("comma") << "separator=, eol=unix" << ',' << false;
    QTest::newRow("tab, CRLF") << "separator='\t' eol=windows" << '\t' << false;
    QTest::newRow("semicolon, Windows-1252")
        << "separator=; charset=WINDOWS-1252 eol=windows" << ';' << true;
}

void TestHistorySpreadsheet::ssconvertFormsReadTheSameLines()
{
    if (ssconvertMissing())
        QSKIP("ssconvert (Debian package gnumeric) is not installed");
    QFETCH(QString, options);
    QFETCH(char, separator);
    QFETCH(bool, windows1252);

    QTemporaryDir dir;
    const QString history = dir.filePath("taktomat-verlauf.csv");
    // Every character of the sample is in Windows-1252's reach too.
    const std::vector<HistoryLine> lines = sampleLines();
    HistoryFile(history.toStdString()).append(lines);
    const QString copy = dir.filePath("kopie.csv");
    QString error;
    QVERIFY2(ssconvert(history, copy, options, error), qPrintable(error));

    const QByteArray bytes = fileBytes(copy);
    const Judged j = judge(bytes);
    QVERIFY2(j.read.lines == lines, qPrintable(describe(j.read.lines) + "\n" + bytes));
    QVERIFY(j.read.damaged.isEmpty());
    QCOMPARE(j.form.separator, separator);
    QCOMPARE(j.form.windows1252, windows1252);
    QVERIFY(!j.form.own());
}

// The form and whether the file is a history at all, judged from the header
// and the first lines.
void TestHistorySpreadsheet::formJudged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<bool>("appendable");
    QTest::addColumn<int>("linesRead");

    std::vector<HistoryLine> lines = sampleLines();
    QByteArray own = bomAndHeader();
    for (const HistoryLine &l : lines)
        own += encoded(l);
    const QByteArray tenFields = encoded(lines[1]);
    QTest::newRow("own form") << own << true << false << true << 6;
    QTest::newRow("own form, header taken out")
        << own.mid(bomAndHeader().size()) << true << false << true << 6;
    // One line cut off by a crash and closed with ";" among lines of ten
    // fields stays damage: the file stays in the own form.
    QTest::newRow("own form with a closed cut-off line")
        << bomAndHeader() + tenFields.left(tenFields.size() - 2) + ";\r\n" + tenFields << true
        << false << true << 1;
    // The same line alone: one empty note is no sign of a spreadsheet.
    QTest::newRow("own header and one closed cut-off line")
        << bomAndHeader() + tenFields.left(tenFields.size() - 2) + ";\r\n"
        << true << false << true << 0;
    QTest::newRow("empty file") << QByteArray() << true << false << true << 0;
    QTest::newRow("header cut off by a crash")
        << bomAndHeader().left(20) << true << false << false << 0;
    // A spreadsheet's form of the old ten-column header, padded by a later
    // line with a note.
    QTest::newRow("ten-column header, padded")
        << QByteArray("Beginn,Ende,Art,Zeile,Projekt,Minuten gez\xC3\xA4hlt,vorher,nachher,"
                      "Arbeitseinheit,Summenrundung,\n") +
               "02.11.2026 09:54,02.11.2026 10:12,Zeitnahme,3,A,19,120,135,15,60,\n"
        << false << false << false << 1;

    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919 + 13) % 256);
    QTest::newRow("binary") << binary << true << true << false << 0;
    QTest::newRow("another CSV") << QByteArray("Datum;Betrag\r\n2026-11-02;12,50\r\n") << true
                                 << true << false << 0;
    QTest::newRow("a column of the history missing")
        << QByteArray("Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;nachher;"
                      "Arbeitseinheit;Summenrundung;Betrag\r\n") +
               tenFields
        << true << true << false << 1;
    QTest::newRow("header in another language")
        << QByteArray("Begin;End;Kind;Row;Project;Minutes;before;after;unit;rounding\r\n") +
               tenFields
        << true << true << false << 1;
    // Line 1 is the header; of the 99 lines after it 50 or 51 are damaged:
    // half of the first 100 is not yet more than half.
    QByteArray halfDamaged = bomAndHeader(), mostlyDamaged = bomAndHeader();
    for (int i = 0; i < 49; ++i)
        halfDamaged += tenFields + "kaputt\r\n";
    halfDamaged += "kaputt\r\n";
    for (int i = 0; i < 48; ++i)
        mostlyDamaged += tenFields + "kaputt\r\n";
    mostlyDamaged += "kaputt\r\nkaputt\r\nkaputt\r\n";
    QTest::newRow("50 of the first 100 lines damaged")
        << halfDamaged << true << false << true << 49;
    QTest::newRow("51 of the first 100 lines damaged")
        << mostlyDamaged << true << true << false << 48;
    // Damage after the first 100 lines is not judged.
    QByteArray lateDamage = bomAndHeader();
    for (int i = 0; i < 99; ++i)
        lateDamage += tenFields;
    for (int i = 0; i < 200; ++i)
        lateDamage += "kaputt\r\n";
    QTest::newRow("damage after line 100") << lateDamage << true << false << true << 99;
}

void TestHistorySpreadsheet::formJudged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, own);
    QFETCH(bool, unreadable);
    QFETCH(bool, appendable);
    QFETCH(int, linesRead);
    for (const int piece : {0, 1}) {
        const Judged j = judge(bytes, piece);
        QCOMPARE(j.form.own(), own);
        QCOMPARE(j.unreadable, unreadable);
        QCOMPARE(j.appendable, appendable);
        QCOMPARE(int(j.read.lines.size()), linesRead);
    }
}

namespace
{

// The history as this program writes the lines.
QByteArray ownBytes(const std::vector<HistoryLine> &lines)
{
    QByteArray bytes = bomAndHeader();
    for (const HistoryLine &l : lines)
        bytes += encoded(l);
    return bytes;
}

} // namespace

// The conversion writes exactly the lines read before, in the own form, and
// keeps the old bytes beside them under a name that was free; a second one
// takes the next name.
void TestHistorySpreadsheet::conversionKeepsEveryLine_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("comma, German dates") << Form{',', false, false, DateStyle::German};
    QTest::newRow("tab, Windows-1252, one-digit dates")
        << Form{'\t', true, true, DateStyle::GermanShort};
    QTest::newRow("semicolon, padded (LibreOffice)")
        << Form{';', true, false, DateStyle::Iso, true, false, "\r\n"};
    // The amounts of the column a user added are in the backup only.
    Form betrag{',', false, false, DateStyle::TwoDigitYear};
    betrag.betragAt = 11;
    QTest::newRow("comma, two-digit years, Betrag on the right") << betrag;
}

void TestHistorySpreadsheet::conversionKeepsEveryLine()
{
    QFETCH(Form, form);
    QTemporaryDir dir;
    const QString history = dir.filePath("taktomat-verlauf.csv");
    const std::vector<HistoryLine> lines = sampleLines();
    // A damaged line too: left out, and kept in the backup.
    const QByteArray old = spreadsheetBytes(lines, form) + "kaputt" + form.lineEnd;
    QVERIFY(writeFileBytes(history, old));
    QVERIFY(writeFileBytes(history + ".bak", "taken"));

    const ConversionResult result = convertHistoryFile(history.toStdString());
    QCOMPARE(result.linesKept, std::uint64_t(lines.size()));
    QCOMPARE(result.linesDamaged, std::uint64_t(1));
    QCOMPARE(QString::fromStdString(result.backupPath), history + ".1.bak");
    QCOMPARE(fileBytes(history + ".1.bak"), old);
    QCOMPARE(fileBytes(history + ".bak"), QByteArray("taken"));
    QCOMPARE(fileBytes(history), ownBytes(lines));
    const Judged after = judge(fileBytes(history));
    QVERIFY(after.read.lines == lines);
    QVERIFY(after.appendable);
    const HistoryFileCheck check = checkHistoryFile(history.toStdString());
    QVERIFY(check.exists && check.appendable && !check.unreadable);
    QCOMPARE(folderEntries(dir.path()),
             (QStringList{"taktomat-verlauf.csv", "taktomat-verlauf.csv.1.bak",
                          "taktomat-verlauf.csv.bak"}));
}

// A conversion that fails says why in German, naming the history, and
// leaves the old file as it was, with nothing beside it.
void TestHistorySpreadsheet::conversionFailures_data()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::addColumn<QString>("message"); // %1: the history's path
    const QString written = "Der Verlauf %1 kann nicht geschrieben werden: ";
    QTest::newRow("full tmpfs") << SaveFailure::FullTmpfs << written + "Datentr\u00E4ger voll.";
    QTest::newRow("file size limit")
        << SaveFailure::FileSizeLimit << written + "Datei zu gro\u00DF.";
    if (::geteuid() == 0)
        QTest::newRow("read-only mount")
            << SaveFailure::ReadOnlyFolder << written + "Datentr\u00E4ger nur lesbar.";
    QTest::newRow("/dev/full in its place")
        << SaveFailure::DevFull
        << "Der Verlauf %1 kann nicht gelesen werden: keine gew\u00F6hnliche Datei.";
}

void TestHistorySpreadsheet::conversionFailures()
{
    QFETCH(SaveFailure, failure);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QByteArray old =
        spreadsheetBytes(sampleLines(), Form{',', false, true, DateStyle::German});
    FailingSave situation(dir.path(), "taktomat-verlauf.csv", failure, old);
    if (!situation.skipReason.isEmpty())
        QSKIP(qPrintable(situation.skipReason));

    QString error;
    try {
        convertHistoryFile(situation.path.toStdString());
    } catch (const TaktomatError &e) {
        error = QString::fromStdString(e.message());
    }
    QCOMPARE(error, message.arg(situation.path));
    if (situation.hadOldFile)
        QCOMPARE(fileBytes(situation.path), old);
    QCOMPARE(folderEntries(situation.folder), situation.entriesBefore);
}

// A kill after each step of the conversion (the child process ends itself
// there, as a kill would: no clean-up runs) leaves a whole history with the
// same lines, and the old bytes under the history's name or the backup's.
// The next start converts what is still to convert; a backup made before the
// kill is taken again, not made twice, and the kill's temporary file goes.
void TestHistorySpreadsheet::killDuringConversion_data()
{
    QTest::addColumn<ConversionStep>("step");
    QTest::newRow("part of the new file written") << ConversionStep::NewFileBegun;
    QTest::newRow("new file flushed") << ConversionStep::NewFileFlushed;
    QTest::newRow("old file linked") << ConversionStep::OldFileKept;
    QTest::newRow("new file in place") << ConversionStep::Replaced;
}

void TestHistorySpreadsheet::killDuringConversion()
{
    QFETCH(ConversionStep, step);
    QTemporaryDir dir;
    const QString history = dir.filePath("taktomat-verlauf.csv");
    // More than one piece of the reader, so the new file is written in parts;
    // each copy of the sample ten days after the one before, as a history
    // goes on.
    std::vector<HistoryLine> lines;
    for (int i = 0; lines.size() < 3000; ++i)
        for (HistoryLine l : sampleLines()) {
            for (LocalDateTime *t : {&l.begin, &l.end})
                *t = LocalDateTime::fromMinuteNumber(t->minuteNumber() + i * 10 * 1440);
            lines.push_back(l);
        }
    const QByteArray old = spreadsheetBytes(lines, Form{',', false, true, DateStyle::German});
    QVERIFY(old.size() > 2 * qsizetype(readPieceBytes));
    QVERIFY(writeFileBytes(history, old));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            convertHistoryFile(history.toStdString(), [step](ConversionStep s) {
                if (s == step)
                    ::_exit(0);
            });
        } catch (...) {
        }
        ::_exit(1); // the step never came
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const bool replaced = step == ConversionStep::Replaced;
    const bool linked = replaced || step == ConversionStep::OldFileKept;
    QCOMPARE(fileBytes(history) == old, !replaced);
    QCOMPARE(fileBytes(history + ".bak") == old, linked);
    QVERIFY(judge(fileBytes(history)).read.lines == lines);

    // The next start.
    const HistoryFileCheck check = checkHistoryFile(history.toStdString());
    QCOMPARE(check.appendable, replaced);
    if (!check.appendable)
        QCOMPARE(QString::fromStdString(convertHistoryFile(history.toStdString()).backupPath),
                 history + ".bak");
    QCOMPARE(fileBytes(history), ownBytes(lines));
    QCOMPARE(fileBytes(history + ".bak"), old);
    QCOMPARE(folderEntries(dir.path()),
             (QStringList{"taktomat-verlauf.csv", "taktomat-verlauf.csv.bak"}));
}

QTEST_GUILESS_MAIN(TestHistorySpreadsheet)
#include "tst_historyspreadsheet.moc"
