/*
 * Tests the billing file and the INI text under it. sectionNames parses text with IniFile in Exact
 * or IgnoreCase mode, checks the sections it lists and one value, then writes every section into a
 * fresh IniFile and parses that again to see the names survive. The file tests write BillingData
 * with writeBillingFile into a temporary folder and compare the exact bytes, read them back with
 * readBillingFile, rename project sections with renameBillingProject, and record billed and
 * changed months with noteBilledMonth and noteChangedAfterBilling. writeFailures runs the shared
 * save failure rows and expects a TaktomatError with the folder left as it was.
 */
#include "billingfile.h"
#include "filesituations.h"
#include "inifile.h"
#include "taktomaterror.h"

#include <QTemporaryDir>
#include <QtTest>

// The billing file and what the INI text learnt for it: sections listed and
// renamed, project names told apart byte for byte, a "]" in a name.
class TestBillingFile : public QObject
{
    Q_OBJECT

private slots:
    void sectionNames_data();
    void sectionNames();
    void newFile();
    void keepsForeignLines();
    void roundTrip();
    void billedMonths();
    void rename_data();
    void rename();
    void writeFailures_data();
    void writeFailures();
};

void TestBillingFile::sectionNames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QString>("valueOfSecond"); // key "k" of the second section listed

    QTest::newRow("byte for byte: two projects")
        << QByteArray("[projekt \xC3\x96lwerk]\nk=1\n[projekt \xC3\xB6lwerk]\nk=2\n") << true
        << QStringList{"projekt \u00D6lwerk", "projekt \u00F6lwerk"} << "2";
    QTest::newRow("byte for byte: A-Z not folded")
        << QByteArray("[projekt Abc]\nk=1\n[projekt abc]\nk=2\n") << true
        << QStringList{"projekt Abc", "projekt abc"} << "2";
    // In IgnoreCase mode "[POS]" falls into "[pos]" and is listed once, under the spelling met
    // first, so the second section listed is "x" with k=3.
    QTest::newRow("folded: one section, the first counts")
        << QByteArray("[pos]\nk=1\n[POS]\nk=2\n[x]\nk=3\n") << false << QStringList{"pos", "x"}
        << "3";
    // The rows expect a name to run to the last "]" on its line, so "[alt]" and "a]b" stay whole.
    QTest::newRow("a name holding ]")
        << QByteArray("[projekt B\xC3\xBCro [alt]]\nk=5\n[a]b]\nk=6\n") << true
        << QStringList{"projekt B\u00FCro [alt]", "a]b"} << "6";
    // The byte order mark and the blanks around the name, key and value are dropped, while the
    // double blank inside "projekt  x" is kept.
    QTest::newRow("blanks and a byte order mark")
        << QByteArray("\xEF\xBB\xBF[ absender ]\r\nk=0\r\n  [projekt  x ]\r\n k = 7 \r\n") << true
        << QStringList{"absender", "projekt  x"} << "7";
}

void TestBillingFile::sectionNames()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, exact);
    QFETCH(QStringList, sections);
    QFETCH(QString, valueOfSecond);
    // The mode alone decides whether two names that differ only in case are one section or two.
    const IniFile ini(text.toStdString(),
                      exact ? IniFile::SectionNames::Exact : IniFile::SectionNames::IgnoreCase);
    QStringList listed;
    for (const std::string &s : ini.sections())
        listed << QString::fromStdString(s);
    QCOMPARE(listed, sections);
    // A missing key reads as "-", which no row expects, so a lost section fails here.
    QCOMPARE(QString::fromStdString(ini.value(sections[1].toStdString(), "k").value_or("-")),
             valueOfSecond);

    // Every section set anew under its own name reads back, and a name
    // written into a new file reads back as well.
    IniFile fresh(std::string(), IniFile::SectionNames::Exact);
    for (const std::string &s : ini.sections())
        fresh.setValue(s, "k", ini.value(s, "k").value_or(""));
    // Parsing fresh.text() checks that the headers setValue writes come back as the same names,
    // including those with "]" or inner blanks.
    const IniFile reread(fresh.text(), IniFile::SectionNames::Exact);
    QCOMPARE(reread.sections(), ini.sections());
    for (const std::string &s : ini.sections())
        QCOMPARE(reread.value(s, "k"), ini.value(s, "k"));
}

