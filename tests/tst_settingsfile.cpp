/*
 * Tests how the settings file is written by inischreiben and read by inilesen, using real files in
 * temporary folders. Each data-driven slot has a _data function that builds rows; the test writes
 * the row's bytes, writes settings over them, compares the exact result bytes and reads the values
 * back. The helpers in the anonymous namespace build Settings, turn a thrown TaktomatError into
 * text, and fill every key with one value. Repeated sections are tested directly on IniFile text.
 * The away-time and shared-folder rows cover optional sections that may be absent, appended or
 * kept.
 */
#include "filesituations.h"
#include "inifile.h"
#include "settingsfile.h"
#include "taktomaterror.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace
{

// Builds a CRLF file where every key of the three sections holds the same raw text, so one row
// tests one value format in all four keys at once; for example allKeys("-3") reads back -3 for
// top, left and anz, and true for checked.
QByteArray allKeys(const QByteArray &value)
{
    return "[pos]\r\ntop=" + value + "\r\nleft=" + value + "\r\n[panzahl]\r\nanz=" + value +
           "\r\n[ontop]\r\nchecked=" + value + "\r\n";
}

// Returns the message of a thrown TaktomatError, or an empty string when the write succeeded, so
// comparing with QString() asserts success and shows the message on failure.
QString writeError(const Settings &settings, const QString &path)
{
    try {
        inischreiben(settings, path.toStdString());
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

// Only these four fields are set; the other members keep whatever Settings initializes them to.
Settings settings(std::int32_t top, std::int32_t left, std::int32_t count, bool onTop)
{
    Settings s;
    s.top = top;
    s.left = left;
    s.count = count;
    s.onTop = onTop;
    return s;
}

// There is no error handling here: the "missing file" row shows that a file that is not there
// yields the defaults 20, 10, 1 and true, not an exception.
Settings read(const QString &path)
{
    return inilesen(path.toStdString());
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void newFile();
    void keepsOtherLines_data();
    void keepsOtherLines();
    void reading_data();
    void reading();
    void roundTrip_data();
    void roundTrip();
    void writeFailures_data();
    void writeFailures();
    void repeatedSection_data();
    void repeatedSection();
    void awayTime_data();
    void awayTime();
    void sharedFolder_data();
    void sharedFolder();
};

void TestSettingsFile::newFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/projzeit.ini";
    QCOMPARE(writeError(settings(218, 505, 3, true), path), QString());
    // A new file gets CRLF line ends and stores true as checked=1.
    QCOMPARE(fileBytes(path), QByteArray("[pos]\r\ntop=218\r\nleft=505\r\n"
                                         "[panzahl]\r\nanz=3\r\n"
                                         "[ontop]\r\nchecked=1\r\n"));
    // Only the ini file is left in the folder, so the write leaves no temporary or backup file
    // beside it.
    QCOMPARE(folderEntries(dir.path()), QStringList{"projzeit.ini"});
}

void TestSettingsFile::keepsOtherLines_data()
{
    // Written: top 5, left -7, anz 2, "stay on top" clear.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // Comments, blank lines and foreign sections stay byte for byte; only the four values change.
    QTest::newRow("CRLF, comments and other sections")
        << QByteArray("; Taktomat\r\n[Fenster]\r\nbreite=191\r\n\r\n[pos]\r\ntop=20\r\nleft=10\r\n"
                      "; Zaehler\r\n[panzahl]\r\nanz=1\r\n\r\n[ontop]\r\nchecked=1\r\n"
                      "[Andere]\r\nx=y\r\n")
        << QByteArray("; Taktomat\r\n[Fenster]\r\nbreite=191\r\n\r\n[pos]\r\ntop=5\r\nleft=-7\r\n"
                      "; Zaehler\r\n[panzahl]\r\nanz=2\r\n\r\n[ontop]\r\nchecked=0\r\n"
                      "[Andere]\r\nx=y\r\n");
    // The line end already in the file is reused, so the appended sections use LF here.
    QTest::newRow("LF stays LF") << QByteArray("[pos]\ntop=1\n")
                                 << QByteArray("[pos]\ntop=5\nleft=-7\n[panzahl]\nanz=2\n"
                                               "[ontop]\nchecked=0\n");
    // Section and key names match regardless of case and surrounding blanks. A replaced value
    // keeps the spacing around '=' and after the value, and loses its quotes.
    QTest::newRow("case, blanks and quotes as edited by hand")
        << QByteArray("[ POS ]\r\n  Top = \"300\" \r\nLEFT\t=4\r\n[PanZahl]\r\nAnz =9\r\n")
        << QByteArray("[ POS ]\r\n  Top = 5 \r\nLEFT\t=-7\r\n[PanZahl]\r\nAnz =2\r\n"
                      "[ontop]\r\nchecked=0\r\n");
    // A missing key goes right after the last key of its section, before the blank line and the
    // comment that follow it.
    QTest::newRow("missing key after the last key of its section")
        << QByteArray("[pos]\r\ntop=1\r\n\r\n; zur Anzahl\r\n[panzahl]\r\n[ontop]\r\nchecked=1\r\n")
        << QByteArray("[pos]\r\ntop=5\r\nleft=-7\r\n\r\n; zur Anzahl\r\n[panzahl]\r\nanz=2\r\n"
                      "[ontop]\r\nchecked=0\r\n");
    // The last line first gets a CRLF ending; with no line end to copy, CRLF is used throughout.
    QTest::newRow("last line without a line end")
        << QByteArray("[ontop]\r\nchecked=1")
        << QByteArray(
               "[ontop]\r\nchecked=0\r\n[pos]\r\ntop=5\r\nleft=-7\r\n[panzahl]\r\nanz=2\r\n");
    // Only the first of two equal keys is replaced, and the second keeps its old value.
    QTest::newRow("the first of two equal keys")
        << QByteArray("[pos]\ntop=1\ntop=2\n")
        << QByteArray("[pos]\ntop=5\ntop=2\nleft=-7\n[panzahl]\nanz=2\n[ontop]\nchecked=0\n");
    // Lines starting with ';' or '#' do not count as keys, so both keys go right after the section
    // header, above the comments.
    QTest::newRow("comments are no keys; a section without keys gets them first")
        << QByteArray("[pos]\r\n;top=1\r\n#left=2\r\n")
        << QByteArray("[pos]\r\ntop=5\r\nleft=-7\r\n;top=1\r\n#left=2\r\n[panzahl]\r\nanz=2\r\n"
                      "[ontop]\r\nchecked=0\r\n");
    // An empty file ends up with the same bytes a new file would get.
    QTest::newRow("empty file") << QByteArray()
                                << QByteArray("[pos]\r\ntop=5\r\nleft=-7\r\n[panzahl]\r\nanz=2\r\n"
                                              "[ontop]\r\nchecked=0\r\n");
}

void TestSettingsFile::keepsOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.path() + "/projzeit.ini";
    QVERIFY(writeFileBytes(path, before));
    // Every row writes 5, -7, 2 and false, so each replacement differs from the old value and the
    // negative sign is exercised.
    QCOMPARE(writeError(settings(5, -7, 2, false), path), QString());
    QCOMPARE(fileBytes(path), after);

    // What was written reads back.
    const Settings reread = read(path);
    QCOMPARE(reread.top, 5);
    QCOMPARE(reread.left, -7);
    QCOMPARE(reread.count, 2);
    QCOMPARE(reread.onTop, false);
}

void TestSettingsFile::reading_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("anz");
    QTest::addColumn<bool>("checked");

    // Whenever a key is missing or cannot be read, it falls back to 20, 10, 1 and true.
    QTest::newRow("missing file") << false << QByteArray() << 20 << 10 << 1 << true;
    QTest::newRow("other sections only")
        << true << QByteArray("[Fenster]\r\ntop=5\r\n") << 20 << 10 << 1 << true;
    QTest::newRow("abc") << true << allKeys("abc") << 20 << 10 << 1 << true;
    QTest::newRow("empty") << true << allKeys("") << 20 << 10 << 1 << true;
    QTest::newRow("-3") << true << allKeys("-3") << -3 << -3 << -3 << true;
    // Only 0 makes checked false; every other number read, such as -3, 2 or -1, makes it true.
    QTest::newRow("0") << true << allKeys("0") << 0 << 0 << 0 << false;
    QTest::newRow("2") << true << allKeys("2") << 2 << 2 << 2 << true;
    QTest::newRow("-1") << true << allKeys("-1") << -1 << -1 << -1 << true;
    // Words are not read as booleans: "ja" gives the defaults, the same as "abc".
    QTest::newRow("ja") << true << allKeys("ja") << 20 << 10 << 1 << true;
    // A leading '$' marks hexadecimal, so "$10" reads as 16.
    QTest::newRow("hex") << true << allKeys("$10") << 16 << 16 << 16 << true;
    // 2147483648 is one more than INT_MAX, so it does not fit the int32 fields and every key falls
    // back to its default.
    QTest::newRow("out of range") << true << allKeys("2147483648") << 20 << 10 << 1 << true;
    QTest::newRow("blanks around") << true << allKeys("  7\t ") << 7 << 7 << 7 << true;
    QTest::newRow("quoted") << true << allKeys("\"0\"") << 0 << 0 << 0 << false;
    QTest::newRow("sections and keys in other case")
        << true << QByteArray("[POS]\nTOP=3\nLeft=4\n[PANZAHL]\nANZ=0\n[OnTop]\nChecked=0\n") << 3
        << 4 << 0 << false;
}

