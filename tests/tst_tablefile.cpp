#include "filesituations.h"
#include "projectbook.h"
#include "tablefile.h"
#include "taktomaterror.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace
{

// The 37 bytes of the table that holds only the sample project.
const QByteArray sampleFile("\xE8\x03\x00\x00\x05\x00\x00\x00"
                            "\x02"
                            "1#"
                            "\x0F"
                            "Muster Projekt#"
                            "\x02"
                            "5#"
                            "\x03"
                            "15#"
                            "\x02"
                            "1#",
                            37);

QByteArray int32Bytes(qint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((quint32(value) >> shift) & 0xFF));
    return bytes;
}

QByteArray header(qint32 rows, qint32 cols)
{
    return int32Bytes(rows) + int32Bytes(cols);
}

// One cell record: the length byte, the text and "#".
QByteArray record(const QByteArray &text)
{
    return char(text.size() + 1) + text + '#';
}

// Rows 1..rows of the table, one line each, cells joined by "|"; at most the
// first five columns.
QByteArray rendered(const ProjectTable &table, int rows)
{
    QByteArray out;
    const int cols = qMin(table.ColCount(), 5);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                out += '|';
            out += QByteArray::fromStdString(table.cell(c, r));
        }
        out += '\n';
    }
    return out;
}

QString loadError(ProjectTable &table, std::int32_t &panzahl, const QString &path)
{
    try {
        gridladen(table, panzahl, path.toStdString());
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

QString saveError(const ProjectTable &table, std::int32_t panzahl, const QString &path)
{
    try {
        datensichern(table, panzahl, path.toStdString());
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

enum class LoadFailure {
    Missing,
    MissingFolder,
    BelowAFile,
    ReadOnly,
    ShortHeader,
    TooManyFiles,
    LinkLoop,
    Folder,
    NoName
};

} // namespace

Q_DECLARE_METATYPE(LoadFailure)

class TestTableFile : public QObject
{
    Q_OBJECT

private slots:
    void sampleTable();
    void cellRecords_data();
    void cellRecords();
    void reading_data();
    void reading();
    void loadFailures_data();
    void loadFailures();
    void saveFailures_data();
    void saveFailures();
};

void TestTableFile::sampleTable()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/gridsave.txt";
    ProjectBook book;
    book.musteranlegen();
    QCOMPARE(saveError(book.PTabelle, book.panzahl, path), QString());
    QCOMPARE(fileBytes(path), sampleFile);

    ProjectTable loaded;
    std::int32_t panzahl = 1;
    QCOMPARE(loadError(loaded, panzahl, path), QString());
    QCOMPARE(panzahl, 1);
    QCOMPARE(loaded.ColCount(), 5);
    QCOMPARE(loaded.RowCount(), 1000);
    QCOMPARE(rendered(loaded, 2), QByteArray("1|Muster Projekt|5|15|1\n||||\n"));

    // No projects: the header alone.
    QCOMPARE(saveError(book.PTabelle, 0, path), QString());
    QCOMPARE(fileBytes(path), sampleFile.left(8));
    QCOMPARE(saveError(book.PTabelle, -3, path), QString());
    QCOMPARE(fileBytes(path), sampleFile.left(8));
}

void TestTableFile::cellRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("readBack");

    QTest::newRow("empty") << QByteArray() << QByteArray("\x01#") << QByteArray();
    QTest::newRow("254 bytes") << QByteArray(254, 'a') << ('\xFF' + QByteArray(254, 'a') + '#')
                               << QByteArray(254, 'a');
    QTest::newRow("300 bytes are cut to 254")
        << QByteArray(300, 'b') << ('\xFF' + QByteArray(254, 'b') + '#') << QByteArray(254, 'b');
    QTest::newRow("hash and F6 inside")
        << QByteArray("l\xF6sch#en") << QByteArray("\x09l\xF6sch#en#") << QByteArray("l\xF6sch#en");
    QTest::newRow("zero byte inside") << QByteArray("a\0b", 3)
                                      << QByteArray("\x04"
                                                    "a\0b#",
                                                    5)
                                      << QByteArray("a\0b", 3);
}

void TestTableFile::cellRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, readBack);

    QTemporaryDir dir;
    const QString path = dir.path() + "/gridsave.txt";
    ProjectTable table;
    table.setColCount(2);
    table.setCell(0, 1, "1");
    table.setCell(1, 1, text.toStdString());
    QCOMPARE(saveError(table, 1, path), QString());
    QCOMPARE(fileBytes(path), header(1000, 2) +
                                  "\x02"
                                  "1#" +
                                  record);

    ProjectTable loaded;
    std::int32_t panzahl = 1;
    QCOMPARE(loadError(loaded, panzahl, path), QString());
    QCOMPARE(QByteArray::fromStdString(loaded.cell(1, 1)), readBack);
    QCOMPARE(panzahl, 1);
}

