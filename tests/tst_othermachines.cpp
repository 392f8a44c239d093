#include "controlfixture.h"
#include "historycheck.h"
#include "tablefile.h"

#include <QtTest>

// The other machines of a shared folder, through the control: their runs of
// a day for the "Verlauf" window (read only when one of their files
// changed, never this machine's own), and "Projekte der anderen Rechner
// übernehmen".
class TestOtherMachines : public QObject
{
    Q_OBJECT

private slots:
    void runsOfTheDay();
    void readAgainOnlyWhenChanged();
    void takeOverProjects();
    void menuItemWhileShared();
};

namespace
{

constexpr std::int64_t nine = 1765670400 + 9 * 3600; // 2025-12-14 09:00 UTC

// A line of a history as a machine writes it ("2025-12-14 10:00").
QByteArray line(const char *begin, const char *end, const char *kind, int row,
                const QByteArray &name, int counted, int before, int after, int takt = 15,
                int sum = 60)
{
    return QByteArray(begin) + ';' + end + ';' + kind + ';' + QByteArray::number(row) + ';' + name +
           ';' + QByteArray::number(counted) + ';' + QByteArray::number(before) + ';' +
           QByteArray::number(after) + ';' + QByteArray::number(takt) + ';' +
           QByteArray::number(sum) + "\r\n";
}

const QByteArray opening = "Er\xC3\xB6"
                           "ffnung";

// This machine, "Laptop", with P1 and P2 and the shared folder set.
struct Machine : ControlFixture {
    Machine()
    {
        QDir(dir.path()).mkpath("shared");
        shared = dir.path() + "/shared";
        writeFiles(2);
        write(iniFile(), read(iniFile()) + "[gemeinsam]\r\nordner=" + shared.toUtf8() +
                             "\r\nrechner=Laptop\r\narbeitsordner=" + workFolder.toUtf8() + "\r\n");
        clock.seconds = nine;
    }
    void start()
    {
        guarded(*view, [this] { control->FormActivate(); });
        control->afterShown();
    }
    void timeRun(int row, int minutes)
    {
        view->setListSelectedIndex(row - 1);
        guarded(*view, [this] { control->BWeiterClick(); });
        for (int i = 0; i < minutes; ++i) {
            clock.seconds += 60;
            control->Timer1Timer();
        }
        guarded(*view, [this] { control->BBreakClick(); });
    }
    // Another machine's history, as its program wrote it.
    void writeOther(const QString &machine, const QByteArray &lines) const
    {
        write(otherFile(machine), QByteArray::fromStdString(historyHeader()) + lines);
    }
    void appendOther(const QString &machine, const QByteArray &lines) const
    {
        write(otherFile(machine), read(otherFile(machine)) + lines);
    }
    QString otherFile(const QString &machine) const
    {
        return shared + "/taktomat-verlauf-" + machine + ".csv";
    }
    OtherMachinesDay day(int d) { return control->otherMachinesOn({2025, 12, d}); }

