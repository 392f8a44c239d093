#include "controlfixture.h"
#include "historycheck.h"
#include "historyfile.h"
#include "historytestlines.h"
#include "runjournal.h"
#include "timesheet.h"

#include <QtTest>

#include <functional>

#include <sys/stat.h>

// The run history as the program keeps it: which line each event gives, that
// lines reach the file only with the table save that makes them true, how a
// crash between the table save and the history append is mended at the next
// start, and that a history that cannot be written stops nothing.

using Kind = HistoryKind;

namespace
{

// The fields of a line a test names; dates are checked on their own.
struct Expected {
    Kind kind;
    int row;
    std::string name;
    int counted, before, after, takt, sum;
};

std::string describe(const HistoryLine &l)
{
    return std::string(kindWord(l.kind)) + " row " + std::to_string(l.row) + " \"" + l.name +
           "\" " + std::to_string(l.counted) + " " + std::to_string(l.before) + "->" +
           std::to_string(l.after) + " (" + std::to_string(l.taktRund) + "/" +
           std::to_string(l.sumRund) + ")";
}

std::string describe(const Expected &e)
{
    HistoryLine l;
    l.kind = e.kind;
    l.row = e.row;
    l.name = e.name;
    l.counted = e.counted;
    l.before = e.before;
    l.after = e.after;
    l.taktRund = e.takt;
    l.sumRund = e.sum;
    return describe(l);
}

QString linesText(const std::vector<HistoryLine> &lines)
{
    QString text;
    for (const auto &l : lines)
        text += "\n  " + QString::fromLatin1(describe(l).c_str());
    return text;
}

void compareLines(const std::vector<HistoryLine> &got, const std::vector<Expected> &expected)
{
    QString want;
    for (const auto &e : expected)
        want += "\n  " + QString::fromLatin1(describe(e).c_str());
    QVERIFY2(got.size() == expected.size(),
             qPrintable("lines:" + linesText(got) + "\nexpected:" + want));
    for (std::size_t i = 0; i < got.size(); ++i)
        QVERIFY2(describe(got[i]) == describe(expected[i]),
                 qPrintable("lines:" + linesText(got) + "\nexpected:" + want));
}

const Expected opening1{Kind::Opening, 1, "P1", 0, 0, 10, 5, 15};
const Expected opening2{Kind::Opening, 2, "P2", 0, 0, 10, 5, 15};

// "Müller; "Söhne" & Co" in the window's Windows-1252 bytes.
const std::string specialName = "M\xFCller; \"S\xF6hne\" & Co";

using Scenario = std::function<void(ControlFixture &)>;

void startRunOn(ControlFixture &f, int index)
{
    f.control->MenuStartClick();
    f.view->setListSelectedIndex(index);
    f.control->BWeiterClick();
}

void ticks(ControlFixture &f, int n)
{
    for (int i = 0; i < n; ++i) {
        f.clock.seconds += 60;
        f.control->Timer1Timer();
    }
}

void enterProject(ControlFixture &f, const std::string &name, const char *takt, const char *sum,
                  const char *minutes)
{
    f.control->MneuClick();
    f.view->edits[MainWindowView::Edit::EditPName] = name;
    f.view->edits[MainWindowView::Edit::EditTaktRund] = takt;
    f.view->edits[MainWindowView::Edit::EditSumRund] = sum;
    f.view->edits[MainWindowView::Edit::EditBegMin] = minutes;
    f.control->BNeuOKClick();
}

void changeProject(ControlFixture &f, int index, const std::string &name, const char *minutes)
{
    f.control->MaendernClick();
    f.view->setListSelectedIndex(index);
    f.control->BChangeClick();
    f.view->edits[MainWindowView::Edit::EditPName] = name;
    f.view->edits[MainWindowView::Edit::EditBegMin] = minutes;
    f.control->BChRunClick();
}

void deleteProject(ControlFixture &f, int index, bool throughReport)
{
    if (throughReport)
        f.control->MValuesClick();
    else
        f.control->MdeleteClick();
    f.view->setListSelectedIndex(index);
    f.view->answers = {true};
    if (throughReport)
        f.control->BGetValuesClick();
    else
        f.control->BDeleteClick();
}

// A new process on the same files: the files as the last save left them,
// and start-up as the window runs it, before and after its first showing.
void crashAndStart(ControlFixture &f)
{
    f.restart();
    f.control->FormActivate();
    f.control->afterShown();
}

// The history as a spreadsheet saves it back: "," between the fields,
// German dates, no byte-order mark, LF, every row eleven cells.
QByteArray spreadsheetForm(const QByteArray &own)
{
    QByteArray out;
    for (QByteArray line : own.mid(3).split('\n')) {
        if (line.isEmpty())
            continue;
        line.chop(1); // CR
        QList<QByteArray> cells = line.split(';');
        for (int i = 0; i < 2 && cells[0] != "Beginn"; ++i) {
            const QByteArray &d = cells[i]; // 2026-11-02 09:54
            cells[i] = d.mid(8, 2) + "." + d.mid(5, 2) + "." + d.left(4) + " " + d.mid(11) + ":00";
        }
        while (cells.size() < 11)
            cells.append(QByteArray());
        out += cells.join(',') + "\n";
    }
    return out;
}

// The history of two fresh projects P1 and P2 of 10 minutes, as the first
// start writes it.
QByteArray openingHistory(ControlFixture &f)
{
    f.writeFiles(2);
    f.control->FormActivate();
    f.control->afterShown();
    const QByteArray bytes = ControlFixture::read(f.workFolder + HistoryFile::fileName);
    f.restart();
    return bytes;
}

// The minutes the time sheet books over all the fixture clock's years.
std::int64_t sheetBooked(const QString &history)
{
    TimeSheetRequest all;
    all.from = {1970, 1, 1};
    all.to = {2099, 12, 31};
    return computeTimeSheet(history.toStdString(), all).booked;
}

QString informationTexts(const ControlFixture &f)
{
    QStringList texts;
    for (const auto &i : f.view->informations)
        texts << QString::fromLatin1(i.text.c_str());
    return texts.join("\n");
}

// How a spreadsheet saves the history back while the program runs.
struct Resave {
    char separator = ',';
    bool windows1252 = false;
    enum Dates { Iso, German, TwoDigitYear } dates = German;
    bool betrag = false;  // a column "Betrag" added on the right
    bool inPlace = false; // the same file written anew, not a new one put in its place
};

// The history's lines in that form (names without separators or quotes, as
// the fixture's are), every row padded to the widest.
QByteArray resaved(const QByteArray &own, const Resave &form)
{
    QString out;
    for (QString line : QString::fromUtf8(own.mid(3)).split("\r\n", Qt::SkipEmptyParts)) {
        QStringList cells = line.split(';');
        for (int i = 0; i < 2 && cells[0] != "Beginn"; ++i) {
            const QString d = cells[i]; // 2026-11-02 09:54
            if (form.dates == Resave::German)
                cells[i] = d.mid(8, 2) + "." + d.mid(5, 2) + "." + d.left(4) + " " + d.mid(11);
            else if (form.dates == Resave::TwoDigitYear)
                cells[i] = d.mid(8, 2) + "." + d.mid(5, 2) + "." + d.mid(2, 2) + " " + d.mid(11);
        }
        while (cells.size() < 11)
            cells.append(QString());
        if (form.betrag)
            cells.append(cells[0] == "Beginn" ? QString("Betrag") : QString("\"12,50\""));
        out += cells.join(QChar(form.separator)) + "\r\n";
    }
    return form.windows1252 ? out.toLatin1() : out.toUtf8();
}

// Writes `bytes` as a spreadsheet saves: a new file renamed over the old
// one, or the old one truncated and written anew.
void saveOver(const QString &path, const QByteArray &bytes, bool inPlace)
{
    if (inPlace) {
        ControlFixture::write(path, bytes);
        return;
    }
    ControlFixture::write(path + ".tmp", bytes);
    QVERIFY(::rename((path + ".tmp").toLocal8Bit().constData(), path.toLocal8Bit().constData()) ==
            0);
}

} // namespace

