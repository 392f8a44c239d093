#include "filesituations.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The built program's command line: "--zeitnachweis", "--help", "--version"
// and every usage error run as a user would, in a working folder of its own,
// without a display; Qt's own options start the window.

namespace
{

const QString data = QStringLiteral(TAKTOMAT_TEST_DATA);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// No display of any kind: the command must not need one.
QProcessEnvironment noDisplay(const QString &binFolder = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    if (!binFolder.isEmpty())
        env.insert("PATH", binFolder + ":" + env.value("PATH"));
    return env;
}

Run run(const QString &folder, const QStringList &args,
        const QProcessEnvironment &env = noDisplay())
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAKTOMAT_PATH), args);
    Run r;
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A folder on PATH whose "xdg-open" writes down what it was asked to open,
// so no browser starts during the test.
QString fakeOpener(const QTemporaryDir &dir)
{
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    const QString script = bin + "/xdg-open";
    // Written aside and renamed, so the test never reads a note half written.
    const QByteArray opened = dir.filePath("opened").toUtf8();
    writeFileBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened + ".tmp\" && mv \"" +
                               opened + ".tmp\" \"" + opened + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bin;
}

// Waits (up to 30 s, for a loaded machine) for the detached opener to have written its note.
QByteArray openedPath(const QTemporaryDir &dir)
{
    for (int i = 0; i < 600 && !QFile::exists(dir.filePath("opened")); ++i)
        QTest::qWait(50);
    return fileBytes(dir.filePath("opened"));
}

// The history as a spreadsheet saves it back: "," between the fields outside
// quotes, German dates, Windows-1252 (its umlauts are Latin-1's), LF.
QByteArray spreadsheetForm(const QByteArray &own)
{
    QString text = QString::fromUtf8(own.mid(3)); // without the byte-order mark
    bool quoted = false;
    for (QChar &c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            c = ',';
    }
    text.replace(QRegularExpression("(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d:\\d\\d)"),
                 "\\3.\\2.\\1 \\4");
    text.replace("\r\n", "\n");
    return text.toLatin1();
}

} // namespace

class TestTimeSheetCommand : public QObject
{
    Q_OBJECT

private slots:
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion_data();
    void helpAndVersion();
    void noHistory_data();
    void noHistory();
    void forms_data();
    void forms();
    void htmlPage();
    void eachRun_data();
    void eachRun();
    void spreadsheetHistory();
    void sharedFolder_data();
    void sharedFolder();
    void libreOfficeHistory();
    void sortedHistory_data();
    void sortedHistory();
    void unreadableHistory_data();
    void unreadableHistory();
    void oneProject_data();
    void oneProject();
    void desktopActions();
    void windowStarts_data();
    void windowStarts();
};

