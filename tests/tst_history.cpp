#include "csvfield.h"
#include "filesituations.h"
#include "historycheck.h"
#include "historyfile.h"
#include "historytestlines.h"
#include "runkeys.h"
#include "taktomaterror.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <map>

Q_DECLARE_METATYPE(HistoryKind)
Q_DECLARE_METATYPE(LineDamage)

namespace
{

const QByteArray mueller = "M\xFCller & S\xF6hne"; // Windows-1252

HistoryLine good1()
{
    return historyLine("2026-12-14 09:05", "2026-12-14 10:12", HistoryKind::Run, 3, mueller, 67,
                       120, 195);
}

HistoryLine good2()
{
    return historyLine("2026-12-15 08:00", "2026-12-15 08:30", HistoryKind::Recovery, 1,
                       "Beta; \"B\"", 31, 0, 45);
}

QString appendError(const HistoryFile &file, const HistoryLine &line)
{
    try {
        file.append(line);
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void lineBytes_data();
    void lineBytes();
    void appendWritesHeaderOnce();
    void tenColumnHistoryTakesNotes();
    void tornLastLine_data();
    void tornLastLine();
    void damagedLines_data();
    void damagedLines();
    void piecesGiveSameResult_data();
    void piecesGiveSameResult();
    void everyByteOfTheDates();
    void recordsInPieces_data();
    void recordsInPieces();
    void piecesAgreeOnALongHistory();
    void appendFailures_data();
    void appendFailures();
    void appendShortWritesAndOrder_data();
    void appendShortWritesAndOrder();
    void runKeys();
    void linesAddUpToTable();
};

// Each kind of event, with the names a project may have: the bytes of the
// line, and the same line read back.
void TestHistory::lineBytes_data()
{
    QTest::addColumn<HistoryLine>("line");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Zeitnahme, umlauts and &")
        << good1()
        << QByteArray("2026-12-14 09:05;2026-12-14 10:12;Zeitnahme;3;M\xC3\xBCller & "
                      "S\xC3\xB6hne;67;120;195;15;60\r\n");
    QTest::newRow("Nachbuchung, semicolon")
        << historyLine("2026-12-14 23:59", "2026-12-15 00:01", HistoryKind::Recovery, 12,
                       "Bau; Phase 2", 3, 45, 60, 5, 15)
        << QByteArray("2026-12-14 23:59;2026-12-15 00:01;Nachbuchung;12;\"Bau; Phase "
                      "2\";3;45;60;5;15\r\n");
    QTest::newRow("Er\xC3\xB6"
                  "ffnung, quotes")
        << historyLine("2026-12-01 07:00", "2026-12-01 07:00", HistoryKind::Opening, 1,
                       "Sag \"Hallo\"", 0, 0, 900, 10, 30)
        << QByteArray("2026-12-01 07:00;2026-12-01 07:00;Er\xC3\xB6"
                      "ffnung;1;\"Sag "
                      "\"\"Hallo\"\"\";0;0;900;10;30\r\n");
    QTest::newRow("Neu, euro sign and unassigned byte")
        << historyLine("2026-12-02 10:00", "2026-12-02 10:00", HistoryKind::New, 4,
                       "\x80 Kasse \x81", 0, 0, 0, 1, 1)
        << QByteArray("2026-12-02 10:00;2026-12-02 10:00;Neu;4;\xE2\x82\xAC Kasse "
                      "\xC2\x81;0;0;0;1;1\r\n");
    QTest::newRow("\xC3\x84nderung, line break in the name")
        << historyLine("2026-12-03 11:00", "2026-12-03 11:00", HistoryKind::Change, 2,
                       "zwei\r\nZeilen", 0, 300, 240, 15, 60)
        << QByteArray("2026-12-03 11:00;2026-12-03 11:00;\xC3\x84nderung;2;\"zwei\r\nZeilen\";"
                      "0;300;240;15;60\r\n");
    QTest::newRow("L\xC3\xB6schung, empty name, negative minutes")
        << historyLine("2026-12-04 12:00", "2026-12-04 12:00", HistoryKind::Deletion, 7, "", 0, -1,
                       0, -2147483647 - 1, 2147483647)
        << QByteArray("2026-12-04 12:00;2026-12-04 12:00;L\xC3\xB6schung;7;;0;-1;0;-2147483648;"
                      "2147483647\r\n");

    // The corrections' kinds, and the note as an eleventh field.
    HistoryLine storno = historyLine("2026-11-02 11:31", "2026-11-02 15:35",
                                     HistoryKind::Cancellation, 2, "\xD6lwerk", -245, 360, 105);
    storno.note = "Angebot";
    QTest::newRow("Storno, negative count, a note")
        << storno
        << QByteArray("2026-11-02 11:31;2026-11-02 15:35;Storno;2;\xC3\x96lwerk;-245;360;105;15;"
                      "60;Angebot\r\n");
    HistoryLine korrektur = historyLine("2026-11-02 11:31", "2026-11-02 13:35",
                                        HistoryKind::Correction, 2, "\xD6lwerk", 125, 105, 240);
    korrektur.note = "Angebot; \"Entwurf\"\r\nzweite Zeile \xE2\x82\xAC";
    QTest::newRow("Korrektur, a note with quotes, a line break and a euro sign")
        << korrektur
        << QByteArray("2026-11-02 11:31;2026-11-02 13:35;Korrektur;2;\xC3\x96lwerk;125;105;240;"
                      "15;60;\"Angebot; \"\"Entwurf\"\"\r\nzweite Zeile \xE2\x82\xAC\"\r\n");
    HistoryLine nachtrag = historyLine("2026-11-03 23:30", "2026-11-04 00:30",
                                       HistoryKind::LateEntry, 1, "Beta", 60, 0, 60);
    for (std::size_t i = 0; i < maxNoteCharacters; ++i)
        nachtrag.note += "\xC3\xA4"; // two bytes, one character
    QTest::newRow("Nachtrag without a note")
        << historyLine("2026-11-03 23:30", "2026-11-04 00:30", HistoryKind::LateEntry, 1, "Beta",
                       60, 0, 60)
        << QByteArray("2026-11-03 23:30;2026-11-04 00:30;Nachtrag;1;Beta;60;0;60;15;60\r\n");
    QTest::newRow("Nachtrag, a note of 500 characters in 1000 bytes")
        << nachtrag
        << "2026-11-03 23:30;2026-11-04 00:30;Nachtrag;1;Beta;60;0;60;15;60;" +
               QByteArray::fromStdString(nachtrag.note) + "\r\n";
}

void TestHistory::lineBytes()
{
    QFETCH(HistoryLine, line);
    QFETCH(QByteArray, bytes);

    QCOMPARE(encoded(line), bytes);
    const ReadBack back = readBytes(bomAndHeader() + bytes);
    QCOMPARE(back.damaged, QList<quint64>());
    QCOMPARE(back.lines.size(), std::size_t(1));
    QVERIFY(back.lines[0] == line);
    QCOMPARE(back.lineNumbers, QList<quint64>{2});
}

// The byte-order mark and the header come with the first line, and only then.
void TestHistory::appendWritesHeaderOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    QVERIFY(writeFileBytes(path, QByteArray())); // an empty file counts as new
    const HistoryFile file(path.toStdString());
    file.append(good1());
    file.append(good2());
    QCOMPARE(fileBytes(path), bomAndHeader() + encoded(good1()) + encoded(good2()));
    QCOMPARE(bomAndHeader(), QByteArray("\xEF\xBB\xBF"
                                        "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;"
                                        "vorher;nachher;Arbeitseinheit;Summenrundung;Notiz\r\n"));

    // Several lines (the opening lines of a table) in one append.
    const QString other = dir.filePath("other.csv");
    HistoryFile(other.toStdString()).append({good1(), good2()});
    QCOMPARE(fileBytes(other), fileBytes(path));
}

// A history begun before notes came keeps its header and its lines byte for
// byte; lines with a note follow them, and all of them read.
void TestHistory::tenColumnHistoryTakesNotes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    const QByteArray old = "\xEF\xBB\xBF"
                           "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;vorher;nachher;"
                           "Arbeitseinheit;Summenrundung\r\n" +
                           encoded(good1());
    QVERIFY(writeFileBytes(path, old));
    HistoryLine noted = good2();
    noted.note = "mit Notiz";
    HistoryFile(path.toStdString()).append({noted, good2()});
    QCOMPARE(fileBytes(path), old + encoded(noted) + encoded(good2()));
    QVERIFY(encoded(noted).endsWith(";45;15;60;mit Notiz\r\n"));