Q_DECLARE_METATYPE(Resave)

class TestHistoryKeeping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eventLines_data();
    void eventLines();
    void runDates();
    void linesWaitForTheTableSave();
    void noLineWithoutTheTable_data();
    void noLineWithoutTheTable();
    void savePointBeforeShown_data();
    void savePointBeforeShown();
    void crashBeforeTheAppend_data();
    void crashBeforeTheAppend();
    void historyOfAnotherTable();
    void rowFarPastTheTable();
    void rowsFollowedByTheTrail_data();
    void rowsFollowedByTheTrail();
    void openingLinesOfALargeTable();
    void unwritableHistory_data();
    void unwritableHistory();
    void appendRefusedInASession();
    void killBetweenTheSteps_data();
    void killBetweenTheSteps();
    void spreadsheetHistoryConverted();
    void conversionRefusedLinesWait();
    void unreadableHistoryMovedAside();
    void tenFieldLinesUntouched();
    void resavedBetweenBookings_data();
    void resavedBetweenBookings();
    void sortedHistoryTakesNoLine();
    void namedColumnsNeverMovedAside();
};

void TestHistoryKeeping::initTestCase()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

// Each event through the window's commands, then a save point; the file
// holds the table's projects as they stood at the start, then the event's
// lines. Table: P1 and P2, work unit 5, step 15, 10 minutes.
void TestHistoryKeeping::eventLines_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<std::vector<Expected>>("expected");

    // Booked 10: the counter starts at 11; after 3 ticks 14, booked up(14, 5).
    QTest::newRow("run stopped with BREAK") << Scenario([](ControlFixture &f) {
        startRunOn(f, 1);
        ticks(f, 3);
        f.control->BBreakClick();
    }) << std::vector<Expected>{opening1, opening2, {Kind::Run, 2, "P2", 4, 10, 15, 5, 15}};
    QTest::newRow("run ended by closing the window") << Scenario([](ControlFixture &f) {
        startRunOn(f, 0);
        ticks(f, 5);
        QVERIFY(f.control->FormClose());
    }) << std::vector<Expected>{opening1, opening2, {Kind::Run, 1, "P1", 6, 10, 20, 5, 15}};
    QTest::newRow("run ended by a mode command") << Scenario([](ControlFixture &f) {
        startRunOn(f, 0);
        f.control->MneuClick();
    }) << std::vector<Expected>{opening1, opening2, {Kind::Run, 1, "P1", 1, 10, 15, 5, 15}};
    QTest::newRow("new project, name with ; \" umlauts &")
        << Scenario([](ControlFixture &f) {
               enterProject(f, specialName, "10", "30", "7");
               f.control->BBreakClick();
           })
        << std::vector<Expected>{opening1,
                                 opening2,
                                 {Kind::New, 3, specialName, 0, 0, 7, 10, 30},
                                 {Kind::Run, 3, specialName, 1, 7, 10, 10, 30}};
    QTest::newRow("change of the minutes") << Scenario([](ControlFixture &f) {
        changeProject(f, 0, "P1", "25");
        f.control->MenuStartClick();
    }) << std::vector<Expected>{opening1, opening2, {Kind::Change, 1, "P1", 0, 10, 25, 5, 15}};
    QTest::newRow("change of the name alone")
        << Scenario([](ControlFixture &f) {
               changeProject(f, 1, specialName, "10");
               f.control->MenuStartClick();
           })
        << std::vector<Expected>{
               opening1, opening2, {Kind::Change, 2, specialName, 0, 10, 10, 5, 15}};
    QTest::newRow("change that changes nothing") << Scenario([](ControlFixture &f) {
        changeProject(f, 1, "P2", "10");
        f.control->MenuStartClick();
    }) << std::vector<Expected>{opening1, opening2};
    QTest::newRow("deletion") << Scenario([](ControlFixture &f) {
        deleteProject(f, 0, false);
        f.control->MenuStartClick();
    }) << std::vector<Expected>{opening1, opening2, {Kind::Deletion, 1, "P1", 0, 10, 0, 5, 15}};
    QTest::newRow("deletion after \"Werte in Notepad \xFC"
                  "bernehmen\"")
        << Scenario([](ControlFixture &f) {
               deleteProject(f, 1, true);
               f.control->MenuStartClick();
           })
        << std::vector<Expected>{opening1, opening2, {Kind::Deletion, 2, "P2", 0, 10, 0, 5, 15}};
    QTest::newRow("run booked at the start after a crash") << Scenario([](ControlFixture &f) {
        startRunOn(f, 1);
        ticks(f, 5);
        crashAndStart(f);
    }) << std::vector<Expected>{opening1, opening2, {Kind::Recovery, 2, "P2", 6, 10, 20, 5, 15}};
    QTest::newRow("run on a new project booked at the start after a crash")
        << Scenario([](ControlFixture &f) {
               enterProject(f, specialName, "10", "30", "7");
               ticks(f, 10);
               crashAndStart(f);
           })
        << std::vector<Expected>{opening1,
                                 opening2,
                                 {Kind::New, 3, specialName, 0, 0, 7, 10, 30},
                                 {Kind::Recovery, 3, specialName, 11, 7, 20, 10, 30}};
}