    QString shared;
};

// "Buero 10:00-10:20 Ölwerk", times as the window shows them.
QStringList described(const OtherMachinesDay &day)
{
    QStringList out;
    for (const OtherMachineRun &r : day.runs)
        out << QString::fromStdString(r.machine) + ' ' +
                   QString::asprintf("%02d:%02d-%02d:%02d", r.line.begin.hour, r.line.begin.minute,
                                     r.line.end.hour, r.line.end.minute) +
                   ' ' + QString::fromLatin1(r.project.c_str()) +
                   (r.projectDeleted ? " (deleted)" : "");
    return out;
}

QStringList notRead(const OtherMachinesDay &day)
{
    QStringList out;
    for (const std::string &s : day.notRead)
        out << QString::fromLatin1(s.c_str());
    return out;
}

// The desk's history: Ölwerk with runs on the 7th (the week before), the
// 13th (one across midnight into the 14th) and a run on the 14th shortened
// by a correction; "Alt" deleted after a run on the 14th.
QByteArray deskHistory()
{
    return line("2025-12-01 08:00", "2025-12-01 08:00", opening, 1, "\xC3\x96lwerk", 0, 0, 0) +
           line("2025-12-07 10:00", "2025-12-07 10:30", "Zeitnahme", 1, "\xC3\x96lwerk", 30, 0,
                30) +
           line("2025-12-13 09:00", "2025-12-13 10:00", "Zeitnahme", 1, "\xC3\x96lwerk", 60, 30,
                90) +
           line("2025-12-13 23:30", "2025-12-14 00:30", "Zeitnahme", 1, "\xC3\x96lwerk", 60, 90,
                150) +
           line("2025-12-14 10:00", "2025-12-14 10:30", "Zeitnahme", 1, "\xC3\x96lwerk", 30, 150,
                180) +
           line("2025-12-14 10:00", "2025-12-14 10:30", "Storno", 1, "\xC3\x96lwerk", -30, 180,
                150) +
           line("2025-12-14 10:00", "2025-12-14 10:20", "Korrektur", 1, "\xC3\x96lwerk", 20, 150,
                180) +
           line("2025-12-14 11:00", "2025-12-14 11:00", "Neu", 2, "Alt", 0, 0, 0) +
           line("2025-12-14 11:00", "2025-12-14 11:10", "Zeitnahme", 2, "Alt", 10, 0, 15) +
           line("2025-12-14 11:20", "2025-12-14 11:20", "L\xC3\xB6schung", 2, "Alt", 0, 15, 0);
}

} // namespace

// The day's runs of every other machine, as their corrections leave them,
// by machine; this machine's own file is not among them, a conflict copy is
// named and not read, and the week's sums hold the other machines' minutes
// of the day's calendar week (Monday 8 to Sunday 14 December).
void TestOtherMachines::runsOfTheDay()
{
    Machine m;
    m.writeOther("Buero", deskHistory());
    m.writeOther(
        "Zuhause",
        line("2025-12-14 14:00", "2025-12-14 14:00", "Neu", 1, "Kunde", 0, 0, 0, 5, 15) +
            line("2025-12-14 14:00", "2025-12-14 14:05", "Zeitnahme", 1, "Kunde", 5, 0, 5, 5, 15));
    ControlFixture::write(m.shared + "/taktomat-verlauf-Buero.sync-conflict-20251214-1.csv",
                          ControlFixture::read(m.otherFile("Buero")));
    m.start();
    m.timeRun(1, 30); // this machine's file in the folder, 09:00-09:30
    QCOMPARE(m.view->errors, std::vector<std::string>());
    QVERIFY(QFile::exists(m.otherFile("Laptop")));

    const OtherMachinesDay day = m.day(14);
    QCOMPARE(described(day),
             (QStringList{"Buero 23:30-00:30 \u00D6lwerk", "Buero 10:00-10:20 \u00D6lwerk",
                          "Buero 11:00-11:10 Alt (deleted)", "Zuhause 14:00-14:05 Kunde"}));
    QCOMPARE(notRead(day), QStringList{"taktomat-verlauf-Buero.sync-conflict-20251214-1.csv"});
    // 60 + 60 + 20 + 10 + 5 worked; 60 + 60 + 30 + 15 + 5 booked.
    QCOMPARE(day.weekWorked, std::int64_t(155));
    QCOMPARE(day.weekBooked, std::int64_t(170));

    QCOMPARE(described(m.day(7)), QStringList{"Buero 10:00-10:30 \u00D6lwerk"});
    QCOMPARE(m.day(7).weekWorked, std::int64_t(30));
}

