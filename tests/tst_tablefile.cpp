/*
 * Tests the table file's binary layout, its load and save routines, and how the table, settings
 * and journal readers treat odd things in a file's place. The table file is an eight-byte header
 * of two 32-bit counts, lowest byte first, followed by cell records, each a length byte, the text
 * and "#". The helpers here build such bytes and render a loaded table as text for comparison.
 * loadError and saveError turn a TaktomatError from gridladen or datensichern into its message, so
 * each case compares one string. The failure cases set up missing paths, read-only files and
 * mounts, a descriptor limit, pipes, devices, folders and leftover temporary files, then check the
 * message and that the table, the count and the folder did not change.
 */
#include "fileerror.h"
#include "filesituations.h"
#include "projectbook.h"
#include "regularfile.h"
#include "settingsfile.h"
#include "tablefile.h"
#include "taktomaterror.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <optional>
#include <sys/wait.h>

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

// Writes the value lowest byte first: 258 gives 02 01 00 00, and -1, through the unsigned cast,
// gives four 0xFF bytes.
QByteArray int32Bytes(qint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((quint32(value) >> shift) & 0xFF));
    return bytes;
}

// Row count first, then column count.
QByteArray header(qint32 rows, qint32 cols)
{
    return int32Bytes(rows) + int32Bytes(cols);
}

// One cell record: the length byte, the text and "#".
QByteArray record(const QByteArray &text)
{
    // The length counts the "#" too: "" gives 01 "#", and "15" gives 03 "15#". Only texts of up to
    // 254 bytes fit the one length byte.
    return char(text.size() + 1) + text + '#';
}