    const ReadBack r = readBytes(fileBytes(path));
    QCOMPARE(r.damaged, QList<quint64>());
    QCOMPARE(r.lines.size(), std::size_t(3));
    QVERIFY(r.lines[0] == good1());
    QVERIFY(r.lines[1] == noted);
    QVERIFY(r.lines[2] == good2()); // no note left over from the line before
}

// A crash cut the last line off: readers ignore it, the next append starts
// on a new line, and the cut-off line stays behind as one damaged line.
void TestHistory::tornLastLine_data()
{
    QTest::addColumn<QByteArray>("cutOff");
    const QByteArray whole = encoded(good2());
    QTest::newRow("in a plain field") << whole.left(30);
    QTest::newRow("inside quotes") << whole.left(whole.indexOf("\"B") + 1);
    QTest::newRow("between CR and LF") << whole.left(whole.size() - 1);
    QTest::newRow("before CR and LF") << whole.left(whole.size() - 2);
    QTest::newRow("one byte") << whole.left(1);
    // The last field a note: the ";" that closes the cut-off line must not
    // make a line with an empty note of it, nor of the fields before it.
    HistoryLine noted = good2();
    noted.note = "Notiz";
    const QByteArray withNote = encoded(noted);
    QTest::newRow("before the note") << withNote.left(withNote.indexOf(";Notiz"));
    QTest::newRow("after the note's ;") << withNote.left(withNote.indexOf("Notiz"));
    QTest::newRow("inside the note") << withNote.left(withNote.indexOf("tiz"));
    QTest::newRow("noted, before CR and LF") << withNote.left(withNote.size() - 2);
}