void TestHistoryKeeping::eventLines()
{
    QFETCH(Scenario, scenario);
    QFETCH(std::vector<Expected>, expected);
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    scenario(f);
    if (QTest::currentTestFailed())
        return;

    const HistoryContents h = readHistoryContents(f.control->historyPath());
    QCOMPARE(h.damaged, std::uint64_t(0));
    compareLines(h.lines, expected);
    QVERIFY(f.control->history().due().empty());
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    if (std::any_of(expected.begin(), expected.end(),
                    [](const Expected &e) { return e.name == specialName; })) {
        // UTF-8 in the file, quoted as a spreadsheet reads it.
        QVERIFY(ControlFixture::read(QString::fromStdString(f.control->historyPath()))
                    .contains(";\"M\xC3\xBCller; \"\"S\xC3\xB6hne\"\" & Co\";"));
    }

    // The next start finds the history in step and adds nothing.
    crashAndStart(f);
    QVERIFY(f.control->history().due().empty());
    f.control->shutdown();
    QCOMPARE(readHistoryContents(f.control->historyPath()).lines.size(), expected.size());
}

// A run's line runs from its start to the save point that booked it; a run
// booked from its journal ends at its last tick; the other events are dated
// when they happened.
void TestHistoryKeeping::runDates()
{
    ControlFixture f;
    f.writeFiles(2);
    f.clock.seconds = 1765700000; // 2025-12-14 08:13:20 (the fixture's clock is UTC)
    f.control->FormActivate();
    startRunOn(f, 0);
    f.clock.seconds += 3 * 3600; // 11:13
    f.control->BBreakClick();
    startRunOn(f, 1);
    ticks(f, 2); // 11:15
    f.clock.seconds += 3600;
    crashAndStart(f); // 12:15
    changeProject(f, 0, "P1", "99");
    f.control->MenuStartClick();

    const auto lines = readHistoryContents(f.control->historyPath()).lines;
    QCOMPARE(lines.size(), std::size_t(5));
    QCOMPARE(lines[0].begin.iso(), std::string("2025-12-14 08:13"));
    QCOMPARE(lines[2].kind, Kind::Run);
    QCOMPARE(lines[2].begin.iso(), std::string("2025-12-14 08:13"));
    QCOMPARE(lines[2].end.iso(), std::string("2025-12-14 11:13"));
    QCOMPARE(lines[3].kind, Kind::Recovery);
    QCOMPARE(lines[3].begin.iso(), std::string("2025-12-14 11:13"));
    QCOMPARE(lines[3].end.iso(), std::string("2025-12-14 11:15"));
    QCOMPARE(lines[4].kind, Kind::Change);
    QCOMPARE(lines[4].begin.iso(), std::string("2025-12-14 12:15"));
    QCOMPARE(lines[4].end.iso(), std::string("2025-12-14 12:15"));
}

// Lines reach the file only once the table file holds what they say: a save
// that fails keeps them, the next one that succeeds writes them; a program
// that ends without saving leaves neither.
void TestHistoryKeeping::linesWaitForTheTableSave()
{
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    f.control->afterShown();
    const std::string path = f.control->historyPath();
    // The opening lines are true at once: they describe the table as saved.
    QCOMPARE(readHistoryContents(path).lines.size(), std::size_t(2));
    QVERIFY(f.control->history().due().empty());
    startRunOn(f, 0);

    const QByteArray grid = ControlFixture::read(f.gridFile());
    QFile::remove(f.gridFile());
    QDir(f.workFolder).mkdir("gridsave.txt");
    ticks(f, 1);
    guarded(*f.view, [&] { f.control->BBreakClick(); });
    QCOMPARE(f.view->errors.size(), std::size_t(1));
    f.view->edits[MainWindowView::Edit::EditPName] = "Neu";
    f.control->BNeuOKClick();
    guarded(*f.view, [&] { f.control->BBreakClick(); });
    QCOMPARE(readHistoryContents(path).lines.size(), std::size_t(2));
    QCOMPARE(f.control->history().due().size(), std::size_t(3)); // run, new project, its run

    QDir(f.workFolder).rmdir("gridsave.txt");
    f.write(f.gridFile(), grid);
    f.control->MenuStartClick();
    const HistoryContents h = readHistoryContents(path);
    QCOMPARE(h.lines.size(), std::size_t(5));
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());

    // Changed and then ended without saving: the history stays as the table file.
    changeProject(f, 0, "P1", "500");
    f.restart();
    f.control->FormActivate();
    QCOMPARE(readHistoryContents(path).lines.size(), std::size_t(5));
    QVERIFY(f.control->history().due().empty());
}

// A save point whose table save fails writes none of its lines, whichever
// kind it is; the next one that saves the table writes them.
void TestHistoryKeeping::noLineWithoutTheTable_data()
{
    QTest::addColumn<WindowControl::Booking>("booking");
    QTest::newRow("the session's save request") << WindowControl::Booking::SessionSave;
    QTest::newRow("a correction's save point") << WindowControl::Booking::KeepRunning;
    QTest::newRow("a command's save point") << WindowControl::Booking::BookRun;
}

void TestHistoryKeeping::noLineWithoutTheTable()
{
    QFETCH(WindowControl::Booking, booking);
    ControlFixture f;
    f.writeFiles(2);
    crashAndStart(f);
    const std::string path = f.control->historyPath();
    changeProject(f, 1, "P2", "40");
    QCOMPARE(f.control->history().due().size(), std::size_t(1));

    const QByteArray grid = ControlFixture::read(f.gridFile());
    QFile::remove(f.gridFile());
    QVERIFY(QDir(f.workFolder).mkdir("gridsave.txt"));
    QVERIFY_THROWS_EXCEPTION(TaktomatError, f.control->savePoint(booking));
    QCOMPARE(readHistoryContents(path).lines.size(), std::size_t(2));
    QCOMPARE(f.control->history().due().size(), std::size_t(1));

    QVERIFY(QDir(f.workFolder).rmdir("gridsave.txt"));
    f.write(f.gridFile(), grid);
    f.control->savePoint(booking);
    const HistoryContents h = readHistoryContents(path);
    compareLines(h.lines, {opening1, opening2, {Kind::Change, 2, "P2", 0, 10, 40, 5, 15}});
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
}