void TestSettingsFile::reading()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, anz);
    QFETCH(bool, checked);

    QTemporaryDir dir;
    const QString path = dir.path() + "/projzeit.ini";
    if (exists)
        QVERIFY(writeFileBytes(path, file));
    const Settings got = read(path);
    QCOMPARE(got.top, top);
    QCOMPARE(got.left, left);
    QCOMPARE(got.count, anz);
    QCOMPARE(got.onTop, checked);
}

void TestSettingsFile::roundTrip_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("anz");
    QTest::addColumn<bool>("checked");
    QTest::newRow("defaults") << 20 << 10 << 1 << true;
    QTest::newRow("off the screen, no projects") << -50 << -3000 << 0 << false;
    // INT_MIN and INT_MAX must survive the round trip through text unchanged.
    QTest::newRow("extremes") << INT_MIN << INT_MAX << 1000 << true;
}

void TestSettingsFile::roundTrip()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, anz);
    QFETCH(bool, checked);

    QTemporaryDir dir;
    const QString path = dir.path() + "/projzeit.ini";
    QCOMPARE(writeError(settings(top, left, anz, checked), path), QString());
    const QByteArray written = fileBytes(path);

    const Settings reread = read(path);
    QCOMPARE(reread.top, top);
    QCOMPARE(reread.left, left);
    QCOMPARE(reread.count, anz);
    QCOMPARE(reread.onTop, checked);

    // Writing the same values over the file changes no byte.
    QCOMPARE(writeError(reread, path), QString());
    QCOMPARE(fileBytes(path), written);
}