void TestHistory::tornLastLine()
{
    QFETCH(QByteArray, cutOff);
    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    const QByteArray before = bomAndHeader() + encoded(good1()) + cutOff;
    QVERIFY(writeFileBytes(path, before));

    ReadBack r = readBytes(fileBytes(path));
    QCOMPARE(r.lines.size(), std::size_t(1));
    QVERIFY(r.torn);
    QCOMPARE(r.damaged, QList<quint64>());

    const HistoryLine next = historyLine("2026-12-16 09:00", "2026-12-16 09:45", HistoryKind::Run,
                                         3, mueller, 45, 195, 240);
    HistoryFile(path.toStdString()).append(next);
    QCOMPARE(fileBytes(path), before + ";\r\n" + encoded(next));

    r = readBytes(fileBytes(path));
    QCOMPARE(r.lines.size(), std::size_t(2));
    QVERIFY(r.lines[0] == good1());
    QVERIFY(r.lines[1] == next);
    QCOMPARE(r.lineNumbers, (QList<quint64>{2, 4}));
    QCOMPARE(r.damaged, QList<quint64>{3});
    QVERIFY(!r.torn);
}

// A damaged line between two good ones: skipped, named by its line number,
// and the good ones around it still read.
void TestHistory::damagedLines_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<LineDamage>("reason");

    const QByteArray ok = encoded(good1());
    auto replaced = [&ok](const char *from, const char *to) {
        QByteArray b = ok;
        return b.replace(from, to);
    };
    QTest::newRow("too few fields") << replaced(";15;60", ";15") << LineDamage::FieldCount;
    QTest::newRow("too many fields") << replaced(";15;60", ";15;60;a;b") << LineDamage::FieldCount;
    QTest::newRow("empty note field") << replaced(";15;60", ";15;60;") << LineDamage::FieldCount;
    QTest::newRow("note not UTF-8")
        << replaced(";15;60", ";15;60;Gr\xFC\xDF") << LineDamage::Encoding;
    QTest::newRow("note of 501 characters")
        << QByteArray(ok).replace(";15;60", ";15;60;" + QByteArray(500, 'x') + "\xC3\xA4")
        << LineDamage::NoteTooLong;
    QTest::newRow("no such day") << replaced("2026-12-14 09:05", "2026-02-30 09:05")
                                 << LineDamage::Date;
    QTest::newRow("hour 24") << replaced("10:12", "24:00") << LineDamage::Date;
    // Both dates in form, but no calendar date.
    for (const char *date : {"2026-13-01 10:00", "2026-02-30 10:00", "2026-12-01 24:00"})
        QTest::addRow("both dates %s", date)
            << replaced("2026-12-14 09:05;2026-12-14 10:12", QByteArray(date) + ";" + date)
            << LineDamage::Date;
    QTest::newRow("end before begin") << replaced("10:12", "09:04") << LineDamage::Date;
    QTest::newRow("German date") << replaced("2026-12-14 09:05", "14.12.2026 09:05")
                                 << LineDamage::Date;
    QTest::newRow("letter in a number") << replaced(";67;", ";6x;") << LineDamage::Number;
    QTest::newRow("empty number") << replaced(";67;", ";;") << LineDamage::Number;
    QTest::newRow("beyond 32 bits") << replaced(";195;", ";2147483648;") << LineDamage::Number;
    QTest::newRow("leading zero") << replaced(";67;", ";067;") << LineDamage::Number;
    QTest::newRow("sign alone") << replaced(";67;", ";-;") << LineDamage::Number;
    QTest::newRow("eleven digits") << replaced(";67;", ";00000000067;") << LineDamage::Number;
    QTest::newRow("unknown kind") << replaced("Zeitnahme", "Pause") << LineDamage::Kind;
    QTest::newRow("invalid UTF-8 in the name")
        << replaced("M\xC3\xBCller", "M\xFCller") << LineDamage::Encoding;
    QTest::newRow("cut-off UTF-8 sequence")
        << replaced("S\xC3\xB6hne", "S\xC3") << LineDamage::Encoding;
    QTest::newRow("overlong UTF-8 form") << replaced("&", "\xC0\xA6") << LineDamage::Encoding;
    QTest::newRow("quote inside a plain field")
        << replaced("& S", "& \"S\"") << LineDamage::Quoting;
    QTest::newRow("text after a closing quote")
        << replaced("M\xC3\xBCller & S\xC3\xB6hne", "\"M\"x") << LineDamage::Quoting;
    QTest::newRow("quote never closed")
        << replaced(";M\xC3\xBC", ";\"M\xC3\xBC") << LineDamage::Quoting;
    QTest::newRow("10 MB line") << QByteArray(10 * 1024 * 1024, 'x') + "\r\n"
                                << LineDamage::TooLong;
    QTest::newRow("10 MB line inside quotes")
        << "2026-12-14 09:05;2026-12-14 10:12;Zeitnahme;3;\"" + QByteArray(10 * 1024 * 1024, 'x') +
               "\";67;120;195;15;60\r\n"
        << LineDamage::TooLong;
}