void TestTimeSheetCommand::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList{"--zeitnachweis", "--odt"}
                                    << "unbekannte Option \xE2\x80\x9E--odt\xE2\x80\x9C";
    QTest::newRow("unknown short option")
        << QStringList{"--zeitnachweis", "-x"} << "unbekannte Option \xE2\x80\x9E-x\xE2\x80\x9C";
    QTest::newRow("month 13") << QStringList{"--zeitnachweis", "2026-13"}
                              << "\xE2\x80\x9E"
                                 "2026-13\xE2\x80\x9C ist kein Monat der Form JJJJ-MM";
    QTest::newRow("month without year")
        << QStringList{"--zeitnachweis", "12"} << "ist kein Monat der Form JJJJ-MM";
    QTest::newRow("no such day") << QStringList{"--zeitnachweis", "2026-02-30", "2026-03-01"}
                                 << "\xE2\x80\x9E"
                                    "2026-02-30\xE2\x80\x9C ist kein Tag";
    QTest::newRow("bad second day") << QStringList{"--zeitnachweis", "01.12.2026", "32.12.2026"}
                                    << "\xE2\x80\x9E"
                                       "32.12.2026\xE2\x80\x9C ist kein Tag";
    QTest::newRow("range backwards") << QStringList{"--zeitnachweis", "2026-12-31", "2026-12-01"}
                                     << "der Zeitraum endet vor seinem Beginn";
    QTest::newRow("three dates") << QStringList{"--zeitnachweis", "2026-12-01", "2026-12-02",
                                                "2026-12-03"}
                                 << "zu viele Angaben";
    QTest::newRow("a word after the month") << QStringList{"--zeitnachweis", "2026-11", "extra"}
                                            << "zu viele Angaben: \xE2\x80\x9E"
                                               "extra\xE2\x80\x9C";
    QTest::newRow("csv and html") << QStringList{"--zeitnachweis", "--csv", "--html"}
                                  << "--csv und --html schlie\xC3\x9F"
                                     "en einander aus";
    QTest::newRow("project without name")
        << QStringList{"--zeitnachweis", "--projekt"} << "nach --projekt fehlt der Name";
    QTest::newRow("last month and a month")
        << QStringList{"--zeitnachweis", "--letzter-monat", "2026-12"}
        << "--letzter-monat und ein Zeitraum";
    QTest::newRow("unknown option after --help")
        << QStringList{"--help", "--sofort"} << "unbekannte Option";
    // Without the time sheet: the window's command line, refused before Qt
    // looks for a display (which, missing, would end in Qt's abort).
    QTest::newRow("-y") << QStringList{"-y"} << "unbekannte Option \xE2\x80\x9E-y\xE2\x80\x9C";
    QTest::newRow("--foo") << QStringList{"--foo"}
                           << "unbekannte Option \xE2\x80\x9E--foo\xE2\x80\x9C";
    QTest::newRow("-z") << QStringList{"-z"} << "unbekannte Option \xE2\x80\x9E-z\xE2\x80\x9C";
    QTest::newRow("a word") << QStringList{"2026-11"} << "unerwartete Angabe";
    QTest::newRow("month after =") << QStringList{"--zeitnachweis=2026-13"}
                                   << "\xE2\x80\x9E"
                                      "2026-13\xE2\x80\x9C ist kein Monat der Form JJJJ-MM";
}

void TestTimeSheetCommand::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const Run r = run(dir.path(), args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.startsWith("taktomat: ") && err.contains(message), qPrintable(err));
    QVERIFY2(err.contains("Aufruf: taktomat --zeitnachweis"), qPrintable(err));
    // A usage error writes nothing into the working folder.
    QCOMPARE(folderEntries(dir.path()), QStringList());
}

void TestTimeSheetCommand::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::newRow("--version") << QStringList{"--version"}
                               << QString("taktomat " TAKTOMAT_VERSION_EXPECTED "\n");
    QTest::newRow("--help") << QStringList{"--help"} << "Aufruf: taktomat --zeitnachweis";
    QTest::newRow("--zeitnachweis --help")
        << QStringList{"--zeitnachweis", "--help"} << "  --html             als HTML-Seite";
}

void TestTimeSheetCommand::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QTemporaryDir dir;
    const Run r = run(dir.path(), args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    if (output.endsWith('\n'))
        QCOMPARE(QString::fromUtf8(r.out), output);
    else
        QVERIFY2(QString::fromUtf8(r.out).contains(output), r.out.constData());
}

// No history yet: an empty sheet that says so, in every form.
void TestTimeSheetCommand::noHistory_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("text") << ""
                          << "zeitnachweis-leer.txt";
    QTest::newRow("csv") << "--csv"
                         << "zeitnachweis-leer.csv";
}

void TestTimeSheetCommand::noHistory()
{
    QFETCH(QString, form);
    QFETCH(QString, expectedFile);
    QTemporaryDir dir;
    QStringList args{"--zeitnachweis", "2026-12"};
    if (!form.isEmpty())
        args << form;
    const Run r = run(dir.path(), args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, fileBytes(data + "/" + expectedFile));
    if (form == "--csv")
        QVERIFY2(QString::fromUtf8(r.err).contains("Noch kein Verlauf"), r.err.constData());
    QCOMPARE(folderEntries(dir.path()), QStringList()); // reads, never writes
}