// Rows 1..rows of the table, one line each, cells joined by "|"; at most the
// first five columns.
QByteArray rendered(const ProjectTable &table, int rows)
{
    // Columns past the fifth are left out, so tables with many columns still render short lines.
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

// The load's message; `refused` tells whether it was refused for access.
QString loadError(ProjectTable &table, std::int32_t &panzahl, const QString &path,
                  bool *refused = nullptr)
{
    // Only a TaktomatError is caught; success gives an empty string and leaves *refused untouched.
    try {
        gridladen(table, panzahl, path.toStdString());
    } catch (const TaktomatError &e) {
        if (refused)
            *refused = isAccessRefused(e.systemError());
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

// The project count the settings file gives.
std::int32_t settingsCount(const QString &path)
{
    return inilesen(path.toStdString()).count;
}

QString settingsWriteError(const QString &path)
{
    try {
        // A count of 3 gives the write something to store; the tests look only at the error
        // message.
        Settings settings;
        settings.count = 3;
        inischreiben(settings, path.toStdString());
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

QString journalReadError(const QString &path)
{
    try {
        // The contents are discarded; only the error matters.
        readRegularFile(path.toStdString());
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

// The number of a process that has ended: a child that exits at once.
pid_t endedProcess()
{
    // The child exits at once and the parent reaps it with waitpid, so the returned number belongs
    // to a process known to have ended.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// What stands under the file's name besides (or instead of) plain bytes.
enum class Hostile {
    Bytes,          // a regular file holding the row's bytes
    Pipe,           // a FIFO
    Device,         // a symbolic link to /dev/zero
    Folder,         // a folder
    Leftovers,      // the bytes, and temporary files of earlier saves beside them
    ReadOnlyFolder, // the bytes, writable, in a folder where nothing may be created
};

enum class LoadFailure {
    Missing,
    MissingFolder,
    BelowAFile,
    ReadOnly,
    ReadOnlyMount, // the file writable, on a file system mounted read-only
    ShortHeader,
    TooManyFiles,
    LinkLoop,
    Folder,
    NoName
};

} // namespace

// Lets both enums serve as test data columns.
Q_DECLARE_METATYPE(LoadFailure)
Q_DECLARE_METATYPE(Hostile)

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
    void hostileFiles_data();
    void hostileFiles();
};

void TestTableFile::sampleTable()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/gridsave.txt";
    ProjectBook book;
    // The sample book must save exactly the 37 bytes of sampleFile.
    book.musteranlegen();
    QCOMPARE(saveError(book.table(), book.projectCount(), path), QString());
    QCOMPARE(fileBytes(path), sampleFile);

    ProjectTable loaded;
    // Loading gives a count of 1, five columns and 1000 rows, with row 2 empty.
    std::int32_t panzahl = 1;
    QCOMPARE(loadError(loaded, panzahl, path), QString());
    QCOMPARE(panzahl, 1);
    QCOMPARE(loaded.ColCount(), 5);
    QCOMPARE(loaded.RowCount(), 1000);
    QCOMPARE(rendered(loaded, 2), QByteArray("1|Muster Projekt|5|15|1\n||||\n"));

    // No projects: the header alone.
    QCOMPARE(saveError(book.table(), 0, path), QString());
    QCOMPARE(fileBytes(path), sampleFile.left(8));
    QCOMPARE(saveError(book.table(), -3, path), QString());
    QCOMPARE(fileBytes(path), sampleFile.left(8));
}

void TestTableFile::cellRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("readBack");

    QTest::newRow("empty") << QByteArray() << QByteArray("\x01#") << QByteArray();
    // 254 text bytes fill the length byte to its top value of 255.
    QTest::newRow("254 bytes") << QByteArray(254, 'a') << ('\xFF' + QByteArray(254, 'a') + '#')
                               << QByteArray(254, 'a');
    // Longer texts are cut to 254 bytes on saving.
    QTest::newRow("300 bytes are cut to 254")
        << QByteArray(300, 'b') << ('\xFF' + QByteArray(254, 'b') + '#') << QByteArray(254, 'b');
    // The length byte, not the "#", ends a record, so a "#" inside the text survives, and so does
    // a zero byte in the next row.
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
    // Two columns: the expected file is the header with 1000 rows and 2 columns, row 1's number
    // record and then the name record.
    table.setColCount(2);
    table.setCell(Column::PNr, 1, "1");
    table.setCell(Column::PName, 1, text.toStdString());
    QCOMPARE(saveError(table, 1, path), QString());
    QCOMPARE(fileBytes(path), header(1000, 2) +
                                  "\x02"
                                  "1#" +
                                  record);

    ProjectTable loaded;
    std::int32_t panzahl = 1;
    QCOMPARE(loadError(loaded, panzahl, path), QString());
    QCOMPARE(QByteArray::fromStdString(loaded.cell(Column::PName, 1)), readBack);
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

    // Two complete rows of two cells each.
    const QByteArray ab = record("1") + record("a") + record("2") + record("b");

    // A zero length byte stops reading: row 1 keeps "1" with an empty second cell, and the records
    // after the zero are ignored.
    QTest::newRow("length byte 0 ends the load")
        << header(1000, 2) + record("1") + '\0' + record("2") + record("b") << 1 << 1 << 1000 << 2
        << QByteArray("1|\n|\n");
    // Row 2 is incomplete but keeps its "2"; a count of 3 is not lowered.
    QTest::newRow("fewer rows than the count")
        << header(1000, 2) + record("1") + record("a") + record("2") << 3 << 3 << 1000 << 2
        << QByteArray("1|a\n2|\n|\n");
    // A length of 3 takes two text bytes and then skips one byte whether it is "#" or not: "abX"
    // reads as "ab", and "cd" followed by a zero byte as "cd".
    QTest::newRow("last byte dropped whatever it is")
        << header(1000, 1) +
               "\x03"
               "abX" +
               "\x03"
               "cd" +
               '\0'
        << 2 << 2 << 1000 << 1 << QByteArray("ab\ncd\n");
    // Three complete rows raise a count of 1 to 3.
    QTest::newRow("more rows raise the count")
        << header(1000, 2) + ab + record("3") + record("c") << 1 << 3 << 1000 << 2
        << QByteArray("1|a\n2|b\n3|c\n|\n");
    // Row 3 holds only its first cell, so the count rises only to 2 and that cell is emptied.
    QTest::newRow("part of a row past the count is emptied")
        << header(1000, 2) + ab + record("3") << 1 << 2 << 1000 << 2 << QByteArray("1|a\n2|b\n|\n");
    // A negative count is raised to the two complete rows.
    QTest::newRow("negative count raised")
        << header(1000, 2) + ab << -3 << 2 << 1000 << 2 << QByteArray("1|a\n2|b\n");
    // The length says 8 text bytes but only "Mus" remains; the cell keeps those bytes and the
    // count stays 1.
    QTest::newRow("last record cut short keeps its bytes")
        << header(1000, 2) + record("1") +
               "\x09"
               "Mus"
        << 1 << 1 << 1000 << 2 << QByteArray("1|Mus\n");
    QTest::newRow("only the # missing") << header(1000, 2) + record("1") +
                                               "\x04"
                                               "abc"
                                        << 1 << 1 << 1000 << 2 << QByteArray("1|abc\n");
    // With no records the count of 2 stays and both rows are empty.
    QTest::newRow("only the header")
        << header(1000, 5) << 2 << 2 << 1000 << 5 << QByteArray("||||\n||||\n");
    // With one column each record is a row, so two records give two rows and a count of 2.
    QTest::newRow("column count 0 counts as 1") << header(1000, 0) + record("a") + record("b") << 1
                                                << 2 << 1000 << 1 << QByteArray("a\nb\n");
    QTest::newRow("negative counts count as 1")
        << header(-7, -1) + record("a") << 1 << 1 << 1 << 1 << QByteArray("a\n");
    // A column count of INT_MAX is cut down, here to 5 columns.
    QTest::newRow("huge column count shrinks")
        << header(1000, INT_MAX) + record("1") + record("a") + record("5") << 1 << 1 << 1000 << 5
        << QByteArray("1|a|5||\n");
    QTest::newRow("huge row count")
        << header(INT_MAX, 1) + record("x") << 1 << 1 << INT_MAX << 1 << QByteArray("x\n");
    // A length byte with nothing after it leaves the cell empty without an error.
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
    // The bytes are written to disk, so the load goes through the file path.
    QVERIFY(writeFileBytes(path, file));
    ProjectTable table;
    std::int32_t panzahl = countBefore;
    QCOMPARE(loadError(table, panzahl, path), QString());
    QCOMPARE(panzahl, countAfter);
    QCOMPARE(table.RowCount(), rowCount);
    QCOMPARE(table.ColCount(), colCount);
    // Only as many rows as the expected text has lines are compared.
    QCOMPARE(rendered(table, rows.count('\n')), rows);

    // The same bytes from memory give the same table.
    ProjectTable fromBytes;
    std::int32_t count = countBefore;
    // The same parse from memory is called directly, since no case here is expected to throw.
    gridladenBytes(fromBytes, count, file.toStdString());
    QCOMPARE(count, countAfter);
    QCOMPARE(rendered(fromBytes, rows.count('\n')), rows);
}

void TestTableFile::loadFailures_data()
{
    QTest::addColumn<LoadFailure>("failure");
    QTest::addColumn<QString>("message");
    // Refused for access, not for the file's content: never saved over.
    QTest::addColumn<bool>("refused");
    QTest::newRow("missing file") << LoadFailure::Missing << "File not found" << false;
    QTest::newRow("missing folder") << LoadFailure::MissingFolder << "Invalid filename" << false;
    QTest::newRow("below a file") << LoadFailure::BelowAFile << "Invalid filename" << false;
    QTest::newRow("read-only file") << LoadFailure::ReadOnly << "File access denied" << true;
    QTest::newRow("read-only mount") << LoadFailure::ReadOnlyMount << "File access denied" << true;
    QTest::newRow("shorter than its header")
        << LoadFailure::ShortHeader << "Read beyond end of file" << false;
    QTest::newRow("too many open files")
        << LoadFailure::TooManyFiles << "Too many open files" << false;
    QTest::newRow("link loop") << LoadFailure::LinkLoop << "I/O error 40" << false;
    QTest::newRow("a folder in its place") << LoadFailure::Folder << "File access denied" << false;
    QTest::newRow("no name") << LoadFailure::NoName << "Invalid filename" << false;
}

void TestTableFile::loadFailures()
{
    QFETCH(LoadFailure, failure);
    QFETCH(QString, message);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QString path = dir.path() + "/gridsave.txt";
    // Kept so the descriptor limit can be restored after the too-many-files case.
    rlimit oldLimit{};
    std::optional<FailingSave> mount;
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
    case LoadFailure::ReadOnlyMount:
        // As root a read-only tmpfs holding the file; otherwise a folder of
        // mode 0555 without it, which is no row for the load.
        if (::geteuid() != 0)
            QSKIP("a read-only mount needs root");
        // FailingSave builds the read-only mount holding sampleFile; its skipReason says why the
        // setup was not possible.
        mount.emplace(dir.path(), "gridsave.txt", SaveFailure::ReadOnlyFolder, sampleFile);
        if (!mount->skipReason.isEmpty())
            QSKIP(qPrintable(mount->skipReason));
        path = mount->path;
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
        // With the limit at the lowest free descriptor, the load's open is refused for too many
        // open files.
        limit.rlim_cur = rlim_t(lowestFree);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
        break;
    }
    case LoadFailure::LinkLoop:
        // A link named gridsave.txt pointing to gridsave.txt resolves to itself.
        QVERIFY(::symlink("gridsave.txt", qPrintable(path)) == 0);
        break;
    case LoadFailure::Folder:
        QVERIFY(QDir(dir.path()).mkdir("gridsave.txt"));
        break;
    case LoadFailure::NoName:
        // An empty path is rejected as an invalid file name.
        path.clear();
        break;
    }

    ProjectTable table;
    std::int32_t panzahl = 4;
    bool wasRefused = false;
    const QString error = loadError(table, panzahl, path, &wasRefused);
    // The limit is restored before any QCOMPARE, because a failing compare returns at once and
    // would leave it lowered for the tests after this one.
    if (failure == LoadFailure::TooManyFiles)
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &oldLimit) == 0);
    QCOMPARE(error, message);
    QCOMPARE(wasRefused, refused);
    // Nothing was read: the table and the count are as they were.
    QCOMPARE(panzahl, 4);
    QCOMPARE(table.RowCount(), 1000);
    QCOMPARE(table.ColCount(), 5);
    // Row 1 still renders as five empty cells.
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
    // FailingSave prepares the row's failure with sampleFile as the old contents and records what
    // the folder held beforehand.
    FailingSave save(dir.path(), "gridsave.txt", failure, sampleFile);
    if (!save.skipReason.isEmpty())
        QSKIP(qPrintable(save.skipReason));

    ProjectBook book;
    book.musteranlegen();
    // A second project makes the save try to write more than the old file holds.
    ProjectTable table = book.table();
    table.setCell(Column::PName, 2, "Zweites Projekt");
    QCOMPARE(saveError(table, 2, save.path), save.message);
    // Where an old file existed, the failed save must leave it exactly as it was.
    if (save.hadOldFile)
        QCOMPARE(fileBytes(save.path), sampleFile);
    // No temporary or backup file may stay behind.
    QCOMPARE(folderEntries(save.folder), save.entriesBefore);
}