void TestHistory::damagedLines()
{
    QFETCH(QByteArray, bad);
    QFETCH(LineDamage, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath("taktomat-verlauf.csv");
    QVERIFY(writeFileBytes(path, bomAndHeader() + encoded(good1()) + bad + encoded(good2())));

    std::vector<HistoryLine> lines;
    QList<quint64> numbers, damaged;
    QList<int> reasons;
    HistoryReader reader(
        [&](const HistoryLine &line, std::uint64_t n) {
            lines.push_back(line);
            numbers.append(n);
        },
        [&](std::uint64_t n, LineDamage d) {
            damaged.append(n);
            reasons.append(static_cast<int>(d));
        });
    QVERIFY(readHistoryFile(path.toStdString(), reader));
    QCOMPARE(lines.size(), std::size_t(2));
    QVERIFY(lines[0] == good1());
    QVERIFY(lines[1] == good2());
    QCOMPARE(numbers, (QList<quint64>{2, 4}));
    QCOMPARE(damaged, QList<quint64>{3});
    QCOMPARE(reasons, QList<int>{static_cast<int>(reason)});
    QCOMPARE(reader.linesDamaged(), quint64(1));
    // A long line goes by without being kept.
    QVERIFY2(reader.peakHeld() <= 2 * HistoryReader::maxLineBytes,
             qPrintable(QString::number(reader.peakHeld())));
}

// However the bytes arrive (a byte-order mark or a CRLF split between two
// reads), the reader sees the same lines.
void TestHistory::piecesGiveSameResult_data()
{
    QTest::addColumn<int>("piece");
    for (const int piece : {1, 2, 3, 5, 17, 64, 4096})
        QTest::addRow("%d bytes", piece) << piece;
}

void TestHistory::piecesGiveSameResult()
{
    QFETCH(int, piece);
    const HistoryLine twoRows = historyLine("2026-12-03 11:00", "2026-12-03 11:00",
                                            HistoryKind::Change, 2, "zwei\r\nZeilen", 0, 1, 2);
    const QByteArray bytes = bomAndHeader() + encoded(good1()) + "kaputt\r\n" + encoded(twoRows) +
                             "\r\n" + encoded(good2()) + QByteArray(70000, 'y') + "\r\n" +
                             encoded(good1()).left(20);
    const ReadBack whole = readBytes(bytes);
    QCOMPARE(whole.lines.size(), std::size_t(3));
    QVERIFY(whole.lines[1] == twoRows);
    QCOMPARE(whole.lineNumbers, (QList<quint64>{2, 4, 7}));
    QCOMPARE(whole.damaged, (QList<quint64>{3, 8}));
    QVERIFY(whole.torn);

    const ReadBack pieces = readBytes(bytes, piece);
    QCOMPARE(pieces.lineNumbers, whole.lineNumbers);
    QCOMPARE(pieces.damaged, whole.damaged);
    QCOMPARE(pieces.reasons, whole.reasons);
    QVERIFY(pieces.lines == whole.lines);
    QCOMPARE(pieces.torn, whole.torn);
}

namespace
{

QString numberList(const QList<quint64> &numbers)
{
    QStringList texts;
    for (const quint64 n : numbers)
        texts << QString::number(n);
    return texts.join(',');
}

HistoryLine run(const char *begin, const char *end, const QByteArray &name = "Bau")
{
    return historyLine(begin, end, HistoryKind::Run, 2, name, 5, 0, 15);
}

// A long history of runs in and around June, some names over two lines and
// some lines much longer than others.
QByteArray runsAroundJune(int count, std::uint32_t seed)
{
    QByteArray bytes = bomAndHeader();
    const std::int64_t from = at("2026-04-01 00:00").minuteNumber();
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < count; ++i) {
        const std::int64_t begin = from + next(130 * 1440);
        const std::int64_t end = begin + (next(20) == 0 ? next(90 * 1440) : next(300));
        QByteArray name = "P" + QByteArray::number(i);
        switch (next(6)) {
        case 0:
            name += "\r\nzweite Zeile";
            break;
        case 1:
            name += "; \"Q\"" + QByteArray(static_cast<int>(next(200)), '"');
            break;
        case 2:
            name += QByteArray(static_cast<int>(next(300)), 'x');
            break;
        default:
            break;
        }
        HistoryLine l = run("2026-01-01 00:00", "2026-01-01 00:00", name);
        l.begin = LocalDateTime::fromMinuteNumber(begin);
        l.end = LocalDateTime::fromMinuteNumber(end);
        if (i % 7 == 3) // without drawing a number: the other lines stay as they were
            l.note = "Notiz " + std::to_string(i) + (i % 14 == 3 ? "\r\nBesprechung; \"A\"" : "");
        bytes += encoded(l);
    }
    return bytes;
}

} // namespace