// The hand-made history in the working folder: the command gives the same
// bytes as the sheet functions, for a month and for the same days as a range,
// and names the damaged line on standard error.
void TestTimeSheetCommand::forms_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("month, text") << QStringList{"--zeitnachweis", "2026-12"}
                                 << "zeitnachweis-2026-12.txt";
    QTest::newRow("month, csv") << QStringList{"--zeitnachweis", "2026-12", "--csv"}
                                << "zeitnachweis-2026-12.csv";
    QTest::newRow("range, German and ISO")
        << QStringList{"--zeitnachweis", "01.12.2026", "2026-12-31"} << "zeitnachweis-2026-12.txt";
    QTest::newRow("options first")
        << QStringList{"--zeitnachweis", "--csv", "2026-12"} << "zeitnachweis-2026-12.csv";
    QTest::newRow("month after =")
        << QStringList{"--zeitnachweis=2026-12", "--csv"} << "zeitnachweis-2026-12.csv";
    QTest::newRow("range, one-digit day")
        << QStringList{"--zeitnachweis", "1.12.2026", "31.12.2026"} << "zeitnachweis-2026-12.txt";
}

void TestTimeSheetCommand::forms()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expectedFile);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(data + "/verlauf-monat.csv", dir.filePath("taktomat-verlauf.csv")));
    const Run r = run(dir.path(), args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, fileBytes(data + "/" + expectedFile));
    QCOMPARE(QString::fromUtf8(r.err), QString("taktomat: Verlauf: 1 besch\xC3\xA4"
                                               "digte Zeile \xC3\xBC"
                                               "bersprungen "
                                               "(Zeile 7).\n"));

    // One project, named with umlauts on the command line.
    const Run one = run(dir.path(), {"--zeitnachweis", "2026-12", "--projekt", "Müller & Söhne"});
    QCOMPARE(one.exitCode, 0);
    const QString text = QString::fromUtf8(one.out);
    QVERIFY2(text.contains("Projekt: Müller & Söhne\n") && text.contains("29:11") &&
                 !text.contains("Beta"),
             qPrintable(text));
}

// --einzeln in each form: the runs after their corrections, the page under a
// name of its own beside the sheet without them.
void TestTimeSheetCommand::eachRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("page"); // written beside the history; else standard output
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("text") << QStringList{"--zeitnachweis", "2026-11", "--einzeln"} << ""
                          << "zeitnachweis-2026-11-einzeln.txt";
    QTest::newRow("csv") << QStringList{"--einzeln", "--csv", "--zeitnachweis=2026-11"} << ""
                         << "zeitnachweis-2026-11-einzeln.csv";
    QTest::newRow("html") << QStringList{"--zeitnachweis", "2026-11", "--html", "--einzeln"}
                          << "zeitnachweis-2026-11-einzeln.html"
                          << "zeitnachweis-2026-11-einzeln.html";
}

