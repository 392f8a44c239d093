#include "filesituations.h"
#include "settingsfile.h"
#include "sharedtimesheet.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"

#include <QTemporaryDir>
#include <QtTest>

// The time sheet over the histories of several machines in a shared folder:
// which projects are one client, the runs two machines timed at once, the
// machine of each run, the files never read, and that every machine prints
// the same bytes.

namespace
{

const QByteArray header = "\xEF\xBB\xBF"
                          "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;vorher;nachher;"
                          "Arbeitseinheit;Summenrundung;Notiz\r\n";

// A history of lines "Beginn;Ende;Art;Zeile;Projekt;gezählt;vorher;nachher[;unit;step[;note]]"
// (UTF-8); unit and step 15 and 60 where not given.
QByteArray historyOf(const QStringList &lines)
{
    QByteArray out = header;
    for (const QString &line : lines)
        out += line.toUtf8() + (line.count(';') == 7 ? ";15;60" : "") + "\r\n";
    return out;
}

// Machine name → its lines.
using Machines = QMap<QString, QStringList>;

std::vector<MachineHistory> writeMachines(const QTemporaryDir &dir, const Machines &machines)
{
    std::vector<MachineHistory> histories;
    for (auto m = machines.begin(); m != machines.end(); ++m) {
        const QString path =
            dir.filePath(QString::fromStdString(machineHistoryName(m.key().toStdString())));
        writeFileBytes(path, historyOf(m.value()));
        histories.push_back({m.key().toStdString(), path.toStdString()});
    }
    return histories;
}

TimeSheetRequest november(bool eachRun = false)
{
    TimeSheetRequest r;
    parseIsoDate("2026-11-01", r.from);
    parseIsoDate("2026-11-30", r.to);
    r.eachRun = eachRun;
    return r;
}

// "Ölwerk AG (früher: Olwerk) 60/60 10/30": label, earlier names, booked and
// billing minutes, unit and step; a project a line.
QStringList clientsOf(const TimeSheet &sheet)
{
    QStringList out;
    for (const ProjectSheet &p : sheet.projects) {
        const std::string earlier = earlierNamesText(p);
        out << QString::fromStdString(
            cp1252ToUtf8(projectLabel(p)) + (earlier.empty() ? "" : " (" + earlier + ")") + " " +
            std::to_string(p.booked) + "/" + std::to_string(p.billing) + " " +
            std::to_string(p.taktRund) + "/" + std::to_string(p.sumRund));
    }
    return out;
}

// The three forms, with and without the Einzelnachweis.
QByteArray allForms(const TimeSheet &sheet)
{
    return QByteArray::fromStdString(timeSheetText(sheet) + timeSheetCsv(sheet) +
                                     timeSheetHtml(sheet));
}

} // namespace

class TestSharedTimeSheet : public QObject
{
    Q_OBJECT

private slots:
    void clients_data();
    void clients();
    void overlaps_data();
    void overlaps();
    void machineColumn();
    void oneMachineAsOneHistory();
    void notRead();
    void sameSheetOnEveryMachine();
};