// Start-up leaves the history alone until the window is shown. A save point
// that comes first brings it in step before its own lines: each line once,
// none lost, whatever happened before it.
void TestHistoryKeeping::savePointBeforeShown_data()
{
    QTest::addColumn<Scenario>("event");
    QTest::addColumn<std::vector<Expected>>("lines"); // after the opening lines

    QTest::newRow("a save point") << Scenario([](ControlFixture &f) {
        f.control->MenuStartClick();
    }) << std::vector<Expected>{};
    QTest::newRow("the session's save request during a run, then its end")
        << Scenario([](ControlFixture &f) {
               f.control->BWeiterClick(); // the start-up view offers it
               ticks(f, 5);
               f.control->savePoint(WindowControl::Booking::SessionSave);
               f.control->BBreakClick();
           })
        << std::vector<Expected>{{Kind::Run, 1, "P1", 6, 10, 20, 5, 15}};
    // The rows as start-up loaded them are compared before the deletion
    // moves P2 up into row 1.
    QTest::newRow("a deletion before any save point") << Scenario([](ControlFixture &f) {
        f.view->setListSelectedIndex(0);
        f.view->answers = {true};
        f.control->BDeleteClick();
        f.control->MenuStartClick();
    }) << std::vector<Expected>{{Kind::Deletion, 1, "P1", 0, 10, 0, 5, 15}};
}

void TestHistoryKeeping::savePointBeforeShown()
{
    QFETCH(Scenario, event);
    QFETCH(std::vector<Expected>, lines);
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    const std::string path = f.control->historyPath();
    QVERIFY(!readHistoryContents(path).exists);

    event(f);
    f.control->afterShown(); // the window shown after all: nothing more
    std::vector<Expected> expected{opening1, opening2};
    expected.insert(expected.end(), lines.begin(), lines.end());
    const HistoryContents h = readHistoryContents(path);
    compareLines(h.lines, expected);
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());

    crashAndStart(f);
    f.control->MenuStartClick();
    QCOMPARE(readHistoryContents(path).lines.size(), expected.size());
}

// A crash after the table save and before the history append: the history
// file and the run journal are put back as they stood before the save point.
// The next start books what the history lacks, each run exactly once.
void TestHistoryKeeping::crashBeforeTheAppend_data()
{
    QTest::addColumn<Scenario>("event");
    QTest::addColumn<std::vector<Expected>>("mended"); // the lines after the first two
    QTest::addColumn<long>("runs");

    QTest::newRow("run") << Scenario([](ControlFixture &f) {
        startRunOn(f, 1);
        ticks(f, 4);
    }) << std::vector<Expected>{{Kind::Recovery, 2, "P2", 5, 10, 15, 5, 15}}
                         << 1L;
    QTest::newRow("run on a new project")
        << Scenario([](ControlFixture &f) {
               f.control->MneuClick();
               enterProject(f, specialName, "10", "30", "7");
               ticks(f, 4);
           })
        << std::vector<Expected>{{Kind::Reconciliation, 3, specialName, 0, 0, 7, 10, 30},
                                 {Kind::Recovery, 3, specialName, 5, 7, 20, 10, 30}}
        << 1L;
    QTest::newRow("change") << Scenario([](ControlFixture &f) {
        changeProject(f, 1, "P2", "40");
    }) << std::vector<Expected>{{Kind::Reconciliation, 2, "P2", 0, 10, 40, 5, 15}}
                            << 0L;
    QTest::newRow("deletion of the first row")
        << Scenario([](ControlFixture &f) { deleteProject(f, 0, false); })
        << std::vector<Expected>{{Kind::Deletion, 2, "P2", 0, 10, 0, 5, 15}} << 0L;
    QTest::newRow("deletion of the first row, the second one changed")
        << Scenario([](ControlFixture &f) {
               changeProject(f, 1, "P2", "33");
               f.control->MdeleteClick(); // this save's lines reach the history
               deleteProject(f, 0, false);
           })
        << std::vector<Expected>{{Kind::Change, 2, "P2", 0, 10, 33, 5, 15},
                                 {Kind::Deletion, 2, "P2", 0, 33, 0, 5, 15},
                                 {Kind::Reconciliation, 1, "P2", 0, 10, 33, 5, 15}}
        << 0L;
}

void TestHistoryKeeping::crashBeforeTheAppend()
{
    QFETCH(Scenario, event);
    QFETCH(std::vector<Expected>, mended);
    QFETCH(long, runs);
    ControlFixture f;
    f.writeFiles(2);
    f.control->FormActivate();
    f.control->MenuStartClick(); // the opening lines
    const std::string path = f.control->historyPath();
    const QString history = QString::fromStdString(path);
    const QString journal = f.workFolder + "taktomat.lauf";

    event(f);
    const QByteArray historyBefore = ControlFixture::read(history);
    const QByteArray journalBefore = ControlFixture::read(journal);
    f.control->BBreakClick(); // or any save point
    f.write(history, historyBefore);
    if (!journalBefore.isEmpty())
        f.write(journal, journalBefore);
    const std::vector<std::string> savedTable = [&] {
        std::vector<std::string> cells;
        for (int r = 0; r <= f.book->projectCount(); ++r)
            for (int c = 0; c < 5; ++c)
                cells.push_back(f.cell(c, r));
        return cells;
    }();

    crashAndStart(f);
    std::vector<std::string> table;
    for (int r = 0; r <= f.book->projectCount(); ++r)
        for (int c = 0; c < 5; ++c)
            table.push_back(f.cell(c, r));
    QVERIFY(table == savedTable); // the table file held it all along
    f.control->MenuStartClick();
    QVERIFY(!QFile::exists(journal));

    HistoryContents h = readHistoryContents(path);
    std::vector<Expected> expected{opening1, opening2};
    expected.insert(expected.end(), mended.begin(), mended.end());
    compareLines(h.lines, expected);
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    QCOMPARE(runLineCount(h.lines), runs);

    // A crash after the append and before the journal is removed adds nothing.
    if (!journalBefore.isEmpty()) {
        f.write(journal, journalBefore);
        crashAndStart(f);
        f.control->MenuStartClick();
        QCOMPARE(readHistoryContents(path).lines.size(), expected.size());
    }
}

// A table meeting the history for the first time: its opening lines go to
// the file once the window is shown, in pieces, none of them held until the
// first save.
void TestHistoryKeeping::openingLinesOfALargeTable()
{
    ControlFixture f;
    f.writeFiles(12000);
    f.control->FormActivate();
    // Not before the window is shown.
    QVERIFY(!readHistoryContents(f.control->historyPath()).exists);
    f.control->afterShown();
    QVERIFY(f.control->history().due().empty());
    const HistoryContents h = readHistoryContents(f.control->historyPath());
    QCOMPARE(h.lines.size(), std::size_t(12000));
    QCOMPARE(h.damaged, std::uint64_t(0));
    QCOMPARE(h.lines.back().kind, Kind::Opening);
    QCOMPARE(h.lines.back().row, 12000);
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());

    // A start cut off part way through them: the next start adds the rows
    // still missing, and the sums add up.
    const QByteArray bytes = ControlFixture::read(QString::fromStdString(f.control->historyPath()));
    f.write(QString::fromStdString(f.control->historyPath()), bytes.left(bytes.size() / 2 + 7));
    crashAndStart(f);
    QVERIFY(f.control->history().due().empty());
    const HistoryContents again = readHistoryContents(f.control->historyPath());
    QCOMPARE(again.lines.back().kind, Kind::Reconciliation);
    QCOMPARE(QString::fromStdString(historyDiff(again.lines, *f.book)), QString());
}