void TestTimeSheetCommand::eachRun()
{
    QFETCH(QStringList, args);
    QFETCH(QString, page);
    QFETCH(QString, expectedFile);
    QTemporaryDir dir;
    const QString work = dir.filePath("arbeit");
    QDir().mkpath(work);
    QVERIFY(
        QFile::copy(data + "/zeitnachweis-einzeln-verlauf.csv", work + "/taktomat-verlauf.csv"));
    // A small business with a rate that is no number for one project: the
    // sheet names it, and so does the command, which fails.
    QVERIFY(QFile::copy(data + "/abrechnung-klein.ini", work + "/taktomat-abrechnung.ini"));
    const Run r = run(work, args, noDisplay(fakeOpener(dir)));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(
        QString::fromUtf8(r.err),
        QString("taktomat: Stundensatz \u201Esechzig\u201C f\u00FCr \u201EB\u00E4ckerei\u201C in "
                "taktomat-abrechnung.ini ist keine Zahl \u2265 0 mit h\u00F6chstens zwei "
                "Nachkommastellen.\n"));
    if (page.isEmpty()) {
        QCOMPARE(r.out, fileBytes(data + "/" + expectedFile));
        return;
    }
    QCOMPARE(QString::fromUtf8(r.out), "Zeitnachweis: " + work + "/" + page + "\n");
    // The page is dated the day it is made.
    QByteArray expected = fileBytes(data + "/" + expectedFile);
    expected.replace("erstellt am 14.12.2026",
                     "erstellt am " + QDate::currentDate().toString("dd.MM.yyyy").toUtf8());
    QCOMPARE(fileBytes(work + "/" + page), expected);
    QCOMPARE(QString::fromUtf8(openedPath(dir)), work + "/" + page);
}

// --html writes the page beside the history and hands its full path to the
// desktop's opener.
void TestTimeSheetCommand::htmlPage()
{
    QTemporaryDir dir;
    const QString work = dir.filePath("arbeit");
    QDir().mkpath(work);
    QVERIFY(QFile::copy(data + "/verlauf-monat.csv", work + "/taktomat-verlauf.csv"));
    const Run r = run(work, {"--zeitnachweis", "2026-12", "--html"}, noDisplay(fakeOpener(dir)));
    QCOMPARE(r.exitCode, 0);
    const QString page = work + "/zeitnachweis-2026-12.html";
    QCOMPARE(QString::fromUtf8(r.out), "Zeitnachweis: " + page + "\n");
    QCOMPARE(fileBytes(page), fileBytes(data + "/zeitnachweis-2026-12.html"));
    QCOMPARE(QString::fromUtf8(openedPath(dir)), page);

    // A range gets a page of its own name.
    const Run range = run(work, {"--zeitnachweis", "2026-12-14", "2026-12-15", "--html"},
                          noDisplay(fakeOpener(dir)));
    QCOMPARE(range.exitCode, 0);
    QVERIFY(QFile::exists(work + "/zeitnachweis-2026-12-14-bis-2026-12-15.html"));
    // One project's page carries its name, so it leaves the page of all
    // projects as it was.
    const Run one =
        run(work, {"--zeitnachweis", "2026-12", "--projekt", "Müller & Söhne", "--html"},
            noDisplay(fakeOpener(dir)));
    QCOMPARE(one.exitCode, 0);
    const QString onePage = work + "/zeitnachweis-2026-12-Mueller-Soehne.html";
    QCOMPARE(QString::fromUtf8(one.out), "Zeitnachweis: " + onePage + "\n");
    QVERIFY(!fileBytes(onePage).contains("Beta"));
    QCOMPARE(fileBytes(page), fileBytes(data + "/zeitnachweis-2026-12.html"));

    // One client's page beside another's: each named after its project.
    QVERIFY(QFile::remove(work + "/taktomat-verlauf.csv"));
    QVERIFY(
        QFile::copy(data + "/zeitnachweis-november-verlauf.csv", work + "/taktomat-verlauf.csv"));
    const std::pair<const char *, QString> pages[] = {
        {"Bäckerei; Nord", "zeitnachweis-2026-11-Baeckerei-Nord-GmbH.html"},
        {"Ölwerk (2)", "zeitnachweis-2026-11-Oelwerk-2.html"}};
    for (const auto &[project, name] : pages) {
        QCOMPARE(run(work, {"--zeitnachweis", "2026-11", "--html", "--projekt", project},
                     noDisplay(fakeOpener(dir)))
                     .exitCode,
                 0);
        QVERIFY(QFile::exists(work + "/" + name));
        // The openers run detached: an earlier one may still write its note.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(fileBytes(dir.filePath("opened"))),
                                  work + "/" + name, 30000);
    }
}