void TestSettingsFile::writeFailures_data()
{
    addSaveFailureRows();
}

void TestSettingsFile::writeFailures()
{
    QFETCH(SaveFailure, failure);
    // The old file holds a line of its own and the value 7 in every key, so a failed write that
    // touched it would be visible in its bytes or in the values read back.
    const QByteArray old = "; eigene Zeile\r\n" + allKeys("7");
    QTemporaryDir dir;
    FailingSave save(dir.path(), "projzeit.ini", failure, old);
    // A row is skipped when FailingSave could not set up its situation on this system.
    if (!save.skipReason.isEmpty())
        QSKIP(qPrintable(save.skipReason));

    QCOMPARE(writeError(settings(218, 505, 3, true), save.path), "Unable to write to " + save.path);
    // A failed write must leave the folder listing exactly as it was, with no leftover temporary
    // file.
    QCOMPARE(folderEntries(save.folder), save.entriesBefore);
    if (save.hadOldFile) {
        QCOMPARE(fileBytes(save.path), old);
        const Settings reread = read(save.path);
        QCOMPARE(reread.top, 7);
        QCOMPARE(reread.count, 7);
    }
}

void TestSettingsFile::repeatedSection_data()
{
    // A hand-edited file with a section twice: the first one counts, for
    // reading and for writing, as for a key given twice.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("after");
    const QByteArray twice = "[pos]\ntop=1\n[ontop]\nchecked=1\n[pos]\nleft=2\n";
    // The missing key anz is added to the first [pos], after top=1, and the second [pos] stays
    // untouched.
    QTest::newRow("missing key goes into the first")
        << twice << QByteArray("anz")
        << QByteArray("[pos]\ntop=1\nanz=9\n[ontop]\nchecked=1\n[pos]\nleft=2\n");
    QTest::newRow("key of the first replaced there")
        << twice << QByteArray("top")
        << QByteArray("[pos]\ntop=9\n[ontop]\nchecked=1\n[pos]\nleft=2\n");
    QTest::newRow("key of the second only replaced where it stands")
        << twice << QByteArray("left")
        << QByteArray("[pos]\ntop=1\n[ontop]\nchecked=1\n[pos]\nleft=9\n");
}