void TestTableFile::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("countBefore");
    // gridsave.txt: the load's error; projzeit.ini: the save's error ("%1"
    // the file's path); taktomat.lauf: the reading's error.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("countAfter");   // of the load or of the settings
    QTest::addColumn<QByteArray>("saved"); // gridsave.txt after saving what was loaded
    // The folder after that save, SELF and DEAD standing for the numbers of
    // this process and of one that has ended.
    QTest::addColumn<QStringList>("entries");

    const QString denied = "File access denied";
    const QString unwritable = "Unable to write to %1";
    const QByteArray none;
    const QStringList grid{"gridsave.txt"};
    // Each of the three file names gets a pipe, a link to /dev/zero and a folder in its place. The
    // settings file then reads as a count of 1 and its write fails with the path in the message;
    // the other two report "File access denied" and the count of 4 is unchanged. The null saved
    // bytes skip the save, and the empty entry list skips the folder check.
    for (const char *name : {"gridsave.txt", "projzeit.ini", "taktomat.lauf"}) {
        const bool settings = QByteArray(name) == "projzeit.ini";
        const QString message = settings ? unwritable : denied;
        const int count = settings ? 1 : 4;
        QTest::addRow("%s is a pipe", name)
            << name << Hostile::Pipe << none << 4 << message << count << none << QStringList();
        QTest::addRow("%s is /dev/zero", name)
            << name << Hostile::Device << none << 4 << message << count << none << QStringList();
        QTest::addRow("%s is a folder", name)
            << name << Hostile::Folder << none << 4 << message << count << none << QStringList();
    }

    // One complete five-column row.
    const QByteArray row1 = record("1") + record("a") + record("5") + record("15") + record("1");
    // The header and the single record "ab" make 12 bytes; the table loads with five columns, and
    // saving writes a five-column header with row 1 padded by empty records.
    QTest::newRow("2,147,483,647 columns in 12 bytes")
        << "gridsave.txt" << Hostile::Bytes << header(1000, INT_MAX) + record("ab") << 1 << "" << 1
        << header(1000, 5) + record("ab") + record("") + record("") + record("") + record("")
        << grid;
    // The seventh column holds "x", so the save keeps seven columns and drops the empty one after
    // it.
    QTest::newRow("256 columns, texts in seven")
        << "gridsave.txt" << Hostile::Bytes
        << header(1000, 256) + row1 + record("") + record("x") + record("") << 1 << "" << 1
        << header(1000, 7) + row1 + record("") + record("x") << grid;
    // 255 columns stay as they are: the saved row is the "1" record followed by 254 empty records,
    // each 01 "#", which the replace builds from 254 single bytes.
    QTest::newRow("255 columns are kept")
        << "gridsave.txt" << Hostile::Bytes << header(1000, 255) + record("1") << 1 << "" << 1
        << header(1000, 255) + record("1") + QByteArray(254, '\x01').replace("\x01", "\x01#")
        << grid;
    // One record of five columns is no complete row, so a count of -3 stays and is saved as the
    // header alone.
    QTest::newRow("count -3, no complete row")
        << "gridsave.txt" << Hostile::Bytes << header(1000, 5) + record("1") << -3 << "" << -3
        << header(1000, 5) << grid;
    QTest::newRow("count 0, only the header") << "gridsave.txt" << Hostile::Bytes << header(1000, 5)
                                              << 0 << "" << 0 << header(1000, 5) << grid;
    // Of all the look-alikes only the ended process's regular temporary file for this table is
    // removed: the file of this process, one with an odd part, one for the settings file, a .bak
    // and a folder all stay.
    QTest::newRow("leftovers of killed saves")
        << "gridsave.txt" << Hostile::Leftovers << sampleFile << 1 << "" << 1 << sampleFile
        << QStringList{".gridsave.txt.SELF-1-7.tmp", ".gridsave.txt.DEAD-x-7.tmp",
                       ".projzeit.ini.DEAD-1-7.tmp", ".gridsave.txt.DEAD-1-7.tmp.bak",
                       ".gridsave.txt.DEAD-3-7.tmp", "gridsave.txt"};
    // The partial row 2 is not saved again: the file is rewritten shorter.
    QTest::newRow("read-only folder, writable file")
        << "gridsave.txt" << Hostile::ReadOnlyFolder << sampleFile + record("2") << 1 << "" << 1
        << sampleFile << grid;
}