// A record goes on after a line break inside quotes, and a record that does
// not decode gives its lines back to be read on their own: wherever the
// pieces are cut, the same lines are read whole and the same damaged lines
// named.
void TestHistory::recordsInPieces_data()
{
    QTest::addColumn<QByteArray>("body"); // after the header (line 1)
    QTest::addColumn<QList<quint64>>("lines");
    QTest::addColumn<QList<quint64>>("damaged");

    const QByteArray may = encoded(run("2026-05-20 08:00", "2026-05-20 09:00"));
    const QByteArray june = encoded(run("2026-06-10 08:00", "2026-06-10 09:00", "Beta; \"B\""));
    const QByteArray july = encoded(run("2026-07-02 08:00", "2026-07-02 09:00"));
    const QByteArray twoLinesMay = encoded(run("2026-05-31 10:00", "2026-05-31 11:00", "a\r\nb"));
    const QByteArray twoLinesJune = encoded(run("2026-06-01 10:00", "2026-06-01 11:00", "a\r\nb"));
    // The name's second line looks like a whole line of May, quotes balanced.
    const QByteArray fakeMay = encoded(run("2026-06-15 10:00", "2026-06-15 11:00",
                                           "a\r\n2026-05-01 08:00;2026-05-01 09:00;\"x\"\r\nb"));
    // A line longer than the look ahead for line ends, quotes on both sides
    // of its 64-byte halves.
    const QByteArray manyQuotes =
        encoded(run("2026-05-02 08:00", "2026-05-02 09:00", QByteArray(150, '"') + "x\"y"));

    QTest::newRow("a line after a two-line record")
        << may + twoLinesMay + june + july << QList<quint64>{2, 3, 5, 6} << QList<quint64>{};
    QTest::newRow("two two-line records")
        << twoLinesMay + twoLinesJune + july << QList<quint64>{2, 4, 6} << QList<quint64>{};
    QTest::newRow("a name whose second line looks like a line")
        << may + fakeMay + july << QList<quint64>{2, 3, 6} << QList<quint64>{};
    QTest::newRow("quotes over many 64-byte blocks")
        << manyQuotes + june + manyQuotes + june << QList<quint64>{2, 3, 4, 5} << QList<quint64>{};
    QTest::newRow("runs over months and years")
        << may + encoded(run("2026-05-31 23:00", "2026-07-01 01:00")) +
               encoded(run("2019-01-01 00:00", "2030-01-01 00:00")) + july
        << QList<quint64>{2, 3, 4, 5} << QList<quint64>{};
    QTest::newRow("damaged lines")
        << QByteArray(may).replace("Zeitnahme", "Pause") + QByteArray(june).replace(";5;", ";x;") +
               QByteArray(may).replace("2026-05-20 08:00", "2026-05-2x 08:00") +
               QByteArray(july).replace("2026-07-02 09:00", "2026-07-01 09:00") + "kaputt\r\n" +
               june
        << QList<quint64>{7} << QList<quint64>{2, 3, 4, 5, 6};
    QTest::newRow("a colon where a digit belongs")
        << QByteArray(may).replace("2026-05-20 09:00", "2026-05-2: 09:00") + june
        << QList<quint64>{3} << QList<quint64>{2};
    // The last bytes of the dates' form: the second date's last digit and
    // the ";" after it.
    QTest::newRow("a letter for the last digit")
        << QByteArray(may).replace("2026-05-20 09:00", "2026-05-20 09:0x") + june
        << QList<quint64>{3} << QList<quint64>{2};
    QTest::newRow("a colon for the second date's semicolon")
        << QByteArray(may).replace("09:00;Zeitnahme", "09:00:Zeitnahme") + june << QList<quint64>{3}
        << QList<quint64>{2};
    QTest::newRow("a colon for the first date's semicolon")
        << QByteArray(may).replace("08:00;2026", "08:00:2026") + june << QList<quint64>{3}
        << QList<quint64>{2};
    // The quote stays open to the end: the line is damaged, the lines after
    // it are read on their own.
    QTest::newRow("a quote left open") << QByteArray(may).replace(";Bau;", ";\"Bau;") + june + july
                                       << QList<quint64>{3, 4} << QList<quint64>{2};
    // The open quote closes in the next record's first line: that joined
    // record is damaged, so the next record is read again on its own.
    QTest::newRow("a quote left open closed by a two-line record")
        << QByteArray(may).replace(";Bau;", ";\"Bau;") + twoLinesJune + july << QList<quint64>{3, 5}
        << QList<quint64>{2};
    // Dates in form that are no calendar dates.
    for (const char *date :
         {"2026-13-01 10:00", "2026-02-30 10:00", "2026-12-01 24:00", "2026-06-31 10:00"})
        QTest::addRow("both dates %s", date)
            << may +
                   QByteArray(may).replace("2026-05-20 08:00;2026-05-20 09:00",
                                           QByteArray(date) + ";" + date) +
                   june + july
            << QList<quint64>{2, 4, 5} << QList<quint64>{3};
    QTest::newRow("a line cut off at the end")
        << may + june + june.left(40) << QList<quint64>{2, 3} << QList<quint64>{};
}