void TestSharedTimeSheet::clients_data()
{
    QTest::addColumn<Machines>("machines");
    QTest::addColumn<QStringList>("clients");

    // Billed together: 30 + 30 booked is one hour, not two.
    QTest::newRow("same name on two machines")
        << Machines{{"Buero", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30"}},
                    {"Laptop", {"2026-11-03 09:00;2026-11-03 09:30;Zeitnahme;1;Ölwerk;30;0;30"}}}
        << QStringList{"Ölwerk 60/60 15/60"};
    // The newest line names it; the other spelling is an earlier name.
    QTest::newRow("case and accents folded")
        << Machines{{"Buero", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30"}},
                    {"Laptop", {"2026-11-03 09:00;2026-11-03 09:30;Zeitnahme;1;OLWERK;30;0;30"}}}
        << QStringList{"OLWERK (früher: Ölwerk) 60/60 15/60"};
    // "oelwerk" is no spelling of "Ölwerk" folded ("olwerk"): two clients.
    QTest::newRow("umlaut written out is another name")
        << Machines{{"Buero", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30"}},
                    {"Laptop", {"2026-11-03 09:00;2026-11-03 09:30;Zeitnahme;1;oelwerk;30;0;30"}}}
        << QStringList{"oelwerk 30/60 15/60", "Ölwerk 30/60 15/60"};
    // Renamed on the laptop in October: the desk's runs under the old name
    // in November are the same client's, under the newest line's name.
    QTest::newRow("renamed on one machine before the range")
        << Machines{{"Buero", {"2026-11-05 09:00;2026-11-05 10:00;Zeitnahme;1;Alt;60;0;60"}},
                    {"Laptop",
                     {"2026-10-01 09:00;2026-10-01 09:00;Neu;1;Alt;0;0;0",
                      "2026-10-20 09:00;2026-10-20 09:00;Änderung;1;Neu;0;0;0",
                      "2026-11-02 09:00;2026-11-02 09:15;Zeitnahme;1;Neu;15;0;15"}}}
        << QStringList{"Alt (früher: Neu) 75/120 15/60"};
    // Two rows named "Kunde" on the desk: which one the laptop's is cannot be
    // told, so the name joins nothing.
    QTest::newRow("two of one name in one history")
        << Machines{{"Buero",
                     {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Kunde;30;0;30",
                      "2026-11-02 10:00;2026-11-02 10:15;Zeitnahme;2;Kunde;15;0;15"}},
                    {"Laptop", {"2026-11-03 09:00;2026-11-03 09:45;Zeitnahme;1;kunde;45;0;45"}}}
        << QStringList{"Kunde 30/60 15/60", "Kunde (2) 15/60 15/60", "kunde 45/60 15/60"};
    QTest::newRow("only on one machine")
        << Machines{{"Buero", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30"}},
                    {"Laptop", {"2026-11-03 09:00;2026-11-03 09:45;Zeitnahme;1;Kasse;45;0;45"}}}
        << QStringList{"Kasse 45/60 15/60", "Ölwerk 30/60 15/60"};
    // The laptop's project had both desk names: it joins "A" (first of the
    // folded names), and the desk's "B" stays apart, since two desk rows
    // are never one client.
    QTest::newRow("a chain never joins two projects of one history")
        << Machines{{"Buero",
                     {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;A;30;0;30",
                      "2026-11-02 10:00;2026-11-02 10:15;Zeitnahme;2;B;15;0;15"}},
                    {"Laptop",
                     {"2026-10-01 09:00;2026-10-01 09:00;Neu;1;A;0;0;0",
                      "2026-10-02 09:00;2026-10-02 09:00;Änderung;1;B;0;0;0",
                      "2026-11-03 09:00;2026-11-03 09:45;Zeitnahme;1;B;45;0;45"}}}
        << QStringList{"B (früher: A) 75/120 15/60", "B (2) 15/60 15/60"};
    // The unit and step of the newest line: the laptop's 10/30 from November
    // over the desk's 15/60 (80 booked: 90 at step 30, not 120).
    QTest::newRow("unit and step of the newest line")
        << Machines{{"Buero", {"2026-11-02 09:00;2026-11-02 09:45;Zeitnahme;1;Ölwerk;45;0;45"}},
                    {"Laptop",
                     {"2026-11-03 09:00;2026-11-03 09:35;Zeitnahme;1;Ölwerk;35;0;35;5;30"}}}
        << QStringList{"Ölwerk 80/90 5/30"};
    // Lines at the same minute: the machine later by name names the client.
    QTest::newRow("same minute: by machine name")
        << Machines{{"Buero", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;ölwerk;30;0;30"}},
                    {"Laptop", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30"}}}
        << QStringList{"Ölwerk (früher: ölwerk) 60/60 15/60"};
}

void TestSharedTimeSheet::clients()
{
    QFETCH(Machines, machines);
    QFETCH(QStringList, clients);
    QTemporaryDir dir;
    const TimeSheet sheet = computeTimeSheet(writeMachines(dir, machines), november());
    QCOMPARE(clientsOf(sheet), clients);
}

void TestSharedTimeSheet::overlaps_data()
{
    QTest::addColumn<Machines>("machines");
    QTest::addColumn<QStringList>("overlaps");
    QTest::addColumn<int>("booked");

    // Counted where timed: both runs' minutes stay on the sheet.
    QTest::newRow("two machines at once")
        << Machines{{"Buero", {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}},
                    {"Laptop", {"2026-11-10 10:30;2026-11-10 11:30;Zeitnahme;1;Ölwerk;60;0;60"}}}
        << QStringList{"überschneidet sich: 10.11.2026 10:30–11:00, Buero und Laptop"} << 120;
    QTest::newRow("one run within the other, laptop first")
        << Machines{{"Buero", {"2026-11-10 10:15;2026-11-10 10:45;Zeitnahme;1;Ölwerk;30;0;30"}},
                    {"Laptop", {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}}}
        << QStringList{"überschneidet sich: 10.11.2026 10:15–10:45, Laptop und Buero"} << 90;
    QTest::newRow("across midnight")
        << Machines{{"Buero", {"2026-11-10 23:00;2026-11-11 01:00;Zeitnahme;1;Ölwerk;120;0;120"}},
                    {"Laptop", {"2026-11-10 23:30;2026-11-11 00:30;Zeitnahme;1;Ölwerk;60;0;60"}}}
        << QStringList{"überschneidet sich: 10.11.2026 23:30–11.11. 00:30, Buero und Laptop"}
        << 180;
    QTest::newRow("one after the other")
        << Machines{{"Buero", {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}},
                    {"Laptop", {"2026-11-10 11:00;2026-11-10 12:00;Zeitnahme;1;Ölwerk;60;0;60"}}}
        << QStringList{} << 120;
    QTest::newRow("two clients at once")
        << Machines{{"Buero", {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}},
                    {"Laptop", {"2026-11-10 10:30;2026-11-10 11:30;Zeitnahme;1;Kasse;60;0;60"}}}
        << QStringList{} << 60;
    QTest::newRow("a run of no minutes within another")
        << Machines{{"Buero", {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}},
                    {"Laptop", {"2026-11-10 10:30;2026-11-10 10:30;Nachtrag;1;Ölwerk;0;0;15"}}}
        << QStringList{} << 75;
    // A run cancelled ("Storno") no longer stands: nothing overlaps.
    QTest::newRow("a cancelled run")
        << Machines{{"Buero",
                     {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60",
                      "2026-11-10 10:00;2026-11-10 11:00;Storno;1;Ölwerk;-60;60;0"}},
                    {"Laptop", {"2026-11-10 10:30;2026-11-10 11:30;Zeitnahme;1;Ölwerk;60;0;60"}}}
        << QStringList{} << 60;
}

void TestSharedTimeSheet::overlaps()
{
    QFETCH(Machines, machines);
    QFETCH(QStringList, overlaps);
    QFETCH(int, booked);
    QTemporaryDir dir;
    for (const bool eachRun : {false, true}) {
        const TimeSheet sheet = computeTimeSheet(writeMachines(dir, machines), november(eachRun));
        const auto at = std::find_if(sheet.projects.begin(), sheet.projects.end(),
                                     [](const ProjectSheet &p) { return p.name == "\xD6lwerk"; });
        QVERIFY(at != sheet.projects.end());
        QStringList found;
        for (const RunOverlap &o : at->overlaps)
            found << QString::fromStdString(overlapText(o));
        QCOMPARE(found, overlaps);
        QCOMPARE(at->booked, booked);
        // Named at the project in the text and on the page.
        const QString text = QString::fromStdString(timeSheetText(sheet));
        const QString html = QString::fromStdString(timeSheetHtml(sheet));
        for (const QString &o : overlaps) {
            QVERIFY2(text.contains("Ölwerk\n" + o + "\n"), qPrintable(text));
            QVERIFY(html.contains("<h2>Ölwerk</h2>\n<p class=\"hinweis\">" + o + "</p>"));
        }
        QCOMPARE(text.count("überschneidet"), overlaps.size());
    }
}

void TestSharedTimeSheet::machineColumn()
{
    QTemporaryDir dir;
    const Machines machines{
        {"Buero", {"2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}},
        {"Laptop-Gross",
         {"2026-11-10 10:30;2026-11-10 11:30;Zeitnahme;1;Ölwerk;60;0;60;15;60;Angebot"}}};
    const TimeSheet sheet = computeTimeSheet(writeMachines(dir, machines), november(true));
    QVERIFY(sheet.byMachine);
    const QString text = QString::fromStdString(timeSheetText(sheet));
    QVERIFY2(text.contains("Tag             Beginn–Ende          gezählt  gebucht  Rechner       "
                           "Notiz\n"
                           "Di 10.11.2026   10:00–11:00             1:00     1:00  Buero\n"
                           "Di 10.11.2026   10:30–11:30             1:00     1:00  Laptop-Gross  "
                           "Angebot\n"),
             qPrintable(text));
    const QString html = QString::fromStdString(timeSheetHtml(sheet));
    QVERIFY(html.contains("<th>gebucht</th><th>Rechner</th><th class=\"notiz\">Notiz</th>"));
    QVERIFY(html.contains("<td>1:00</td><td>Laptop-Gross</td><td class=\"notiz\">Angebot</td>"));
    QVERIFY(html.contains("<p>Quelle: taktomat-verlauf-Buero.csv, "
                          "taktomat-verlauf-Laptop-Gross.csv."));
    // The CSV: "Rechner" at the right of every row, filled on the run rows.
    const QStringList rows = QString::fromStdString(timeSheetCsv(sheet)).split("\r\n");
    QVERIFY(rows.first().endsWith(";Wochentag;Beginn;Ende;Notiz;Rechner"));
    QCOMPARE(rows.filter(QRegularExpression("^Zeitnahme;.*;Buero$")).size(), 1);
    QCOMPARE(rows.filter(QRegularExpression("^Zeitnahme;.*;Angebot;Laptop-Gross$")).size(), 1);
    for (const QString &row : rows)
        if (!row.isEmpty())
            QCOMPARE(row.count(';'), 17);
}

// A shared folder that holds only this machine's history, or other machines'
// without runs in the range: the sheet of the one file, byte for byte, with
// no "Rechner" column.
void TestSharedTimeSheet::oneMachineAsOneHistory()
{
    QTemporaryDir dir;
    const Machines machines{
        {"Buero",
         {"2026-11-02 09:00;2026-11-02 09:00;Neu;1;Ölwerk;0;0;0",
          "2026-11-02 09:00;2026-11-02 10:10;Zeitnahme;1;Ölwerk;70;0;75",
          "2026-11-02 11:00;2026-11-02 11:00;Neu;2;Kunde;0;0;0",
          "2026-11-02 11:00;2026-11-02 11:20;Zeitnahme;2;Kunde;20;0;30",
          "2026-11-03 11:00;2026-11-03 11:00;Änderung;2;Kunde Nord;0;30;30",
          "2026-11-30 23:30;2026-12-01 00:30;Zeitnahme;1;Ölwerk;60;75;135"}},
        {"Laptop", {"2026-10-10 10:00;2026-10-10 11:00;Zeitnahme;1;Ölwerk;60;0;60"}}};
    const std::vector<MachineHistory> both = writeMachines(dir, machines);
    for (const bool eachRun : {false, true}) {
        const TimeSheet one = computeTimeSheet(both.front().path, november(eachRun));
        for (const auto &histories : {std::vector<MachineHistory>{both.front()}, both}) {
            TimeSheet shared = computeTimeSheet(histories, november(eachRun));
            QVERIFY(!shared.byMachine);
            // The page names its sources; all else is the same bytes.
            shared.sources.clear();
            QCOMPARE(allForms(shared), allForms(one));
        }
    }
}

void TestSharedTimeSheet::notRead()
{
    QTemporaryDir dir;
    const Machines machines{
        {"Buero", {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30"}},
        {"Laptop", {"2026-11-03 09:00;2026-11-03 09:30;Zeitnahme;1;Ölwerk;30;0;30"}}};
    writeMachines(dir, machines);
    // The laptop's file as a sync tool set it aside: the same runs again.
    const QByteArray copy = historyOf(machines["Laptop"]);
    const QString conflict = "taktomat-verlauf-Laptop.sync-conflict-20261110-103000-ABCDEFG.csv";
    writeFileBytes(dir.filePath(conflict), copy);
    writeFileBytes(dir.filePath("taktomat-verlauf-Laptop (conflicted copy).csv"), copy);
    QDir(dir.path()).mkdir(".stfolder");

    Settings settings;
    settings.sharedFolder = dir.path().toStdString();
    settings.machine = "Buero";
    const TimeSheetSources sources = timeSheetSources("taktomat-verlauf.csv", settings, "/w");
    QVERIFY(sources.shared);
    QCOMPARE(sources.localHistory, std::string("/w/taktomat-verlauf.csv"));
    const TimeSheet sheet = computeTimeSheet(sources, november());
    QCOMPARE(clientsOf(sheet), QStringList{"Ölwerk 60/60 15/60"}); // the copy not counted
    QCOMPARE(sheet.notRead.size(), std::size_t(2));
    const QString text = QString::fromStdString(timeSheetText(sheet));
    QVERIFY2(text.startsWith("Zeitnachweis 01.11.2026 bis 30.11.2026\n"
                             "nicht gelesen: taktomat-verlauf-Laptop (conflicted copy).csv\n"
                             "nicht gelesen: " +
                             conflict + "\n\n"),
             qPrintable(text));
    const QString html = QString::fromStdString(timeSheetHtml(sheet));
    QVERIFY(html.contains("</p>\n<p class=\"hinweis\">nicht gelesen: " + conflict + "</p>\n"));
    // The CSV keeps its header first: the names go to standard error.
    QVERIFY(QString::fromStdString(timeSheetCsv(sheet)).startsWith("\xEF\xBB\xBFZeile;"));

    // The folder does not apply to another working folder it was not chosen in.
    settings.sharedWorkFolder = "/anderswo";
    QVERIFY(!timeSheetSources("taktomat-verlauf.csv", settings, "/w").shared);
}

// The desk and the laptop read the same folder: whichever asks, and in
// whatever order the files come, the same bytes.
void TestSharedTimeSheet::sameSheetOnEveryMachine()
{
    QTemporaryDir dir;
    const Machines machines{
        {"Buero",
         {"2026-11-02 09:00;2026-11-02 09:30;Zeitnahme;1;Ölwerk;30;0;30",
          "2026-11-10 10:00;2026-11-10 11:00;Zeitnahme;1;Ölwerk;60;30;90",
          "2026-11-11 10:00;2026-11-11 10:20;Zeitnahme;2;Kasse;20;0;30"}},
        {"Laptop",
         {"2026-10-01 09:00;2026-10-01 09:00;Neu;1;olwerk;0;0;0",
          "2026-11-10 10:30;2026-11-10 11:30;Zeitnahme;1;olwerk;60;0;60",
          "2026-11-12 10:00;2026-11-12 10:00;Änderung;1;Ölwerk AG;0;60;60",
          "2026-11-12 11:00;2026-11-12 11:20;Zeitnahme;2;kasse;20;0;30;10;30"}}};
    std::vector<MachineHistory> histories = writeMachines(dir, machines);
    writeFileBytes(dir.filePath("taktomat-verlauf-Buero.csv.tmp"), "x");
    Settings desk;
    desk.sharedFolder = dir.path().toStdString();
    desk.machine = "Buero";
    Settings laptop = desk;
    laptop.machine = "Laptop";
    for (const bool eachRun : {false, true}) {
        const QByteArray fromDesk =
            allForms(computeTimeSheet(timeSheetSources("", desk, "/a"), november(eachRun)));
        const QByteArray fromLaptop =
            allForms(computeTimeSheet(timeSheetSources("", laptop, "/b"), november(eachRun)));
        QCOMPARE(fromLaptop, fromDesk);
        std::reverse(histories.begin(), histories.end());
        TimeSheet reversed = computeTimeSheet(histories, november(eachRun));
        reversed.notRead = {"taktomat-verlauf-Buero.csv.tmp"};
        QCOMPARE(allForms(reversed), fromDesk);
        QVERIFY(fromDesk.contains("Ölwerk AG  (früher: Ölwerk, olwerk)"));
        QVERIFY(fromDesk.contains("kasse  (früher: Kasse)"));
    }
}

QTEST_GUILESS_MAIN(TestSharedTimeSheet)
#include "tst_sharedtimesheet.moc"