// --projekt in a November with renames, two projects named "Ölwerk" and
// deleted rows (tests/data/zeitnachweis-november-verlauf.csv): found by any
// name it had in the range; a name no project had ends with status 2 and
// the range's names; each project's page has a name of its own.
// A history a spreadsheet saved back gives the very sheet of the history it
// was, damaged line and all; the command leaves the file as it is.
void TestTimeSheetCommand::spreadsheetHistory()
{
    QTemporaryDir dir;
    const QByteArray foreign = spreadsheetForm(fileBytes(data + "/verlauf-monat.csv"));
    QVERIFY(foreign.contains("01.12.2026 09:00,01.12.2026 10:00,Zeitnahme,2,\"Beta; \"\"B\"\"\""));
    QVERIFY(writeFileBytes(dir.filePath("taktomat-verlauf.csv"), foreign));
    const Run r = run(dir.path(), {"--zeitnachweis", "2026-12"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, fileBytes(data + "/zeitnachweis-2026-12.txt"));
    QVERIFY2(r.err.contains("(Zeile 7)"), r.err.constData());
    const Run csv = run(dir.path(), {"--zeitnachweis", "2026-12", "--csv"});
    QCOMPARE(csv.out, fileBytes(data + "/zeitnachweis-2026-12.csv"));
    QCOMPARE(fileBytes(dir.filePath("taktomat-verlauf.csv")), foreign);
    QCOMPARE(folderEntries(dir.path()), QStringList{"taktomat-verlauf.csv"});
}

// LibreOffice's own CSV of the history, with a column "Betrag" added on the
// right and its default dates (two-digit years): the very sheet of the
// history it was.
void TestTimeSheetCommand::libreOfficeHistory()
{
    QTemporaryDir dir;
    QByteArray foreign =
        QString::fromLatin1(spreadsheetForm(fileBytes(data + "/verlauf-monat.csv")))
            .replace(QRegularExpression("(\\d\\d\\.\\d\\d\\.)20(\\d\\d )"), "\\1\\2")
            .toLatin1();
    QList<QByteArray> rows = foreign.split('\n');
    rows[0] += ",Betrag";
    for (qsizetype i = 1; i + 1 < rows.size(); ++i)
        rows[i] += ",\"12,50\"";
    foreign = rows.join('\n');
    QVERIFY(foreign.contains("\n01.12.26 09:00,01.12.26 10:00,Zeitnahme,2,"));
    QVERIFY(writeFileBytes(dir.filePath("taktomat-verlauf.csv"), foreign));
    const Run r = run(dir.path(), {"--zeitnachweis", "2026-12"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, fileBytes(data + "/zeitnachweis-2026-12.txt"));
    QVERIFY2(r.err.contains("(Zeile 7)"), r.err.constData());
    QCOMPARE(fileBytes(dir.filePath("taktomat-verlauf.csv")), foreign);
}

// A history sorted in a spreadsheet (here by Projekt, saved back in its
// form): every form names the first line out of order and shows no figure,
// and the command ends with 1.
void TestTimeSheetCommand::sortedHistory_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("text") << QStringList{};
    QTest::newRow("csv") << QStringList{"--csv"};
    QTest::newRow("html") << QStringList{"--html"};
    QTest::newRow("one project") << QStringList{"--projekt", "Bäckerei Nord GmbH"};
}

void TestTimeSheetCommand::sortedHistory()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QByteArray own = fileBytes(data + "/zeitnachweis-november-verlauf.csv");
    QList<QByteArray> lines = own.split('\n');
    const QByteArray header = lines.takeFirst();
    lines.removeLast(); // after the last line end
    // By the name in the fifth field ("Bäckerei; Nord" is quoted).
    const auto name = [](const QByteArray &line) {
        const qsizetype quote = line.indexOf('"');
        return quote < 0 ? line.split(';')[4]
                         : line.mid(quote, line.indexOf('"', quote + 1) - quote + 1);
    };
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const QByteArray &a, const QByteArray &b) { return name(a) < name(b); });
    const QByteArray sorted = header + '\n' + lines.join('\n') + '\n';
    QVERIFY(writeFileBytes(dir.filePath("taktomat-verlauf.csv"), sorted));

    const Run r = run(dir.path(), QStringList{"--zeitnachweis", "2026-11"} + options,
                      noDisplay(fakeOpener(dir)));
    QCOMPARE(r.exitCode, 1);
    // "Bäckerei; Nord" in its quotes first, up to 6 November; then Alt GmbH
    // from 1 October.
    const QByteArray line = "Zeile 6 (01.10.2026 08:00) ist \xC3\xA4lter als Zeile 5 "
                            "(06.11.2026 00:40)";
    QVERIFY2(r.err.contains(line) && r.err.contains("sortiert"), r.err.constData());
    const QByteArray sheet =
        options.contains("--html") ? fileBytes(QString::fromUtf8(openedPath(dir))) : r.out;
    QVERIFY2(sheet.contains(line), sheet.constData());
    for (const char *figure : {"Summe", "Gesamt", "Abrechnungszeit", "gebucht;", "<table"})
        QVERIFY2(!sheet.contains(figure), sheet.constData());
    QCOMPARE(fileBytes(dir.filePath("taktomat-verlauf.csv")), sorted);
}