void TestSettingsFile::repeatedSection()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, after);

    // IniFile works on the text alone, with no file involved.
    IniFile ini(before.toStdString());
    ini.setValue("pos", key.toStdString(), "9");
    QCOMPARE(QByteArray::fromStdString(ini.text()), after);
    // value_or turns a key that is not found into "missing", so the comparison fails instead of
    // dereferencing an empty optional.
    QCOMPARE(ini.value("pos", key.toStdString()).value_or("missing"), std::string("9"));
}

void TestSettingsFile::awayTime_data()
{
    // The file is read, the option switched as `change` says ("" leaves it),
    // and the settings written back over it.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("section");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("after");

    const QByteArray seed = allKeys("1");
    // on, minutes and section give what reading must report. With the option never switched on, no
    // [abwesenheit] section is written.
    QTest::newRow("never switched on: the four keys, byte for byte")
        << seed << false << 10 << false << "" << seed;
    QTest::newRow("switched off without the section: none written")
        << seed << false << 10 << false << "off" << seed;
    // Switching the option on appends the section with the default threshold of 10.
    QTest::newRow("switched on: the section at the end")
        << seed << false << 10 << false << "on" << seed + "[abwesenheit]\r\nan=1\r\nminuten=10\r\n";
    QTest::newRow("switched off again: the threshold kept")
        << seed + "[abwesenheit]\r\nan=1\r\nminuten=25\r\n"
        << true << 25 << true << "off" << seed + "[abwesenheit]\r\nan=0\r\nminuten=25\r\n";
    // The section name matches regardless of case. The comment and the foreign key farbe stay, "An
    // = 1" keeps its spacing because its value is unchanged, and minuten goes after the last key,
    // before the blank line.
    QTest::newRow("foreign lines in and around the section kept")
        << QByteArray("[Abwesenheit]\n; eigene Zeile\nAn = 1\nfarbe=rot\n\n[Andere]\nx=y\n" +
                      allKeys("1").replace("\r\n", "\n"))
        << true << 10 << true << ""
        << QByteArray("[Abwesenheit]\n; eigene Zeile\nAn = 1\nfarbe=rot\nminuten=10\n\n"
                      "[Andere]\nx=y\n" +
                      allKeys("1").replace("\r\n", "\n"));
    // An existing section without keys counts as present (section true), so both keys are written
    // into it with an=0 and minuten=10.
    QTest::newRow("a section without keys gets them")
        << seed + "[abwesenheit]\r\n"
        << false << 10 << true << "" << seed + "[abwesenheit]\r\nan=0\r\nminuten=10\r\n";
    // minuten=0 is read as 10, and an=ja, which is not a number, is read as off; both are written
    // back normalized.
    QTest::newRow("threshold 0 and not a number: 10")
        << seed + "[abwesenheit]\r\nan=ja\r\nminuten=0\r\n"
        << false << 10 << true << "" << seed + "[abwesenheit]\r\nan=0\r\nminuten=10\r\n";
    // an=2 reads as on, and the quoted "1" reads as 1; both are rewritten as plain an=1 and
    // minuten=1.
    QTest::newRow("threshold 1, any number but 0 is on")
        << seed + "[abwesenheit]\r\nan=2\r\nminuten=\"1\"\r\n"
        << true << 1 << true << "" << seed + "[abwesenheit]\r\nan=1\r\nminuten=1\r\n";
}

void TestSettingsFile::awayTime()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, on);
    QFETCH(int, minutes);
    QFETCH(bool, section);
    QFETCH(QString, change);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.path() + "/projzeit.ini";
    QVERIFY(writeFileBytes(path, before));
    Settings got = read(path);
    QCOMPARE(got.away, on);
    QCOMPARE(got.awayMinutes, minutes);
    QCOMPARE(got.awaySection, section);
    // The check on onTop confirms that the four seeded keys were read alongside the section.
    QCOMPARE(got.onTop, true);
    // An empty change leaves away as it was read; otherwise the text "on" switches it on and
    // anything else switches it off.
    if (!change.isEmpty())
        got.away = change == "on";
    QCOMPARE(writeError(got, path), QString());
    QCOMPARE(fileBytes(path), after);
    QCOMPARE(read(path).away, got.away);
}