// A history kept beside another table (a table file put back from a backup):
// the start records what differs, so the sums follow this table.
void TestHistoryKeeping::historyOfAnotherTable()
{
    ControlFixture f;
    f.writeFiles(3);
    f.control->FormActivate();
    changeProject(f, 2, "P3", "70");
    f.control->MenuStartClick();
    f.writeFiles(2); // two projects of 10 minutes
    crashAndStart(f);
    f.control->MenuStartClick();
    const HistoryContents h = readHistoryContents(f.control->historyPath());
    compareLines(h.lines, {opening1,
                           opening2,
                           {Kind::Opening, 3, "P3", 0, 0, 10, 5, 15},
                           {Kind::Change, 3, "P3", 0, 10, 70, 5, 15},
                           {Kind::Deletion, 3, "P3", 0, 70, 0, 5, 15}});
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
}

// A line edited by hand to a row no table can have is passed over by the
// comparison with the table: no memory for the rows between, no deletion
// line for each of them, and the table's rows still compared.
void TestHistoryKeeping::rowFarPastTheTable()
{
    ControlFixture f;
    f.writeFiles(2);
    crashAndStart(f);
    f.control->MenuStartClick();
    const std::string path = f.control->historyPath();
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-14 09:00;2026-12-14 10:00;Zeitnahme;2147483647;Fremd;61;0;70;10;30\r\n"
               "2026-12-14 10:00;2026-12-14 10:04;Zeitnahme;1;P1;5;10;15;5;15\r\n");
    file.close();
    crashAndStart(f);
    f.control->MenuStartClick();
    const HistoryContents h = readHistoryContents(path);
    QCOMPARE(h.lines.size(), std::size_t(5));
    QCOMPARE(h.lines[2].row, 2147483647);
    // Row 1 is still compared with the table: the run line that never
    // reached it is mended.
    compareLines({h.lines[4]}, {{Kind::Reconciliation, 1, "P1", 0, 15, 10, 5, 15}});
}

// The comparison with the table follows rows as the time sheet's trail does
// (ProjectTrail), and keeps the history's sums row by row. Lines appended
// by hand to a history in step with P1 and P2 (10 minutes each), then a
// start: the lines it mends.
void TestHistoryKeeping::rowsFollowedByTheTrail_data()
{
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QByteArray>("mended"); // "Art;Zeile;vorher;nachher", one a line

    // A "Neu" on row 2 whose project's "Löschung" never reached the history:
    // a new project for the trail, but the row's lines still add up to 10.
    QTest::newRow("new project on a row never freed")
        << QByteArray("2026-12-14 09:00;2026-12-14 09:00;Neu;2;P2;0;0;0;5;15\r\n") << QByteArray();
    // A row far past the others is followed by its name: its "Löschung" ends
    // it without moving a row, and rows 1 and 2 are compared as before.
    QTest::newRow("far row and its deletion")
        << QByteArray(
               "2026-12-14 09:00;2026-12-14 10:00;Zeitnahme;2147483647;Fremd;61;0;70;10;30\r\n"
               "2026-12-14 10:00;2026-12-14 10:00;L\xC3\xB6schung;2147483647;Fremd;0;70;0;10;"
               "30\r\n"
               "2026-12-14 10:00;2026-12-14 10:04;Zeitnahme;2;P2;5;10;15;5;15\r\n")
        << QByteArray("Abgleich;2;15;10");
    // A "Löschung" of row 1 the table never got: row 2's project moves up,
    // so the table's row 1 is mended from P2's minutes, its row 2 from none.
    QTest::newRow("deletion the table never got")
        << QByteArray("2026-12-14 09:00;2026-12-14 09:00;L\xC3\xB6schung;1;P1;0;10;0;5;15\r\n")
        << QByteArray("Abgleich;2;0;10");
}

void TestHistoryKeeping::rowsFollowedByTheTrail()
{
    QFETCH(QByteArray, appended);
    QFETCH(QByteArray, mended);
    ControlFixture f;
    f.writeFiles(2);
    crashAndStart(f);
    f.control->MenuStartClick();
    const std::string path = f.control->historyPath();
    const std::size_t before = readHistoryContents(path).lines.size();
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::Append));
    file.write(appended);
    file.close();
    const std::size_t added = readHistoryContents(path).lines.size();
    QVERIFY(added > before);
    crashAndStart(f);
    f.control->MenuStartClick();
    const HistoryContents h = readHistoryContents(path);
    QStringList lines;
    for (std::size_t i = added; i < h.lines.size(); ++i) {
        const HistoryLine &l = h.lines[i];
        lines << QString("%1;%2;%3;%4")
                     .arg(QString::fromUtf8(kindWord(l.kind)))
                     .arg(l.row)
                     .arg(l.before)
                     .arg(l.after);
    }
    QCOMPARE(lines.join('|'), QString::fromUtf8(mended));
}

// Timing and saving go on; the user is told once per session; the lines
// wait in the journal of lines due, across sessions, and once the history
// can be written again the next start writes them as what they are: every
// run a "Zeitnahme" line on the sheet, none mended by an "Abgleich".
void TestHistoryKeeping::unwritableHistory_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QByteArray>("reason"); // Windows-1252, as the window gets it
    QTest::newRow("a folder of that name") << "folder" << QByteArray("ist ein Ordner");
    QTest::newRow("a full disk") << "/dev/full" << QByteArray("Datentr\xE4ger voll");
    QTest::newRow("a pipe") << "fifo" << QByteArray("keine gew\xF6hnliche Datei");
    QTest::newRow("a missing folder") << "missing" << QByteArray("Ordner nicht gefunden");
}