void TestBillingFile::newFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/taktomat-abrechnung.ini";
    BillingData data;
    data.senderName = "Jana M\xC3\xBCller";
    data.senderAddress = "Hauptstr. 1 | 12345 Berlin";
    data.taxNumber = "12/345/67890";
    // Both fields of the project "…(2)" are set, so its section is written with stundensatz and
    // kunde.
    data.projects["M\xC3\xBCller & S\xC3\xB6hne (2)"].rate = "85,00";
    data.projects["M\xC3\xBCller & S\xC3\xB6hne (2)"].client = "M\xC3\xBCller & S\xC3\xB6hne";
    data.projects["leer"]; // nothing to say: no section
    writeBillingFile(data, path.toStdString());
    // A new file gets CRLF line ends and the order absender, umsatzsteuer, projekt; the tax
    // section carries satz=19 and kleinunternehmer=0 although the data sets neither.
    QCOMPARE(fileBytes(path),
             QByteArray("[absender]\r\nname=Jana M\xC3\xBCller\r\nanschrift=Hauptstr. 1 | 12345 "
                        "Berlin\r\nsteuernummer=12/345/67890\r\n[umsatzsteuer]\r\nsatz=19\r\n"
                        "kleinunternehmer=0\r\n[projekt M\xC3\xBCller & S\xC3\xB6hne (2)]\r\n"
                        "stundensatz=85,00\r\nkunde=M\xC3\xBCller & S\xC3\xB6hne\r\n"));
    // Only the file itself is left in the folder after saving.
    QCOMPARE(folderEntries(dir.path()), QStringList{"taktomat-abrechnung.ini"});
}

void TestBillingFile::keepsForeignLines()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/taktomat-abrechnung.ini";
    // LF line ends, comments, an unknown key (logo), an empty line, a quoted rate and a section
    // that is no project.
    const QByteArray before = "; meine Notiz\n[absender]\nname=A\nlogo=a.png\n\n"
                              "[projekt alt]\nstundensatz=50\n; alter Kunde\n"
                              "[projekt Neu]\nstundensatz=\"70,5\"\n[spaeter]\nx=1\n";
    QVERIFY(writeFileBytes(path, before));
    BillingData data = readBillingFile(path.toStdString());
    QCOMPARE(data.projects.size(), std::size_t(2));
    // The quotes around "70,5" are gone once it is read.
    QCOMPARE(QString::fromStdString(data.projects["Neu"].rate), "70,5");
    data.senderName = "B";
    data.projects["Neu"].rate = "72";
    data.projects["Neu"].billedUntil = "2026-11";
    writeBillingFile(data, path.toStdString());
    // The file is rewritten in place: the foreign lines, LF ends and order stay, the new rate is
    // written without quotes, abgerechnet_bis joins its section, and the missing umsatzsteuer
    // section is appended at the end.
    QCOMPARE(fileBytes(path), QByteArray("; meine Notiz\n[absender]\nname=B\nlogo=a.png\n\n"
                                         "[projekt alt]\nstundensatz=50\n; alter Kunde\n"
                                         "[projekt Neu]\nstundensatz=72\nabgerechnet_bis=2026-11\n"
                                         "[spaeter]\nx=1\n[umsatzsteuer]\nsatz=19\n"
                                         "kleinunternehmer=0\n"));
}

void TestBillingFile::roundTrip()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/taktomat-abrechnung.ini").toStdString();
    // With no file at all, reading gives the defaults: tax rate 19, no small business, no
    // projects.
    const BillingData none = readBillingFile(path);
    QCOMPARE(QString::fromStdString(none.taxRate), "19");
    QVERIFY(!none.smallBusiness);
    QVERIFY(none.projects.empty());

    BillingData data;
    data.vatId = "DE123456789";
    data.bank = "IBAN DE00 1234";
    data.taxRate = "7";
    data.smallBusiness = true;
    // The fields go in the order rate, client, billedUntil, changedAfterBilling, as the checks
    // below read them.
    data.projects["a]b"] = {"1,5",
                            "Kunde | Stra\xC3\x9F"
                            "e 1",
                            "2026-10", "2026-09"};
    // "a]b" and "A]b" differ only in case; both come back, each with its own rate.
    data.projects["A]b"] = {"2", "", "", ""};
    writeBillingFile(data, path);
    const BillingData back = readBillingFile(path);
    QCOMPARE(back.vatId, data.vatId);
    QCOMPARE(back.bank, data.bank);
    QCOMPARE(back.taxRate, data.taxRate);
    QCOMPARE(back.smallBusiness, true);
    QCOMPARE(back.projects.size(), std::size_t(2));
    QCOMPARE(back.projects.at("a]b").client, data.projects["a]b"].client);
    QCOMPARE(back.projects.at("a]b").billedUntil, std::string("2026-10"));
    QCOMPARE(back.projects.at("a]b").changedAfterBilling, std::string("2026-09"));
    QCOMPARE(back.projects.at("A]b").rate, std::string("2"));
}