void TestTableFile::reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("colCount");
    QTest::addColumn<QByteArray>("rows"); // rows 1..n as rendered() gives them

    const QByteArray ab = record("1") + record("a") + record("2") + record("b");

    QTest::newRow("length byte 0 ends the load")
        << header(1000, 2) + record("1") + '\0' + record("2") + record("b") << 1 << 1 << 1000 << 2
        << QByteArray("1|\n|\n");
    QTest::newRow("fewer rows than the count")
        << header(1000, 2) + record("1") + record("a") + record("2") << 3 << 3 << 1000 << 2
        << QByteArray("1|a\n2|\n|\n");
    QTest::newRow("last byte dropped whatever it is")
        << header(1000, 1) +
               "\x03"
               "abX" +
               "\x03"
               "cd" +
               '\0'
        << 2 << 2 << 1000 << 1 << QByteArray("ab\ncd\n");
    QTest::newRow("more rows raise the count")
        << header(1000, 2) + ab + record("3") + record("c") << 1 << 3 << 1000 << 2
        << QByteArray("1|a\n2|b\n3|c\n|\n");
    QTest::newRow("part of a row past the count is emptied")
        << header(1000, 2) + ab + record("3") << 1 << 2 << 1000 << 2 << QByteArray("1|a\n2|b\n|\n");
    QTest::newRow("negative count raised")
        << header(1000, 2) + ab << -3 << 2 << 1000 << 2 << QByteArray("1|a\n2|b\n");
    QTest::newRow("last record cut short keeps its bytes")
        << header(1000, 2) + record("1") +
               "\x09"
               "Mus"
        << 1 << 1 << 1000 << 2 << QByteArray("1|Mus\n");
    QTest::newRow("only the # missing") << header(1000, 2) + record("1") +
                                               "\x04"
                                               "abc"
                                        << 1 << 1 << 1000 << 2 << QByteArray("1|abc\n");
    QTest::newRow("only the header")
        << header(1000, 5) << 2 << 2 << 1000 << 5 << QByteArray("||||\n||||\n");
    QTest::newRow("column count 0 counts as 1") << header(1000, 0) + record("a") + record("b") << 1
                                                << 2 << 1000 << 1 << QByteArray("a\nb\n");
    QTest::newRow("negative counts count as 1")
        << header(-7, -1) + record("a") << 1 << 1 << 1 << 1 << QByteArray("a\n");
    QTest::newRow("huge column count")
        << header(1000, INT_MAX) + record("1") + record("a") + record("5") << 1 << 1 << 1000
        << INT_MAX << QByteArray("1|a|5||\n");
    QTest::newRow("huge row count")
        << header(INT_MAX, 1) + record("x") << 1 << 1 << INT_MAX << 1 << QByteArray("x\n");
    QTest::newRow("length byte past the end")
        << header(1000, 1) + "\xFF" << 1 << 1 << 1000 << 1 << QByteArray("\n");
}

void TestTableFile::reading()
{
    QFETCH(QByteArray, file);
    QFETCH(int, countBefore);
    QFETCH(int, countAfter);
    QFETCH(int, rowCount);
    QFETCH(int, colCount);
    QFETCH(QByteArray, rows);

    QTemporaryDir dir;
    const QString path = dir.path() + "/gridsave.txt";
    QVERIFY(writeFileBytes(path, file));
    ProjectTable table;
    std::int32_t panzahl = countBefore;
    QCOMPARE(loadError(table, panzahl, path), QString());
    QCOMPARE(panzahl, countAfter);
    QCOMPARE(table.RowCount(), rowCount);
    QCOMPARE(table.ColCount(), colCount);
    QCOMPARE(rendered(table, rows.count('\n')), rows);

    // The same bytes from memory give the same table.
    ProjectTable fromBytes;
    std::int32_t count = countBefore;
    gridladenBytes(fromBytes, count, file.toStdString());
    QCOMPARE(count, countAfter);
    QCOMPARE(rendered(fromBytes, rows.count('\n')), rows);
}