// The window asks at every minute whether to read again: only a change of
// another machine's file (its size or time, a file that appears or goes)
// says yes; this machine's own appends do not. A file that cannot be read is
// named and leaves the others shown; a folder out of reach shows none.
void TestOtherMachines::readAgainOnlyWhenChanged()
{
    Machine m;
    m.writeOther("Buero", deskHistory());
    m.start();
    QVERIFY(m.control->otherMachinesChanged()); // never read yet
    QCOMPARE(m.day(14).runs.size(), std::size_t(3));
    QVERIFY(!m.control->otherMachinesChanged());
    m.timeRun(1, 5);
    QVERIFY(!m.control->otherMachinesChanged());

    m.appendOther("Buero", line("2025-12-14 15:00", "2025-12-14 15:15", "Zeitnahme", 1,
                                "\xC3\x96lwerk", 15, 180, 195));
    QVERIFY(m.control->otherMachinesChanged());
    QCOMPARE(m.day(14).runs.size(), std::size_t(4));
    QVERIFY(!m.control->otherMachinesChanged());

    m.writeOther("Zuhause",
                 line("2025-12-14 14:00", "2025-12-14 14:00", "Neu", 1, "Kunde", 0, 0, 0, 5, 15));
    QVERIFY(m.control->otherMachinesChanged());
    QCOMPARE(m.day(14).runs.size(), std::size_t(4));

    // Sorted by hand: out of order, not one of its runs is shown.
    m.writeOther("Zuhause",
                 line("2025-12-14 14:00", "2025-12-14 14:05", "Zeitnahme", 1, "Kunde", 5, 0, 5) +
                     line("2025-12-01 14:00", "2025-12-01 14:00", "Neu", 1, "Kunde", 0, 0, 0) +
                     line("2025-11-01 14:00", "2025-11-01 14:00", "Neu", 1, "Kunde", 0, 0, 0));
    QVERIFY(m.control->otherMachinesChanged());
    OtherMachinesDay day = m.day(14);
    QCOMPARE(day.runs.size(), std::size_t(4));
    QCOMPARE(day.notRead.size(), std::size_t(1));
    QVERIFY(QString::fromLatin1(day.notRead[0].c_str()).contains("taktomat-verlauf-Zuhause.csv"));

    QVERIFY(QDir(m.dir.path()).rename("shared", "unmounted"));
    QVERIFY(m.control->otherMachinesChanged());
    day = m.day(14);
    QCOMPARE(day.runs.size(), std::size_t(0));
    QCOMPARE(day.notRead.size(), std::size_t(1));
    QVERIFY(QString::fromLatin1(day.notRead[0].c_str()).contains(m.shared));
}