// The client's copy bills its month; a correction after it marks the month
// until the month is billed anew.
void TestBillingFile::billedMonths()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/taktomat-abrechnung.ini";
    QVERIFY(writeFileBytes(path, "; Notiz\n[projekt A]\nstundensatz=60\n"));
    const std::string p = path.toStdString();
    // Billing 2026-10 counts 2026-09 as billed too, but not 2026-11, and no other project.
    noteBilledMonth(p, "A", "2026-10");
    QVERIFY(isBilled(readBillingFile(p), "A", "2026-09"));
    QVERIFY(isBilled(readBillingFile(p), "A", "2026-10"));
    QVERIFY(!isBilled(readBillingFile(p), "A", "2026-11"));
    QVERIFY(!isBilled(readBillingFile(p), "B", "2026-10"));
    // An earlier month billed again does not take the later one back.
    noteBilledMonth(p, "A", "2026-11");
    noteBilledMonth(p, "A", "2026-09");
    // billedUntil only moves forward: after 2026-11, noting 2026-09 leaves it at 2026-11.
    QCOMPARE(readBillingFile(p).projects.at("A").billedUntil, std::string("2026-11"));

    // Noted in the order 10, 11, 10, the file keeps 2026-11, as the final bytes show.
    noteChangedAfterBilling(p, "A", "2026-10");
    noteChangedAfterBilling(p, "A", "2026-11");
    noteChangedAfterBilling(p, "A", "2026-10");
    QVERIFY(isChangedAfterBilling(readBillingFile(p), "A", "2026-10"));
    QVERIFY(!isChangedAfterBilling(readBillingFile(p), "A", "2026-09"));
    noteBilledMonth(p, "A", "2026-10");
    QVERIFY(!isChangedAfterBilling(readBillingFile(p), "A", "2026-10"));
    // Each key is written once with a single month; the comment and LF ends stay.
    QCOMPARE(fileBytes(path), QByteArray("; Notiz\n[projekt A]\nstundensatz=60\n"
                                         "abgerechnet_bis=2026-11\n"
                                         "nach_abrechnung_geaendert=2026-11\n"));
}

void TestBillingFile::rename_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("renamed, keys and comments kept")
        << QByteArray("[projekt Alt]\r\nstundensatz=60\r\n; Notiz\r\n[absender]\r\nname=x\r\n")
        << "Alt"
        << "Neu" << true
        << QByteArray("[projekt Neu]\r\nstundensatz=60\r\n; Notiz\r\n[absender]\r\nname=x\r\n");
    // Section names match byte for byte, so "projekt alt" is not found: false, nothing written.
    QTest::newRow("case is another project")
        << QByteArray("[projekt alt]\r\nstundensatz=60\r\n") << "Alt"
        << "Neu" << false << QByteArray("[projekt alt]\r\nstundensatz=60\r\n");
    // A section already under the new name blocks the rename; both sections stay as they were.
    QTest::newRow("the new name's section is kept")
        << QByteArray("[projekt Alt]\nstundensatz=60\n[projekt Neu]\nstundensatz=90\n") << "Alt"
        << "Neu" << false
        << QByteArray("[projekt Alt]\nstundensatz=60\n[projekt Neu]\nstundensatz=90\n");
    // The new name goes into the header as it is, with its "]".
    QTest::newRow("to a name with ]")
        << QByteArray("[projekt Alt]\nstundensatz=60\n") << "Alt"
        << "B]ro" << true << QByteArray("[projekt B]ro]\nstundensatz=60\n");
}

void TestBillingFile::rename()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, written);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.path() + "/taktomat-abrechnung.ini";
    QVERIFY(writeFileBytes(path, before));
    // The result is true only for rows whose file was rewritten.
    QCOMPARE(renameBillingProject(path.toStdString(), from.toStdString(), to.toStdString()),
             written);
    QCOMPARE(fileBytes(path), after);
    // After a rename, reading finds exactly one project under the new name.
    if (written)
        QCOMPARE(readBillingFile(path.toStdString()).projects.count(to.toStdString()),
                 std::size_t(1));

    // No file: nothing is made.
    QVERIFY(!renameBillingProject((dir.path() + "/none.ini").toStdString(), "Alt", "Neu"));
    QVERIFY(!QFile::exists(dir.path() + "/none.ini"));
}

void TestBillingFile::writeFailures_data()
{
    // The rows, each a SaveFailure, come from the save situations that the file tests share.
    addSaveFailureRows();
}

void TestBillingFile::writeFailures()
{
    QFETCH(SaveFailure, failure);
    const QByteArray old = "; eigene Zeile\r\n[projekt A]\r\nstundensatz=10\r\n";
    QTemporaryDir dir;
    // FailingSave prepares the folder for that failure, with old as the earlier content where the
    // situation has one; a non-empty skipReason skips the row.
    FailingSave save(dir.path(), "taktomat-abrechnung.ini", failure, old);
    if (!save.skipReason.isEmpty())
        QSKIP(qPrintable(save.skipReason));
    BillingData data;
    data.projects["A"].rate = "20";
    QString error;
    // If writeBillingFile returns without throwing, error stays empty and the comparison below
    // fails.
    try {
        writeBillingFile(data, save.path.toStdString());
    } catch (const TaktomatError &e) {
        error = QString::fromStdString(e.message());
    }
    QCOMPARE(error, "Unable to write to " + save.path);
    // The folder holds the same entries as before and any old file keeps its bytes, so a failed
    // save leaves neither a stray file nor a damaged one.
    QCOMPARE(folderEntries(save.folder), save.entriesBefore);
    if (save.hadOldFile)
        QCOMPARE(fileBytes(save.path), old);
}

// No application object is made, since these tests use no widgets or event loop.
QTEST_APPLESS_MAIN(TestBillingFile)
#include "tst_billingfile.moc"