void TestHistoryKeeping::unwritableHistory()
{
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, reason);
    ControlFixture f;
    f.writeFiles(2);
    const QString history = f.workFolder + HistoryFile::fileName;
    const QString journal = f.workFolder + "taktomat.faellig";
    // The history where the link points, in a folder not there (yet).
    const QString elsewhere = f.workFolder + "geteilt";
    if (obstacle == "folder")
        QVERIFY(QDir(f.workFolder).mkdir(HistoryFile::fileName));
    else if (obstacle == "fifo")
        QCOMPARE(::mkfifo(history.toLocal8Bit().constData(), 0600), 0);
    else if (obstacle == "missing")
        QVERIFY(QFile::link(elsewhere + "/" + HistoryFile::fileName, history));
    else
        QVERIFY(QFile::link(obstacle, history));

    for (int session = 1; session <= 2; ++session) {
        f.control->FormActivate();
        for (int run = 0; run < 3; ++run) {
            startRunOn(f, 0);
            ticks(f, 5);
            QVERIFY(f.book->runActive());
            f.control->BBreakClick();
        }
        QVERIFY(f.view->errors.empty());
        QCOMPARE(f.view->informations.size(), std::size_t(1));
        const std::string &text = f.view->informations[0].text;
        QVERIFY2(text.find("taktomat-verlauf.csv kann nicht geschrieben werden") !=
                         std::string::npos &&
                     text.find(reason.constData()) != std::string::npos &&
                     text.find("warten und werden geschrieben") != std::string::npos,
                 text.c_str());
        // Closing with lines waiting asks nothing.
        QVERIFY(f.control->FormClose());
        QVERIFY(f.view->questions.empty());
        QVERIFY(QFile::exists(journal));
        f.restart();
    }
    // 10, then three runs a session of five ticks: 20, 30, 40, ... 70.
    f.control->FormActivate();
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("70"));

    if (obstacle == "missing") {
        QVERIFY(QDir().mkdir(elsewhere));
    } else {
        QFile::remove(history);
        QDir(f.workFolder).rmdir(HistoryFile::fileName);
    }
    f.restart();
    f.control->FormActivate();
    f.control->afterShown();
    QVERIFY(!QFile::exists(journal));
    const HistoryContents h = readHistoryContents(history.toStdString());
    std::vector<Expected> expected{opening1, opening2};
    for (int run = 0; run < 6; ++run)
        expected.push_back({Kind::Run, 1, "P1", 6, 10 + 10 * run, 20 + 10 * run, 5, 15});
    compareLines(h.lines, expected);
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    QCOMPARE(sheetBooked(history), std::int64_t(60));
    QVERIFY(f.view->informations.empty());
    f.restart();
    f.control->FormActivate();
    f.control->afterShown();
    QCOMPARE(readHistoryContents(history.toStdString()).lines.size(), expected.size());
}

// The history can be read but not written for a while (here: the file made
// immutable): the lines of that save point wait, and go as they are with the
// next append that succeeds, in the same session.
void TestHistoryKeeping::appendRefusedInASession()
{
    // A folder on a disk: the immutable mark needs a file system that has it.
    const QByteArray tmp = qgetenv("TMPDIR");
    qunsetenv("TMPDIR");
    ControlFixture f;
    qputenv("TMPDIR", tmp);
    const QString history = f.workFolder + HistoryFile::fileName;
    auto chattr = [&](const char *flag) {
        QProcess p;
        p.start("chattr", {flag, history});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    // Whatever fails below, the folder must stay removable.
    struct Unfreeze {
        std::function<void()> undo;
        ~Unfreeze() { undo(); }
    } unfreeze{[&] { chattr("-i"); }};

    f.writeFiles(2);
    f.control->FormActivate();
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick(); // 10 -> 20
    if (!chattr("+i"))
        QSKIP("chattr +i is not possible here");
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick(); // 20 -> 30, its line refused
    changeProject(f, 1, "P2", "45");
    QVERIFY(chattr("-i"));
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY(f.view->errors.empty());
    f.control->MenuStartClick();
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("30"));

    const HistoryContents h = readHistoryContents(history.toStdString());
    compareLines(h.lines, {opening1,
                           opening2,
                           {Kind::Run, 1, "P1", 6, 10, 20, 5, 15},
                           {Kind::Run, 1, "P1", 6, 20, 30, 5, 15},
                           {Kind::Change, 2, "P2", 0, 10, 45, 5, 15}});
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QCOMPARE(sheetBooked(history), std::int64_t(20));
    QVERIFY(!QFile::exists(f.workFolder + "taktomat.faellig"));
}

// A kill at each step of a save point whose lines went to the journal of
// lines due: the files as the kill left them, rebuilt from a session whose
// appends failed (the history a folder). Two runs on P1, 10 -> 20 -> 30; the
// journal holds both run lines. Each run is in the history exactly once
// after the start, the sheet books both, and no "Abgleich" mends anything.
enum class KillMoment { BeforeTableSave, BeforeAppend, DuringAppend, BeforeJournalRemoved };
Q_DECLARE_METATYPE(KillMoment)

void TestHistoryKeeping::killBetweenTheSteps_data()
{
    QTest::addColumn<KillMoment>("moment");
    QTest::addColumn<Kind>("secondRun"); // the kind of the second run's line
    QTest::newRow("after the journal, before the table save")
        << KillMoment::BeforeTableSave << Kind::Recovery;
    QTest::newRow("after the table save, before the append")
        << KillMoment::BeforeAppend << Kind::Run;
    QTest::newRow("during the append") << KillMoment::DuringAppend << Kind::Run;
    QTest::newRow("after the append, before the journal's removal")
        << KillMoment::BeforeJournalRemoved << Kind::Run;
}

void TestHistoryKeeping::killBetweenTheSteps()
{
    QFETCH(KillMoment, moment);
    QFETCH(Kind, secondRun);
    ControlFixture f;
    const QString history = f.workFolder + HistoryFile::fileName;
    const QString journal = f.workFolder + "taktomat.faellig";
    const QString runJournal = f.workFolder + "taktomat.lauf";
    const QByteArray opened = openingHistory(f);
    QVERIFY(QFile::remove(history));
    QVERIFY(QDir(f.workFolder).mkdir(HistoryFile::fileName));
    f.control->FormActivate();
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick();
    const QByteArray tableAfterFirst = ControlFixture::read(f.gridFile());
    startRunOn(f, 0);
    ticks(f, 5);
    const QByteArray secondRunJournal = ControlFixture::read(runJournal);
    f.control->BBreakClick();
    const QByteArray tableAfterSecond = ControlFixture::read(f.gridFile());
    const QByteArray due = ControlFixture::read(journal);
    const std::vector<HistoryLine> dueLines = readHistoryContents(journal.toStdString()).lines;
    QCOMPARE(dueLines.size(), std::size_t(2));
    QVERIFY(QDir(f.workFolder).rmdir(HistoryFile::fileName));

    // The files as the kill left them.
    QByteArray lines = opened;
    switch (moment) {
    case KillMoment::BeforeTableSave:
        ControlFixture::write(f.gridFile(), tableAfterFirst);
        ControlFixture::write(runJournal, secondRunJournal);
        break;
    case KillMoment::BeforeAppend:
        ControlFixture::write(runJournal, secondRunJournal);
        break;
    case KillMoment::DuringAppend:
        lines += QByteArray::fromStdString(encodeHistoryLine(dueLines[0]) +
                                           encodeHistoryLine(dueLines[1]).substr(0, 20));
        break;
    case KillMoment::BeforeJournalRemoved:
        lines += QByteArray::fromStdString(encodeHistoryLine(dueLines[0]) +
                                           encodeHistoryLine(dueLines[1]));
        break;
    }
    ControlFixture::write(history, lines);
    ControlFixture::write(journal, due);

    crashAndStart(f);
    QCOMPARE(ControlFixture::read(f.gridFile()), tableAfterSecond);
    QVERIFY(!QFile::exists(journal));
    QVERIFY(!QFile::exists(runJournal));
    const HistoryContents h = readHistoryContents(history.toStdString());
    compareLines(h.lines, {opening1,
                           opening2,
                           {Kind::Run, 1, "P1", 6, 10, 20, 5, 15},
                           {secondRun, 1, "P1", 6, 20, 30, 5, 15}});
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    QCOMPARE(sheetBooked(history), std::int64_t(20));
}