void TestHistory::recordsInPieces()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<quint64>, lines);
    QFETCH(QList<quint64>, damaged);
    const QByteArray bytes = bomAndHeader() + body;

    // The lines themselves as a read of all bytes at once gives them.
    const ReadBack full = readBytes(bytes);
    std::vector<HistoryLine> expected;
    for (const quint64 n : lines) {
        const qsizetype i = full.lineNumbers.indexOf(n);
        QVERIFY2(i >= 0, qPrintable(QString::number(n)));
        expected.push_back(full.lines[static_cast<std::size_t>(i)]);
    }

    QList<int> pieces{0};
    for (int piece = 1; piece <= 140; ++piece)
        pieces.append(piece);
    pieces << 255 << 256 << 4096 << 16384;
    for (const int piece : pieces) {
        const ReadBack r = readBytes(bytes, piece);
        QVERIFY2(r.lineNumbers == lines && r.damaged == damaged && r.lines == expected &&
                     !r.torn == !full.torn,
                 qPrintable(QString("piece %1: lines %2, damaged %3")
                                .arg(piece)
                                .arg(numberList(r.lineNumbers), numberList(r.damaged))));
    }
}

// A line with any byte of its dates' form (the 34 bytes up to the second
// ";") one off, below or above what belongs there, is named as damaged.
void TestHistory::everyByteOfTheDates()
{
    const QByteArray may = encoded(run("2026-05-20 08:00", "2026-05-20 09:00"));
    const QByteArray june = encoded(run("2026-06-10 08:00", "2026-06-10 09:00"));
    const QByteArray form = "0000-00-00 00:00;0000-00-00 00:00;";
    for (int i = 0; i < form.size(); ++i)
        for (const int off : {-1, +1}) {
            // A digit one below '0' or above '9'; a separator one off itself.
            QByteArray line = may;
            line[i] = form[i] == '0' ? char(off < 0 ? '0' - 1 : '9' + 1) : char(line[i] + off);
            const QByteArray bytes = bomAndHeader() + line + june + line + june;
            const ReadBack r = readBytes(bytes, 0);
            QVERIFY2(r.lineNumbers == (QList<quint64>{3, 5}) && r.damaged == (QList<quint64>{2, 4}),
                     qPrintable(QString("byte %1 %2: lines %3, damaged %4")
                                    .arg(i)
                                    .arg(off)
                                    .arg(numberList(r.lineNumbers), numberList(r.damaged))));
        }
}