void TestTableFile::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(Hostile, hostile);
    QFETCH(QByteArray, file);
    QFETCH(int, countBefore);
    QFETCH(QString, message);
    QFETCH(int, countAfter);
    QFETCH(QByteArray, saved);
    QFETCH(QStringList, entries);

    QTemporaryDir dir;
    QVERIFY(::chmod(qPrintable(dir.path()), 0755) == 0); // for AsOrdinaryUser
    // The work folder is a subfolder so its mode can be changed without touching the temporary
    // folder.
    const QString folder = dir.path() + "/work";
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/" + name;
    const QString self = QString::number(::getpid());
    // The number of a process that has ended, to name leftovers as if from a killed save.
    const QString dead = QString::number(endedProcess());
    switch (hostile) {
    case Hostile::Bytes:
        QVERIFY(writeFileBytes(path, file));
        break;
    case Hostile::Pipe:
        QVERIFY(::mkfifo(qPrintable(path), 0644) == 0);
        break;
    case Hostile::Device:
        QVERIFY(::symlink("/dev/zero", qPrintable(path)) == 0);
        break;
    case Hostile::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Hostile::Leftovers:
        QVERIFY(writeFileBytes(path, file));
        // A killed save's file and files that only look alike: another
        // file's, a running process's, other names, a folder.
        for (const char *temp : {".gridsave.txt.DEAD-1-7.tmp", ".gridsave.txt.SELF-1-7.tmp",
                                 ".projzeit.ini.DEAD-1-7.tmp", ".gridsave.txt.DEAD-x-7.tmp",
                                 ".gridsave.txt.DEAD-1-7.tmp.bak"}) {
            QString real(temp);
            // Each name gets the real numbers in place of SELF and DEAD, and 100000 bytes so a
            // removed or shortened file is noticed.
            QVERIFY(writeFileBytes(folder + "/" + real.replace("DEAD", dead).replace("SELF", self),
                                   QByteArray(100000, 'L')));
        }
        QVERIFY(QDir().mkdir(folder + "/.gridsave.txt." + dead + "-3-7.tmp"));
        break;
    case Hostile::ReadOnlyFolder:
        QVERIFY(writeFileBytes(path, file));
        // The file and folder belong to the ordinary user before the folder is made 0555, so that
        // user can write the file but create nothing beside it.
        QVERIFY(AsOrdinaryUser::own(path) && AsOrdinaryUser::own(folder));
        QVERIFY(::chmod(qPrintable(folder), 0555) == 0);
        break;
    }
    struct stat before;
    // lstat records what stands under the name without following a link, for the check at the end.
    QVERIFY(::lstat(qPrintable(path), &before) == 0);

    // A file that makes the program wait ends the test here.
    ::alarm(20);
    {
        // Only the read-only-folder case runs as AsOrdinaryUser; the block ends before the alarm
        // is cleared and the folder's mode restored.
        std::optional<AsOrdinaryUser> user;
        if (hostile == Hostile::ReadOnlyFolder)
            user.emplace();
        if (name == "gridsave.txt") {
            ProjectTable table;
            std::int32_t panzahl = countBefore;
            QCOMPARE(loadError(table, panzahl, path), message);
            QCOMPARE(panzahl, countAfter);
            // A null expected file skips the save and its checks.
            if (!saved.isNull()) {
                QCOMPARE(saveError(table, panzahl, path), QString());
                QCOMPARE(fileBytes(path), saved);
                // Read back row for row.
                ProjectTable again;
                std::int32_t count = panzahl;
                QCOMPARE(loadError(again, count, path), QString());
                QCOMPARE(count, panzahl);
                // The reloaded table must match row for row what was saved.
                QCOMPARE(rendered(again, panzahl), rendered(table, panzahl));
            }
        } else if (name == "projzeit.ini") {
            QCOMPARE(settingsCount(path), countAfter);
            // The expected message carries the file's path in place of "%1".
            QCOMPARE(settingsWriteError(path), message.arg(path));
        } else {
            QCOMPARE(journalReadError(path), message);
        }
    }
    ::alarm(0);
    ::chmod(qPrintable(folder), 0755);

    if (!entries.isEmpty()) {
        // The expected names use the real process numbers and are sorted to compare with the
        // folder listing.
        entries.replaceInStrings("DEAD", dead).replaceInStrings("SELF", self);
        entries.sort();
        QCOMPARE(folderEntries(folder), entries);
    }
    // Whatever was in the file's place is still there, as it was.
    struct stat after;
    QVERIFY(::lstat(qPrintable(path), &after) == 0);
    // The kind of entry under the name (pipe, link, folder or file) is the same as before.
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    if (hostile == Hostile::ReadOnlyFolder)
        QCOMPARE(after.st_ino, before.st_ino); // rewritten in place
}

QTEST_APPLESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