// A history a spreadsheet saved back is brought into the own form at the
// start, once: the same lines, the old bytes kept as ".bak", the user told;
// the lines of the session follow in the own form.
void TestHistoryKeeping::spreadsheetHistoryConverted()
{
    ControlFixture f;
    const QString history = f.workFolder + HistoryFile::fileName;
    const QByteArray own = openingHistory(f);
    const QByteArray foreign = spreadsheetForm(own);
    ControlFixture::write(history, foreign);

    f.control->FormActivate();
    f.control->afterShown();
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY2(informationTexts(f).contains("2 Zeilen") &&
                 informationTexts(f).contains(history + ".bak"),
             qPrintable(informationTexts(f)));
    QCOMPARE(ControlFixture::read(history + ".bak"), foreign);
    QCOMPARE(ControlFixture::read(history), own);
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick();

    crashAndStart(f);
    f.control->MenuStartClick();
    QVERIFY(f.view->informations.empty());
    QVERIFY(!QFile::exists(history + ".1.bak"));
    const HistoryContents h = readHistoryContents(history.toStdString());
    compareLines(h.lines, {opening1, opening2, {Kind::Run, 1, "P1", 6, 10, 20, 5, 15}});
    QVERIFY(ControlFixture::read(history).startsWith(own));
}

// A conversion that fails (the file may not be written) leaves the file as
// it is: nothing in the own form is appended to it, the user is told once,
// and timing goes on. Once it may be written, the next start converts it
// and appends the runs that waited.
void TestHistoryKeeping::conversionRefusedLinesWait()
{
    ControlFixture f;
    const QString history = f.workFolder + HistoryFile::fileName;
    const QByteArray foreign = spreadsheetForm(openingHistory(f));
    ControlFixture::write(history, foreign);
    QVERIFY(QFile::setPermissions(history, QFile::ReadOwner | QFile::ReadGroup));

    f.control->FormActivate();
    for (int run = 0; run < 2; ++run) {
        startRunOn(f, 0);
        ticks(f, 5);
        f.control->BBreakClick();
    }
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY2(informationTexts(f).contains("kann nicht geschrieben werden"),
             qPrintable(informationTexts(f)));
    QVERIFY(f.view->errors.empty());
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("30"));
    QCOMPARE(ControlFixture::read(history), foreign);
    QCOMPARE(f.control->history().due().size(), std::size_t(2));
    QVERIFY(!QFile::exists(history + ".bak"));

    QVERIFY(QFile::setPermissions(history, QFile::ReadOwner | QFile::WriteOwner));
    crashAndStart(f);
    QCOMPARE(ControlFixture::read(history + ".bak"), foreign);
    const HistoryContents h = readHistoryContents(history.toStdString());
    compareLines(h.lines, {opening1,
                           opening2,
                           {Kind::Run, 1, "P1", 6, 10, 20, 5, 15},
                           {Kind::Run, 1, "P1", 6, 20, 30, 5, 15}});
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    QCOMPARE(sheetBooked(history), std::int64_t(20));
}

// A file that is no history (here binary bytes) is never appended to: it is
// moved aside whole, and a new history begins from the table.
void TestHistoryKeeping::unreadableHistoryMovedAside()
{
    ControlFixture f;
    f.writeFiles(2);
    const QString history = f.workFolder + HistoryFile::fileName;
    QByteArray binary;
    for (int i = 0; i < 5000; ++i)
        binary += char((i * 7919 + 13) % 256);
    ControlFixture::write(history, binary);
    ControlFixture::write(history + ".bak", "ein anderer");

    f.control->FormActivate();
    f.control->afterShown();
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY2(informationTexts(f).contains("kein lesbarer Taktomat-Verlauf") &&
                 informationTexts(f).contains(history + ".1.bak"),
             qPrintable(informationTexts(f)));
    QCOMPARE(ControlFixture::read(history + ".1.bak"), binary);
    QCOMPARE(ControlFixture::read(history + ".bak"), QByteArray("ein anderer"));
    startRunOn(f, 1);
    ticks(f, 3);
    f.control->BBreakClick();
    const HistoryContents h = readHistoryContents(history.toStdString());
    compareLines(h.lines, {opening1, opening2, {Kind::Run, 2, "P2", 4, 10, 15, 5, 15}});
    QCOMPARE(h.damaged, std::uint64_t(0));
}

// A history begun before notes came (the ten-column header, lines of ten
// fields) is in the own form: appended to, never rewritten.
void TestHistoryKeeping::tenFieldLinesUntouched()
{
    ControlFixture f;
    const QString history = f.workFolder + HistoryFile::fileName;
    QByteArray old = openingHistory(f);
    old.replace(";Notiz\r\n", "\r\n");
    QVERIFY(!old.contains("Notiz"));
    ControlFixture::write(history, old);

    f.control->FormActivate();
    f.control->afterShown();
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick();
    QVERIFY(f.view->informations.empty());
    QVERIFY(!QFile::exists(history + ".bak"));
    const QByteArray now = ControlFixture::read(history);
    QVERIFY(now.startsWith(old));
    compareLines(readHistoryContents(history.toStdString()).lines,
                 {opening1, opening2, {Kind::Run, 1, "P1", 6, 10, 20, 5, 15}});
}