// A file that is no history: every form says so at its top, and the command
// ends with status 1.
// With a shared folder set in projzeit.ini beside the program, the sheet
// reads the machine histories there, not the working folder's history; a
// conflict copy is named, not counted, and the status is 1.
void TestTimeSheetCommand::sharedFolder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<QString>("expectedFile");
    const QStringList text{"--zeitnachweis", "2026-12"};
    const QStringList csv{"--zeitnachweis", "2026-12", "--csv"};
    const QStringList html{"--zeitnachweis", "2026-12", "--html"};
    QTest::newRow("text") << text << false << "zeitnachweis-2026-12.txt";
    QTest::newRow("text, conflict copy") << text << true << "zeitnachweis-2026-12.txt";
    QTest::newRow("csv, conflict copy") << csv << true << "zeitnachweis-2026-12.csv";
    QTest::newRow("html, conflict copy") << html << true << "";
}

void TestTimeSheetCommand::sharedFolder()
{
    QFETCH(QStringList, args);
    QFETCH(bool, conflict);
    QFETCH(QString, expectedFile);
    QTemporaryDir dir;
    const QString program = dir.filePath("programm");
    const QString work = dir.filePath("arbeit");
    const QString shared = dir.filePath("gemeinsam");
    for (const QString &folder : {program, work, shared})
        QDir().mkpath(folder);
    QVERIFY(QFile::copy(QStringLiteral(TAKTOMAT_PATH), program + "/taktomat"));
    QFile::setPermissions(program + "/taktomat",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFileBytes(program + "/projzeit.ini",
                   "[gemeinsam]\r\nordner=" + shared.toUtf8() + "\r\nrechner=Laptop\r\n");
    // The working folder's own history is not read while the folder is set.
    writeFileBytes(work + "/taktomat-verlauf.csv", "Beginn;Ende\r\nkein Verlauf\r\n");
    QVERIFY(QFile::copy(data + "/verlauf-monat.csv", shared + "/taktomat-verlauf-Buero.csv"));
    const QString copy = "taktomat-verlauf-Buero.sync-conflict-20261210-103000-ABCDEFG.csv";
    if (conflict)
        QVERIFY(QFile::copy(data + "/verlauf-monat.csv", shared + "/" + copy));

    QProcess p;
    p.setWorkingDirectory(work);
    p.setProcessEnvironment(noDisplay(fakeOpener(dir)));
    p.start(program + "/taktomat", args);
    QVERIFY(p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit);
    QCOMPARE(p.exitCode(), conflict ? 1 : 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString named = "nicht gelesen: " + copy + "\n";
    if (args.contains("--html")) {
        // The page in the working folder; only histories in the shared one.
        const QString page = work + "/zeitnachweis-2026-12.html";
        QCOMPARE(out, "Zeitnachweis: " + page + "\n");
        QVERIFY(QString::fromUtf8(fileBytes(page))
                    .contains("<p class=\"hinweis\">" + named.chopped(1)));
        QVERIFY(err.contains("taktomat: " + named));
        QCOMPARE(QDir(shared).entryList(QDir::Files).size(), 2);
        QCOMPARE(QString::fromUtf8(openedPath(dir)), page);
        return;
    }
    QString expected = QString::fromUtf8(fileBytes(data + "/" + expectedFile));
    if (conflict && args.contains("--csv")) {
        QVERIFY(err.contains("taktomat: " + named));
    } else if (conflict) {
        expected.insert(expected.indexOf('\n') + 1, named);
        QVERIFY(!err.contains(named));
    }
    QCOMPARE(out, expected);
}

void TestTimeSheetCommand::unreadableHistory_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("top");
    const QByteArray notice = "Achtung: taktomat-verlauf.csv ist kein lesbarer Taktomat-Verlauf";
    QTest::newRow("text") << ""
                          << "Zeitnachweis 01.12.2026 bis 31.12.2026\n" + notice;
    QTest::newRow("csv") << "--csv"
                         << "\xEF\xBB\xBFHinweis;" + notice;
    QTest::newRow("html") << "--html"
                          << "<p class=\"hinweis\">" + notice;
}

void TestTimeSheetCommand::unreadableHistory()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, top);
    QTemporaryDir dir;
    QByteArray binary;
    for (int i = 0; i < 5000; ++i)
        binary += char((i * 7919 + 13) % 256);
    QVERIFY(writeFileBytes(dir.filePath("taktomat-verlauf.csv"), binary));
    QStringList args{"--zeitnachweis", "2026-12"};
    if (!form.isEmpty())
        args << form;
    const Run r = run(dir.path(), args, noDisplay(fakeOpener(dir)));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("kein lesbarer Taktomat-Verlauf"), r.err.constData());
    const QByteArray sheet =
        form == "--html" ? fileBytes(QString::fromUtf8(openedPath(dir))) : r.out;
    // The page says it above its first paragraph of figures.
    const bool onTop = form == "--html" ? sheet.contains(top) &&
                                              sheet.indexOf(top) < sheet.indexOf("class=\"leer\"")
                                        : sheet.startsWith(top);
    QVERIFY2(onTop, sheet.constData());
    QCOMPARE(fileBytes(dir.filePath("taktomat-verlauf.csv")), binary);
}