void TestSettingsFile::sharedFolder_data()
{
    // The file is read; `choose` sets a folder ("-" leaves it, "" leaves the
    // folder) and the settings are written back over it. `applies`: the
    // folder that counts for the working folder /home/a/work.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QString>("applies");
    QTest::addColumn<QByteArray>("after");

    const QByteArray seed = allKeys("1");
    // Shows the section as a choice writes it: folder, machine, working folder and angelegt=1.
    const QByteArray chosen = seed + "[gemeinsam]\r\nordner=/mnt/sync\r\nrechner=Laptop\r\n"
                                     "arbeitsordner=/home/a/work\r\nangelegt=1\r\n";
    QTest::newRow("no section: the file keeps its bytes") << seed << "-"
                                                          << "" << seed;
    QTest::newRow("chosen: the section at the end") << seed << "/mnt/sync"
                                                    << "/mnt/sync" << chosen;
    // Leaving the folder empties ordner and sets angelegt=0, while the machine and working-folder
    // keys stay in place.
    QTest::newRow("left: the folder emptied, the section kept")
        << chosen << ""
        << ""
        << seed + "[gemeinsam]\r\nordner=\r\nrechner=Laptop\r\n"
                  "arbeitsordner=/home/a/work\r\nangelegt=0\r\n";
    // The trailing slash still matches /home/a/work, and the file keeps its bytes, slash included.
    QTest::newRow("chosen in this working folder, trailing slash")
        << seed + "[gemeinsam]\r\nordner=/mnt/sync\r\nrechner=Laptop\r\n"
                  "arbeitsordner=/home/a/work/\r\nangelegt=1\r\n"
        << "-"
        << "/mnt/sync"
        << seed + "[gemeinsam]\r\nordner=/mnt/sync\r\nrechner=Laptop\r\n"
                  "arbeitsordner=/home/a/work/\r\nangelegt=1\r\n";
    const QByteArray elsewhere = seed + "[gemeinsam]\r\nordner=/mnt/sync\r\nrechner=Laptop\r\n"
                                        "arbeitsordner=/home/a/other\r\nangelegt=1\r\n";
    // A section chosen in another working folder gives an empty folder here and is written back
    // unchanged.
    QTest::newRow("chosen in another working folder: not here") << elsewhere << "-"
                                                                << "" << elsewhere;
    const QByteArray anyFolder = seed + "[gemeinsam]\nordner=/mnt/sync\nrechner=Laptop\n";
    // Without arbeitsordner the folder applies in any working folder. The missing keys are
    // appended empty, with angelegt=0.
    QTest::newRow("no working folder named: any")
        << anyFolder << "-"
        << "/mnt/sync"
        << anyFolder + "arbeitsordner=\r\nangelegt=0\r\n"; // the file's first line end
    const QByteArray relative = seed + "[gemeinsam]\r\nordner=sync\r\nrechner=Laptop\r\n";
    // A folder given as a relative path yields no folder at all.
    QTest::newRow("a relative folder counts as none")
        << relative << "-"
        << "" << relative + "arbeitsordner=\r\nangelegt=0\r\n";
    const QByteArray noMachine = seed + "[gemeinsam]\r\nordner=/mnt/sync\r\n";
    // Without a machine name no folder applies, and rechner is written back empty along with the
    // other missing keys.
    QTest::newRow("no machine name: none")
        << noMachine << "-"
        << "" << noMachine + "rechner=\r\narbeitsordner=\r\nangelegt=0\r\n";
}

void TestSettingsFile::sharedFolder()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, choose);
    QFETCH(QString, applies);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.path() + "/projzeit.ini";
    QVERIFY(writeFileBytes(path, before));
    Settings got = read(path);
    // Any choice other than "-" sets all four shared fields the way a choice of folder would;
    // choosing "" marks the folder as not made.
    if (choose != "-") {
        got.sharedFolder = choose.toStdString();
        got.machine = "Laptop";
        got.sharedWorkFolder = "/home/a/work";
        got.sharedMade = !choose.isEmpty();
    }
    // The folder that applies is asked for the fixed working folder /home/a/work.
    QCOMPARE(QString::fromStdString(got.sharedFolderFor("/home/a/work")), applies);
    QCOMPARE(writeError(got, path), QString());
    QCOMPARE(fileBytes(path), after);
    const Settings again = read(path);
    QCOMPARE(again.sharedFolder, got.sharedFolder);
    QCOMPARE(again.machine, got.machine);
    QCOMPARE(again.sharedMade, got.sharedMade);
}

// The tests need no QApplication. The moc include is required because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