// A spreadsheet saves the history over while the program runs (it runs all
// day): the next booking finds the file no longer the one it appended to,
// converts it back (the file as saved kept as ".bak") and appends its line to
// the own form; the sheet counts both runs. Never a line in the own form in
// a file of another.
void TestHistoryKeeping::resavedBetweenBookings_data()
{
    QTest::addColumn<Resave>("form");
    QTest::newRow("comma, German dates") << Resave{',', false, Resave::German};
    QTest::newRow("semicolon, Windows-1252, German dates (Excel)")
        << Resave{';', true, Resave::German};
    QTest::newRow("tab, ISO dates") << Resave{'\t', false, Resave::Iso};
    QTest::newRow("comma, two-digit years, Betrag (LibreOffice)")
        << Resave{',', false, Resave::TwoDigitYear, true};
    // The header and the dates as this program writes them: only the padded
    // rows and the new file tell.
    QTest::newRow("semicolon, ISO dates, padded") << Resave{';', false, Resave::Iso};
    QTest::newRow("semicolon, ISO dates, padded, in place")
        << Resave{';', false, Resave::Iso, false, true};
    // The same size and file, another separator: the header tells.
    QTest::newRow("comma, ISO dates, unpadded, in place")
        << Resave{',', false, Resave::Iso, false, true};
}

void TestHistoryKeeping::resavedBetweenBookings()
{
    QFETCH(Resave, form);
    ControlFixture f;
    const QString history = f.workFolder + HistoryFile::fileName;
    openingHistory(f);
    f.control->FormActivate();
    f.control->afterShown();
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick();
    const QByteArray own = ControlFixture::read(history);

    QByteArray foreign = resaved(own, form);
    if (form.separator == ',' && form.dates == Resave::Iso) {
        // Not padded: each ";" a ",", the size as it was.
        foreign = own;
        foreign.replace(';', ',');
    }
    saveOver(history, foreign, form.inPlace);
    f.clock.seconds += 3600;
    startRunOn(f, 1);
    ticks(f, 3);
    f.control->BBreakClick();

    QCOMPARE(ControlFixture::read(history + ".bak"), foreign);
    const QByteArray now = ControlFixture::read(history);
    QVERIFY2(now.startsWith(own), now.constData());
    const HistoryContents h = readHistoryContents(history.toStdString());
    compareLines(h.lines, {opening1,
                           opening2,
                           {Kind::Run, 1, "P1", 6, 10, 20, 5, 15},
                           {Kind::Run, 2, "P2", 4, 10, 15, 5, 15}});
    QCOMPARE(h.damaged, std::uint64_t(0));
    QCOMPARE(QString::fromStdString(historyDiff(h.lines, *f.book)), QString());
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY2(informationTexts(f).contains("wieder in Taktomats eigener Form"),
             qPrintable(informationTexts(f)));

    TimeSheetRequest day;
    day.from = day.to = {2025, 12, 14};
    const TimeSheet sheet = computeTimeSheet(history.toStdString(), day);
    QCOMPARE(sheet.projects.size(), std::size_t(2));
    QCOMPARE(sheet.booked, std::int64_t(10 + 5));

    // A third booking: the file is the one just appended to again.
    startRunOn(f, 0);
    ticks(f, 1);
    f.control->BBreakClick();
    QVERIFY(!QFile::exists(history + ".1.bak"));
    QCOMPARE(readHistoryContents(history.toStdString()).lines.size(), std::size_t(5));
}

// A history sorted in a spreadsheet (newest first) is refused at start-up:
// the window says once which line is out of order and that the file was
// probably sorted, appends nothing to it, and timing and the table go on. The
// Verlauf window lists nothing from it.
void TestHistoryKeeping::sortedHistoryTakesNoLine()
{
    ControlFixture f;
    f.writeFiles(2);
    const QString history = f.workFolder + HistoryFile::fileName;
    const QByteArray sorted = "\xEF\xBB\xBF" + QByteArray::fromStdString(historyHeader()) +
                              "2025-12-10 09:00;2025-12-10 09:30;Zeitnahme;1;P1;31;5;10;5;15\r\n"
                              "2025-12-01 08:00;2025-12-01 08:00;Er\xC3\xB6"
                              "ffnung;2;P2;0;0;10;5;15\r\n"
                              "2025-12-01 08:00;2025-12-01 08:00;Er\xC3\xB6"
                              "ffnung;1;P1;0;0;5;5;15\r\n";
    ControlFixture::write(history, sorted);

    f.control->FormActivate();
    f.control->afterShown();
    for (int run = 0; run < 2; ++run) {
        startRunOn(f, 0);
        ticks(f, 5);
        f.control->BBreakClick();
    }
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    const QString text = QString::fromLatin1(f.view->informations[0].text.c_str());
    QVERIFY2(text.contains("Zeile 3 (01.12.2025 08:00) ist älter als Zeile 2 (10.12.2025 09:30)") &&
                 text.contains("sortiert") && text.contains("Beginn"),
             qPrintable(text));
    QVERIFY(f.view->errors.empty());
    QCOMPARE(f.cell(Column::PMinuten, 1), std::string("30"));
    QCOMPARE(ControlFixture::read(history), sorted);
    QVERIFY(!QFile::exists(history + ".bak"));
    try {
        f.control->corrections().runs();
        QFAIL("the runs of a sorted history were listed");
    } catch (const TaktomatError &e) {
        QVERIFY2(QString::fromStdString(e.message()).contains("Zeile 3"), e.message().c_str());
    }
}

// A file whose header names the history's columns is a history: one in
// LibreOffice's form is converted, lines and all; one whose lines cannot be
// read (dates in a form no reader knows) is left as it is, never moved
// aside, and nothing is appended to it.
void TestHistoryKeeping::namedColumnsNeverMovedAside()
{
    ControlFixture f;
    const QString history = f.workFolder + HistoryFile::fileName;
    const QByteArray own = openingHistory(f);
    const QByteArray libreOffice = resaved(own, Resave{',', false, Resave::TwoDigitYear, true});
    ControlFixture::write(history, libreOffice);
    crashAndStart(f);
    QCOMPARE(ControlFixture::read(history + ".bak"), libreOffice);
    QCOMPARE(ControlFixture::read(history), own);
    QVERIFY2(informationTexts(f).contains("2 Zeilen"), qPrintable(informationTexts(f)));

    QByteArray unknownDates = own;
    unknownDates.replace("2025-12-14 08:13", "Dec 14, 2025 8:13 AM");
    QVERIFY(unknownDates != own);
    ControlFixture::write(history, unknownDates);
    QFile::remove(history + ".bak");
    crashAndStart(f);
    startRunOn(f, 0);
    ticks(f, 5);
    f.control->BBreakClick();
    QCOMPARE(ControlFixture::read(history), unknownDates);
    QVERIFY(QDir(f.workFolder).entryList({"*.bak"}).isEmpty());
    QCOMPARE(f.view->informations.size(), std::size_t(1));
    QVERIFY2(informationTexts(f).contains("hat die Spalten eines Taktomat-Verlaufs"),
             qPrintable(informationTexts(f)));
}

QTEST_GUILESS_MAIN(TestHistoryKeeping)
#include "tst_historykeeping.moc"