// A long history of runs, some names and notes over two lines and some lines
// much longer than others: every run read, the same however the bytes
// arrive.
void TestHistory::piecesAgreeOnALongHistory()
{
    const QByteArray bytes = runsAroundJune(3000, 12345);
    const ReadBack full = readBytes(bytes);
    QCOMPARE(full.damaged, QList<quint64>{});
    QCOMPARE(full.lines.size(), std::size_t(3000));

    for (const int piece : {1, 7, 64, 127, 128, 129, 1000, 16384, 65536, 100000}) {
        const ReadBack r = readBytes(bytes, piece);
        QCOMPARE(r.lineNumbers, full.lineNumbers);
        QVERIFY(r.lines == full.lines);
        QCOMPARE(r.damaged, QList<quint64>{});
    }
}

// A history that cannot be written says so in German, naming the file; what
// it held before is still read in full.
void TestHistory::appendFailures_data()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << SaveFailure::MissingFolder << "Ordner nicht gefunden";
    QTest::newRow("below a file") << SaveFailure::BelowAFile << "Ordner nicht gefunden";
    QTest::newRow("/dev/full") << SaveFailure::DevFull << "Datentr\xC3\xA4ger voll";
    QTest::newRow("file size limit") << SaveFailure::FileSizeLimit << "Datei zu gro\xC3\x9F";
    if (::geteuid() == 0)
        QTest::newRow("read-only mount")
            << SaveFailure::ReadOnlyFolder << "Datentr\xC3\xA4ger nur lesbar";
}

void TestHistory::appendFailures()
{
    QFETCH(SaveFailure, failure);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QByteArray old = bomAndHeader() + encoded(good1());
    FailingSave situation(dir.path(), "taktomat-verlauf.csv", failure, old);
    if (!situation.skipReason.isEmpty())
        QSKIP(qPrintable(situation.skipReason));

    const QString message = appendError(HistoryFile(situation.path.toStdString()), good2());
    QCOMPARE(message,
             "Der Verlauf " + situation.path + " kann nicht geschrieben werden: " + reason + ".");
    if (failure == SaveFailure::FileSizeLimit || failure == SaveFailure::ReadOnlyFolder) {
        const QByteArray after = fileBytes(situation.path);
        QVERIFY(after.startsWith(old));
        const ReadBack r = readBytes(after);
        QCOMPARE(r.lines.size(), std::size_t(1));
        QCOMPARE(r.damaged, QList<quint64>());
    }
}

// Under the short-write shim (see shortwrite_shim.cpp): an append of many
// lines reaches the file whole although every write stores less than asked,
// and it is on the disk before append() returns. A new file is also flushed
// into its folder, after the file itself; an append to a file that is there
// needs no more than the file's own flush.
void TestHistory::appendShortWritesAndOrder_data()
{
    QTest::addColumn<QByteArray>("before"); // the file's bytes, or null for no file
    QTest::addColumn<bool>("folderSynced");
    QTest::newRow("new file") << QByteArray() << true;
    QTest::newRow("empty file") << QByteArray("") << true;
    QTest::newRow("file with lines") << bomAndHeader() + encoded(good1()) << false;
}