// The projects the other machines keep and this table lacks, each once
// under its newest name: a question lists them; OK adds them with 0 minutes
// and their unit and step, each with its "Neu" line, and saves. A running
// run goes on in its row. Names count as the time sheet joins clients: case
// and accents folded, any name a project had.
void TestOtherMachines::takeOverProjects()
{
    Machine m;
    // The desk: "p1" (P1 here), "Neukunde", "P2 GmbH" renamed from "p2"
    // (P2 here), "Weg" deleted.
    m.writeOther(
        "Buero",
        line("2025-12-01 08:00", "2025-12-01 08:00", opening, 1, "p1", 0, 0, 0) +
            line("2025-12-02 08:00", "2025-12-02 08:00", "Neu", 2, "Neukunde", 0, 0, 0, 10, 30) +
            line("2025-12-02 08:00", "2025-12-02 08:00", "Neu", 3, "p2", 0, 0, 0) +
            line("2025-12-03 08:00", "2025-12-03 08:00", "\xC3\x84nderung", 3, "P2 GmbH", 0, 0, 0) +
            line("2025-12-03 08:00", "2025-12-03 08:00", "Neu", 4, "Weg", 0, 0, 0) +
            line("2025-12-04 08:00", "2025-12-04 08:00", "L\xC3\xB6schung", 4, "Weg", 0, 0, 0));
    // At home: "NEUKUNDE", the same client, whose newest line is older;
    // "Äpfel" new.
    m.writeOther("Zuhause",
                 line("2025-12-01 08:00", "2025-12-01 08:00", "Neu", 1, "NEUKUNDE", 0, 0, 0, 5, 5) +
                     line("2025-12-01 09:00", "2025-12-01 09:00", "Neu", 2, "\xC3\x84pfel", 0, 0, 0,
                          30, 60));
    m.start();
    m.view->setListSelectedIndex(1);
    guarded(*m.view, [&] { m.control->BWeiterClick(); }); // P2 runs on
    const std::size_t linesBefore =
        readHistoryContents(m.otherFile("Laptop").toStdString()).lines.size();

    m.view->answers = {false};
    guarded(*m.view, [&] { m.control->MUebernehmenClick(); });
    QCOMPARE(m.view->questions.size(), std::size_t(1));
    QCOMPARE(QString::fromLatin1(m.view->questions[0].text.c_str()),
             QString::fromLatin1("Diese 2 Projekte der anderen Rechner fehlen hier und werden mit "
                                 "0 Minuten \xFC"
                                 "bernommen:\n"
                                 "  \xC4pfel (Arbeitseinheit 30, Summenrundung 60; von Zuhause)\n"
                                 "  Neukunde (Arbeitseinheit 10, Summenrundung 30; von Buero)\n"
                                 "\xDC"
                                 "bernehmen?"));
    QCOMPARE(m.book->projectCount(), 2);

    m.view->answers = {true};
    guarded(*m.view, [&] { m.control->MUebernehmenClick(); });
    QCOMPARE(m.view->errors, std::vector<std::string>());
    QCOMPARE(m.book->projectCount(), 4);
    QCOMPARE(m.view->list, (std::vector<std::string>{"P1", "P2", "\xC4pfel", "Neukunde"}));
    QCOMPARE(m.view->selected, 1);
    const QStringList row3{"3", "\u00C4pfel", "30", "60", "0"};
    const QStringList row4{"4", "Neukunde", "10", "30", "0"};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(QString::fromLatin1(m.cell(c, 3).c_str()), row3[c]);
        QCOMPARE(QString::fromLatin1(m.cell(c, 4).c_str()), row4[c]);
    }
    // Saved at once: the table file holds them, the history their "Neu" lines.
    ProjectTable saved;
    std::int32_t count = 4;
    gridladen(saved, count, m.gridFile().toStdString());
    QCOMPARE(saved.cell(Column::PName, 4), std::string("Neukunde"));
    const std::vector<HistoryLine> lines =
        readHistoryContents(m.otherFile("Laptop").toStdString()).lines;
    QCOMPARE(lines.size(), linesBefore + 2);
    QCOMPARE(lines[linesBefore].kind, HistoryKind::New);
    QCOMPARE(lines[linesBefore].row, 3);
    QCOMPARE(lines[linesBefore + 1].name, std::string("Neukunde"));

    // The run of P2 went on and is booked into row 2.
    for (int i = 0; i < 20; ++i) {
        m.clock.seconds += 60;
        m.control->Timer1Timer();
    }
    guarded(*m.view, [&] { m.control->BBreakClick(); });
    // 10 before, 21 minutes counted (the first at the start): 25 booked.
    QCOMPARE(m.cell(Column::PMinuten, 2), std::string("35"));
    QCOMPARE(m.cell(Column::PMinuten, 4), std::string("0"));
    QCOMPARE(QString::fromStdString(historyDiff(
                 readHistoryContents(m.otherFile("Laptop").toStdString()).lines, *m.book)),
             QString());

    // Nothing left to take: said so, no question.
    guarded(*m.view, [&] { m.control->MUebernehmenClick(); });
    QCOMPARE(m.view->questions.size(), std::size_t(2));
    QCOMPARE(m.view->informations.back().text,
             std::string("Die anderen Rechner kennen kein Projekt, das in der Projekttabelle "
                         "fehlt."));
}

// The item is shown while a shared folder is set, and only then.
void TestOtherMachines::menuItemWhileShared()
{
    Machine m;
    m.write(m.iniFile(), "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=2\r\n");
    m.start();
    QCOMPARE(m.view->visibleItems[MainWindowView::MenuItem::MUebernehmen], false);
    guarded(*m.view, [&] { m.control->chooseSharedFolder(m.shared.toStdString(), "Laptop"); });
    QCOMPARE(m.view->visibleItems[MainWindowView::MenuItem::MUebernehmen], true);
    m.view->answers = {true};
    guarded(*m.view, [&] { m.control->leaveSharedFolder(); });
    QCOMPARE(m.view->errors, std::vector<std::string>());
    QCOMPARE(m.view->visibleItems[MainWindowView::MenuItem::MUebernehmen], false);
}

QTEST_GUILESS_MAIN(TestOtherMachines)
#include "tst_othermachines.moc"