void TestTimeSheetCommand::oneProject_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("inOutput");
    QTest::addColumn<QString>("notInOutput");
    QTest::addColumn<QString>("err");
    const QStringList month{"--zeitnachweis", "2026-11"};
    QTest::newRow("by an old name")
        << month + QStringList{"--projekt", "ölwerk"} << 0
        << QStringList{"Ölwerk  (früher: ölwerk)\n", "Summe                 1:48"} << "Ölwerk (2)"
        << "";
    QTest::newRow("apart from case and accents: both of that name")
        << month + QStringList{"--projekt", "OLWERK", "--csv"} << 0
        << QStringList{"Summe;Ölwerk;;108;", "Summe;Ölwerk (2);;52;"} << "Bäckerei"
        << "";
    QTest::newRow("a name that matches none")
        << month + QStringList{"--projekt", "Gibtsnicht"} << 2 << QStringList{} << "Zeitnachweis"
        << "taktomat: Kein Projekt \xE2\x80\x9EGibtsnicht\xE2\x80\x9C im Zeitraum 01.11.2026 bis "
           "30.11.2026.\nProjekte in diesem Zeitraum:\n  Bäckerei Nord GmbH (früher: Bäckerei; "
           "Nord)\n  Ölwerk (früher: ölwerk)\n  Ölwerk (2)\n";
    QTest::newRow("a month without runs")
        << QStringList{"--zeitnachweis", "2026-09", "--projekt", "Ölwerk", "--csv"} << 2
        << QStringList{} << "Zeile"
        << "taktomat: Kein Projekt \xE2\x80\x9E\xC3\x96lwerk\xE2\x80\x9C im Zeitraum 01.09.2026 "
           "bis 30.09.2026.\nIn diesem Zeitraum gibt es keine Zeitnahmen.\n";
}