void TestTableFile::loadFailures_data()
{
    QTest::addColumn<LoadFailure>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << LoadFailure::Missing << "File not found";
    QTest::newRow("missing folder") << LoadFailure::MissingFolder << "Invalid filename";
    QTest::newRow("below a file") << LoadFailure::BelowAFile << "Invalid filename";
    QTest::newRow("read-only file") << LoadFailure::ReadOnly << "File access denied";
    QTest::newRow("shorter than its header")
        << LoadFailure::ShortHeader << "Read beyond end of file";
    QTest::newRow("too many open files") << LoadFailure::TooManyFiles << "Too many open files";
    QTest::newRow("link loop") << LoadFailure::LinkLoop << "I/O error 40";
    QTest::newRow("a folder in its place") << LoadFailure::Folder << "File access denied";
    QTest::newRow("no name") << LoadFailure::NoName << "Invalid filename";
}

void TestTableFile::loadFailures()
{
    QFETCH(LoadFailure, failure);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QString path = dir.path() + "/gridsave.txt";
    rlimit oldLimit{};
    switch (failure) {
    case LoadFailure::Missing:
        break;
    case LoadFailure::MissingFolder:
        path = dir.path() + "/missing/gridsave.txt";
        break;
    case LoadFailure::BelowAFile:
        QVERIFY(writeFileBytes(dir.path() + "/plain", "x"));
        path = dir.path() + "/plain/gridsave.txt";
        break;
    case LoadFailure::ReadOnly:
        QVERIFY(writeFileBytes(path, sampleFile));
        QVERIFY(::chmod(qPrintable(path), 0444) == 0);
        break;
    case LoadFailure::ShortHeader:
        QVERIFY(writeFileBytes(path, sampleFile.left(7)));
        break;
    case LoadFailure::TooManyFiles: {
        QVERIFY(writeFileBytes(path, sampleFile));
        // The lowest free descriptor becomes the limit, so the next open fails.
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &oldLimit) == 0);
        rlimit limit = oldLimit;
        limit.rlim_cur = rlim_t(lowestFree);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
        break;
    }
    case LoadFailure::LinkLoop:
        QVERIFY(::symlink("gridsave.txt", qPrintable(path)) == 0);
        break;
    case LoadFailure::Folder:
        QVERIFY(QDir(dir.path()).mkdir("gridsave.txt"));
        break;
    case LoadFailure::NoName:
        path.clear();
        break;
    }

    ProjectTable table;
    std::int32_t panzahl = 4;
    const QString error = loadError(table, panzahl, path);
    if (failure == LoadFailure::TooManyFiles)
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &oldLimit) == 0);
    QCOMPARE(error, message);
    // Nothing was read: the table and the count are as they were.
    QCOMPARE(panzahl, 4);
    QCOMPARE(table.RowCount(), 1000);
    QCOMPARE(table.ColCount(), 5);
    QCOMPARE(rendered(table, 1), QByteArray("||||\n"));
}

void TestTableFile::saveFailures_data()
{
    addSaveFailureRows();
}

void TestTableFile::saveFailures()
{
    QFETCH(SaveFailure, failure);
    QTemporaryDir dir;
    FailingSave save(dir.path(), "gridsave.txt", failure, sampleFile);
    if (!save.skipReason.isEmpty())
        QSKIP(qPrintable(save.skipReason));

    ProjectBook book;
    book.musteranlegen();
    book.PTabelle.setCell(1, 2, "Zweites Projekt");
    QCOMPARE(saveError(book.PTabelle, 2, save.path), save.message);
    if (save.hadOldFile)
        QCOMPARE(fileBytes(save.path), sampleFile);
    QCOMPARE(folderEntries(save.folder), save.entriesBefore);
}

QTEST_APPLESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