void TestHistory::appendShortWritesAndOrder()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, folderSynced);

    using Events = const char *(*)();
    using Clear = void (*)();
    const auto events = reinterpret_cast<Events>(::dlsym(RTLD_DEFAULT, "taktomatShimEvents"));
    const auto clear = reinterpret_cast<Clear>(::dlsym(RTLD_DEFAULT, "taktomatShimClear"));
    if (!events || !clear) {
        if (qEnvironmentVariableIsSet("TAKTOMAT_SHIM"))
            QFAIL("the short-write shim is not loaded");
        QSKIP("runs under the short-write shim (tst_history_shortwrite)");
    }

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + "/taktomat-verlauf.csv";
    if (!before.isNull())
        QVERIFY(writeFileBytes(path, before));
    // Some 20 KB: several of the shim's short writes.
    std::vector<HistoryLine> lines;
    QByteArray expected = before.isEmpty() ? bomAndHeader() : before;
    for (int i = 0; i < 300; ++i) {
        lines.push_back(i % 2 ? good1() : good2());
        expected += encoded(lines.back());
    }
    clear();
    try {
        HistoryFile(path.toStdString()).append(lines);
    } catch (const TaktomatError &e) {
        QFAIL(e.what());
    }
    const QString calls = QString::fromLocal8Bit(events());
    QCOMPARE(fileBytes(path), expected);
    QCOMPARE(calls, "fsync " + path + "\n" + (folderSynced ? "fsync " + folder + "\n" : ""));
}

// The keys of the runs in the history tell start-up which run of the journal
// still needs its line; other kinds of line are no runs.
void TestHistory::runKeys()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("taktomat-verlauf.csv").toStdString();
    QVERIFY(readRunKeys(path).empty());
    QVERIFY(!historyHasRun(path, at("2026-12-14 09:05"), 3));

    const HistoryLine change = historyLine("2026-12-14 11:00", "2026-12-14 11:00",
                                           HistoryKind::Change, 3, mueller, 0, 195, 200);
    HistoryFile(path).append({good1(), change, good2()});

    const RunKeySet keys = readRunKeys(path);
    QCOMPARE(keys.size(), std::size_t(2));
    QVERIFY(hasRunLine(keys, runKeyOf(at("2026-12-14 09:05"), 3)));
    QVERIFY(hasRunLine(keys, runKeyOf(at("2026-12-15 08:00"), 1)));
    QVERIFY(!hasRunLine(keys, runKeyOf(at("2026-12-14 09:05"), 1)));
    QVERIFY(!hasRunLine(keys, runKeyOf(at("2026-12-14 11:00"), 3)));

    QVERIFY(historyHasRun(path, at("2026-12-14 09:05"), 3));
    QVERIFY(historyHasRun(path, at("2026-12-15 08:00"), 1));
    QVERIFY(!historyHasRun(path, at("2026-12-14 09:06"), 3));
    QVERIFY(!historyHasRun(path, at("2026-12-14 11:00"), 3));
}

// Opening lines, runs, a change and a deletion: the booked minutes of the
// lines add up per project to what the table holds.
void TestHistory::linesAddUpToTable()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("taktomat-verlauf.csv").toStdString();
    const auto opening = [](std::int32_t row, const QByteArray &name, std::int32_t minutes,
                            std::int32_t taktRund, std::int32_t sumRund) {
        return historyLine("2026-12-01 07:00", "2026-12-01 07:00", HistoryKind::Opening, row, name,
                           0, 0, minutes, taktRund, sumRund);
    };
    HistoryFile file(path);
    file.append({opening(1, mueller, 120, 15, 60), opening(2, "Beta", 0, 5, 15),
                 opening(3, "Alt", 30, 1, 1)});
    file.append(good1()); // Müller 120 → 195
    file.append(historyLine("2026-12-02 08:00", "2026-12-02 08:00", HistoryKind::Change, 2, "Beta",
                            0, 0, 10, 5, 15));
    file.append(historyLine("2026-12-02 08:01", "2026-12-02 08:01", HistoryKind::Deletion, 3, "Alt",
                            0, 30, 0, 1, 1));

    std::map<std::string, std::int64_t> sums;
    readHistory(path, [&sums](const HistoryLine &l, std::uint64_t) { sums[l.name] += l.booked(); });
    const std::map<std::string, std::int64_t> table = {
        {mueller.toStdString(), 195}, {"Beta", 10}, {"Alt", 0}};
    QVERIFY(sums == table);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