void TestTimeSheetCommand::oneProject()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, inOutput);
    QFETCH(QString, notInOutput);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(data + "/zeitnachweis-november-verlauf.csv",
                        dir.filePath("taktomat-verlauf.csv")));
    const Run r = run(dir.path(), args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(r.err), err);
    const QString out = QString::fromUtf8(r.out);
    for (const QString &part : inOutput)
        QVERIFY2(out.contains(part), qPrintable(out));
    QVERIFY2(!out.contains(notInOutput), qPrintable(out));
    if (exitCode != 0)
        QCOMPARE(out, QString());
}

// The two actions of the menu entry run exactly these arguments: each writes
// the page of its month and opens it.
void TestTimeSheetCommand::desktopActions()
{
    const QByteArray entry = fileBytes(QStringLiteral(TAKTOMAT_DESKTOP_ENTRY));
    QStringList actions;
    for (const QByteArray &line : entry.split('\n'))
        if (line.startsWith("Exec=@EXEC@ --"))
            actions << QString::fromUtf8(line.mid(int(qstrlen("Exec=@EXEC@ "))));
    QCOMPARE(actions.size(), 2);

    const QDate today = QDate::currentDate();
    const QStringList months{today.toString("yyyy-MM"), today.addMonths(-1).toString("yyyy-MM")};
    for (int i = 0; i < 2; ++i) {
        QTemporaryDir dir;
        const Run r = run(dir.path(), actions[i].split(' '), noDisplay(fakeOpener(dir)));
        QCOMPARE(r.exitCode, 0);
        const QString page = dir.filePath("zeitnachweis-" + months[i] + ".html");
        QCOMPARE(QString::fromUtf8(openedPath(dir)), page);
        QVERIFY(fileBytes(page).contains("Noch kein Verlauf"));
    }
}

// Qt's own options still reach Qt: the window starts, on a platform without a
// display, which without "--platform offscreen" reaching Qt would end in its
// abort. A started window has written the opening of its history.
void TestTimeSheetCommand::windowStarts_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("platformVariable");
    QTest::newRow("-session abc") << QStringList{"-session", "abc"} << "offscreen";
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"} << QString();
}

void TestTimeSheetCommand::windowStarts()
{
    QFETCH(QStringList, args);
    QFETCH(QString, platformVariable);
    QTemporaryDir dir;
    // A copy of the program, so what it writes beside itself stays in the folder.
    const QString program = dir.filePath("taktomat");
    QVERIFY(QFile::copy(QStringLiteral(TAKTOMAT_PATH), program));
    QProcessEnvironment env = noDisplay();
    if (!platformVariable.isEmpty())
        env.insert("QT_QPA_PLATFORM", platformVariable);

    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setProcessEnvironment(env);
    p.start(program, args);
    QVERIFY(p.waitForStarted());
    const QString history = dir.filePath("taktomat-verlauf.csv");
    for (int i = 0; i < 200 && p.state() == QProcess::Running && !QFile::exists(history); ++i)
        QTest::qWait(50);
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(10000);
    QVERIFY2(running, p.readAllStandardError().constData());
    QVERIFY(fileBytes(history).contains(";Er\xC3\xB6"
                                        "ffnung;"));
}

QTEST_GUILESS_MAIN(TestTimeSheetCommand)
#include "tst_timesheetcommand.moc"
