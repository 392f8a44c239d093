#include "controlfixture.h"
#include "historycheck.h"
#include "projecttable.h"
#include "tablefile.h"
#include "taktomaterror.h"
#include "timesheet.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <optional>
#include <random>

// In savelooper.cpp: the table that the looper's iteration i saves.
ProjectTable looperTable(std::int64_t i, std::int32_t &panzahl);

namespace
{

std::string looperBytes(std::int64_t i)
{
    std::int32_t panzahl = 0;
    const ProjectTable table = looperTable(i, panzahl);
    return tableFileBytes(table, panzahl);
}

// The seed of the kill moments; TAKTOMAT_SEED replaces it.
unsigned seedFromEnvironment(unsigned fallback)
{
    bool ok = false;
    const unsigned seed = qEnvironmentVariable("TAKTOMAT_SEED").toUInt(&ok);
    return ok ? seed : fallback;
}

// The settings and the table file of one project named `name` (Windows-1252),
// work unit and step 1, no minutes yet: every minute booked is one run.
void writeOneProject(const QString &folder, const QByteArray &name)
{
    ControlFixture::write(folder + "projzeit.ini",
                          "[pos]\r\ntop=20\r\nleft=10\r\n[panzahl]\r\nanz=1\r\n");
    QByteArray grid("\xE8\x03\x00\x00\x05\x00\x00\x00", 8);
    for (const QByteArray &c :
         {QByteArray("1"), name, QByteArray("1"), QByteArray("1"), QByteArray("0")})
        grid += char(c.size() + 1) + c + '#';
    ControlFixture::write(folder + "gridsave.txt", grid);
}

// Starts `program`, lets it report `saves` saves after its start line, waits
// `delayUs` microseconds more and kills it; `out` gets all it wrote. The
// slow-fsync shim, where asked for, stretches each flush so that kills fall
// inside them. A failure is the test's: the caller checks
// QTest::currentTestFailed().
void killAfter(const QString &program, const QStringList &arguments, bool slowFsync, int saves,
               int delayUs, const QString &where, QByteArray &out)
{
    QProcess looper;
#ifdef SLOWFSYNC_SHIM_PATH
    if (slowFsync) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", SLOWFSYNC_SHIM_PATH);
        looper.setProcessEnvironment(env);
    }
#else
    Q_UNUSED(slowFsync)
#endif
    looper.start(program, arguments);
    QVERIFY2(looper.waitForStarted(10000), qPrintable(where));
    while (!out.startsWith("start\n") || out.count('\n') <= saves) {
        QVERIFY2(looper.waitForReadyRead(10000),
                 qPrintable(where + ": no output " + looper.readAllStandardError()));
        out += looper.readAllStandardOutput();
    }
    QThread::usleep(static_cast<unsigned long>(delayUs));
    looper.kill();
    QVERIFY2(looper.waitForFinished(10000), qPrintable(where));
    // Killed, not ended by itself: a save that failed would end it.
    QVERIFY2(looper.exitStatus() == QProcess::CrashExit,
             qPrintable(where + ": " + looper.readAllStandardError()));
    out += looper.readAllStandardOutput();
}

} // namespace

class TestKillSave : public QObject
{
    Q_OBJECT

private slots:
    void killDuringSave();
    void killDuringRunSavePoint();
    void killDuringCorrection();
};

// A process saves a changing table over and over and is killed with SIGKILL
// at a random moment, 200 times. The save writes a temporary file and renames
// it, so after every kill "gridsave.txt" must load and hold a table that was
// saved whole: the last one the process reported (k), or the next one (k + 1)
// when the kill came after its rename and before its report. Never a mix,
// never a torn file, never an older table.
void TestKillSave::killDuringSave()
{
    const unsigned seed = seedFromEnvironment(20261214);
    std::mt19937 rng(seed);
    // The moment of the kill: after 0 to 3 reported saves (a save takes from
    // a fraction of a millisecond to some milliseconds, as the disk flushes),
    // and then 0 to 4 ms more.
    std::uniform_int_distribution<int> savesFirst(0, 3);
    std::uniform_int_distribution<int> delayUs(0, 4000);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString grid = dir.path() + "/gridsave.txt";

    const int kills = 200;
    std::int64_t next = 0;              // the first iteration of the next process
    std::optional<std::int64_t> onDisk; // the iteration the file was found to hold
    int killedBeforeFirstSave = 0, foundNext = 0, totalSaves = 0;

    for (int n = 0; n < kills; ++n) {
        const QString where = QString("kill %1 (seed %2)").arg(n).arg(seed);
        QByteArray out;
        const int saves = savesFirst(rng);
        killAfter(QStringLiteral(SAVELOOPER_PATH), {dir.path(), QString::number(next)}, false,
                  saves, delayUs(rng), where, out);
        if (QTest::currentTestFailed())
            return;

        // The reported iterations follow one another from `next` on.
        const QList<QByteArray> lines = out.split('\n');
        std::optional<std::int64_t> lastReported;
        for (int l = 1; l < lines.size() && !lines[l].isEmpty(); ++l) {
            const std::int64_t i = lines[l].toLongLong();
            QVERIFY2(i == (lastReported ? *lastReported + 1 : next), qPrintable(where));
            lastReported = i;
            ++totalSaves;
        }

        std::vector<std::int64_t> candidates;
        if (lastReported) {
            candidates = {*lastReported, *lastReported + 1};
        } else {
            ++killedBeforeFirstSave;
            candidates = {next};
            if (onDisk)
                candidates.push_back(*onDisk);
        }

        QFile file(grid);
        if (!file.exists()) {
            // Only a process killed before its first save ever ended.
            QVERIFY2(!lastReported && !onDisk, qPrintable(where + ": gridsave.txt is gone"));
            next += 2;
            continue;
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string bytes = file.readAll().toStdString();
        file.close();
        const auto match = std::find_if(candidates.begin(), candidates.end(),
                                        [&](std::int64_t i) { return looperBytes(i) == bytes; });
        QVERIFY2(match != candidates.end(),
                 qPrintable(QString("%1: gridsave.txt (%2 bytes) is none of the tables %3..%4")
                                .arg(where)
                                .arg(bytes.size())
                                .arg(candidates.front())
                                .arg(candidates.back())));
        if (lastReported && *match == *lastReported + 1)
            ++foundNext;

        // And it loads back into exactly that table.
        std::int32_t expectedCount = 0;
        const ProjectTable expected = looperTable(*match, expectedCount);
        ProjectTable loaded;
        std::int32_t panzahl = 1;
        try {
            gridladen(loaded, panzahl, grid.toStdString());
        } catch (const TaktomatError &e) {
            QFAIL(qPrintable(where + ": gridladen: " + QString::fromStdString(e.message())));
        }
        QCOMPARE(panzahl, expectedCount);
        for (std::int32_t r = 1; r <= panzahl; ++r) {
            for (std::int32_t c = 0; c < 5; ++c)
                QVERIFY2(loaded.cell(c, r) == expected.cell(c, r), qPrintable(where));
        }

        onDisk = *match;
        next = std::max(*match, lastReported.value_or(next)) + 2;
    }

    // A killed save leaves its temporary file behind, and the next save
    // removes it: at most the last process's file is left.
    const int leftovers =
        QDir(dir.path()).entryList({".gridsave.txt.*"}, QDir::Files | QDir::Hidden).size();
    qInfo("%d kills (seed %u): %d saves completed, %d kills before the first save of their "
          "process, %d found the save after the last reported one, %d temporary files left",
          kills, seed, totalSaves, killedBeforeFirstSave, foundNext, leftovers);
    QVERIFY(totalSaves > 0);
    QVERIFY2(leftovers <= 1, qPrintable(QString("%1 temporary files left").arg(leftovers)));
}

// A process times runs of one minute on one project and stops each with
// BREAK; it is killed at a random moment, 150 times, so kills fall between
// the journal's writing, the table save, the history append, the settings
// file and the journal's removal. After each kill a start on the files (the
// program's own start-up, booking a run its journal still holds) must find
// every run the process reported in the table, and each run the table holds
// exactly once in the history: a run of one minute with work unit 1 books one
// minute, so the row's minutes are the number of runs booked.
void TestKillSave::killDuringRunSavePoint()
{
    const unsigned seed = seedFromEnvironment(20261215);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> savesFirst(0, 3);
    std::uniform_int_distribution<int> delayUs(0, 12000);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + "/";
    writeOneProject(folder, QByteArray("Lauf; \"\xF6\" & Takt"));

    const int kills = 150;
    std::int64_t reportedRuns = 0; // runs a process said were saved
    int recoveredAtStart = 0;
    int startsWithLinesDue = 0;
    int lineAddedAtStart = 0; // killed after the table save, before the append
    int journalLeft = 0;      // killed before the journal was removed
    for (int n = 0; n < kills; ++n) {
        const QString where = QString("kill %1 (seed %2)").arg(n).arg(seed);
        // Each process its own minutes of the clock, so no two runs share a start.
        const std::int64_t first = std::int64_t(n) * 100000;
        QByteArray out;
        const int saves = savesFirst(rng);
        killAfter(QStringLiteral(RUNLOOPER_PATH), {dir.path(), QString::number(first)}, true, saves,
                  delayUs(rng), where, out);
        if (QTest::currentTestFailed())
            return;
        reportedRuns += out.count('\n') - 1;

        // The next start, as the program makes it.
        ProjectBook book;
        FakeView view;
        RecordingOpener opener;
        FixedClock clock;
        clock.seconds = 1765700000 + (std::int64_t(n) * 100000 + 99999) * 120;
        WindowControl control(book, view, opener, clock, folder.toStdString(),
                              folder.toStdString());
        journalLeft += QFile::exists(folder + "taktomat.lauf") ? 1 : 0;
        const bool linesWaited = QFile::exists(folder + "taktomat.faellig");
        startsWithLinesDue += linesWaited ? 1 : 0;
        const long runsBefore = runLineCount(readHistoryContents(control.historyPath()).lines);
        try {
            control.FormActivate();
            recoveredAtStart += static_cast<int>(view.informations.size());
            // Any lines the start found due go out with the next save point.
            control.shutdown();
            if (view.informations.empty() && linesWaited &&
                runLineCount(readHistoryContents(control.historyPath()).lines) > runsBefore)
                ++lineAddedAtStart;
        } catch (const TaktomatError &e) {
            QFAIL(qPrintable(where + ": " + QString::fromStdString(e.message())));
        }
        QCOMPARE(book.projectCount(), 1);
        const std::int64_t minutes =
            tryStrToInt(book.table().cell(Column::PMinuten, 1)).value_or(-1);
        QVERIFY2(minutes >= reportedRuns,
                 qPrintable(QString("%1: %2 minutes booked, %3 runs reported")
                                .arg(where)
                                .arg(minutes)
                                .arg(reportedRuns)));
        const HistoryContents h = readHistoryContents(control.historyPath());
        const QString diff = QString::fromStdString(historyDiff(h.lines, book));
        QVERIFY2(diff.isEmpty(), qPrintable(where + ": " + diff));
        const long runs = runLineCount(h.lines);
        QVERIFY2(
            runs == minutes,
            qPrintable(
                QString("%1: %2 run lines for %3 runs booked").arg(where).arg(runs).arg(minutes)));
        QVERIFY(!QFile::exists(folder + "taktomat.lauf"));
        QVERIFY(!QFile::exists(folder + "taktomat.faellig"));
        reportedRuns = minutes;
    }
    qInfo("%d kills (seed %u): %lld runs booked, %d of them at a start after a kill; %d kills "
          "left the journal, %d the journal of lines due, %d runs the table held got their "
          "line at the start",
          kills, seed, static_cast<long long>(reportedRuns), recoveredAtStart, journalLeft,
          startsWithLinesDue, lineAddedAtStart);
    QVERIFY(recoveredAtStart > 0);
#ifdef SLOWFSYNC_SHIM_PATH
    // The kills reached the stretch from the journal of lines due to the
    // append (the table save lies in it). How many of them fell exactly
    // between the table save and the append depends on the machine's load.
    QVERIFY(startsWithLinesDue > 0);
#endif
}

// The same with corrections: each iteration adds a forgotten run of one
// minute (work unit 1: it books one minute), its lines journaled before its
// table save.
// A kill between the table save and the history append must not lose it
// from the time sheet: after the restart the history holds every run the
// table counts as a "Nachtrag" line, never mended by an "Abgleich" the sheet
// would not count, and the sheet books the table's minutes.
void TestKillSave::killDuringCorrection()
{
    const unsigned seed = seedFromEnvironment(20261216);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> savesFirst(0, 3);
    std::uniform_int_distribution<int> delayUs(0, 12000);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + "/";
    writeOneProject(folder, QByteArray("Nachtrag; \"\xF6\""));

    const int kills = 100;
    std::int64_t reported = 0;
    int appendedAtStart = 0; // killed after the table save, before the append
    for (int n = 0; n < kills; ++n) {
        const QString where = QString("kill %1 (seed %2)").arg(n).arg(seed);
        const std::int64_t first = std::int64_t(n) * 100000;
        QByteArray out;
        const int saves = savesFirst(rng);
        killAfter(QStringLiteral(RUNLOOPER_PATH), {dir.path(), QString::number(first), "nachtrag"},
                  true, saves, delayUs(rng), where, out);
        if (QTest::currentTestFailed())
            return;
        reported += out.count('\n') - 1;

        ProjectBook book;
        FakeView view;
        RecordingOpener opener;
        FixedClock clock;
        clock.seconds = 1765700000 + (std::int64_t(n) * 100000 + 99999) * 120;
        WindowControl control(book, view, opener, clock, folder.toStdString(),
                              folder.toStdString());
        const bool pending = QFile::exists(folder + "taktomat.faellig");
        const std::size_t linesBefore = readHistoryContents(control.historyPath()).lines.size();
        try {
            control.FormActivate();
            control.afterShown();
        } catch (const TaktomatError &e) {
            QFAIL(qPrintable(where + ": " + QString::fromStdString(e.message())));
        }
        QVERIFY2(!QFile::exists(folder + "taktomat.faellig"), qPrintable(where));
        const HistoryContents h = readHistoryContents(control.historyPath());
        if (pending && h.lines.size() > linesBefore)
            ++appendedAtStart;
        const std::int64_t minutes =
            tryStrToInt(book.table().cell(Column::PMinuten, 1)).value_or(-1);
        QVERIFY2(
            minutes >= reported,
            qPrintable(
                QString("%1: %2 minutes, %3 runs reported").arg(where).arg(minutes).arg(reported)));
        const QString diff = QString::fromStdString(historyDiff(h.lines, book));
        QVERIFY2(diff.isEmpty(), qPrintable(where + ": " + diff));
        long added = 0;
        for (const HistoryLine &l : h.lines) {
            QVERIFY2(l.kind != HistoryKind::Reconciliation,
                     qPrintable(where + ": the start mended the history"));
            added += l.kind == HistoryKind::LateEntry ? 1 : 0;
        }
        QCOMPARE(added, minutes);
        TimeSheetRequest all;
        all.from = {2025, 1, 1};
        all.to = {2099, 12, 31};
        QCOMPARE(computeTimeSheet(control.historyPath(), all).booked, minutes);
        reported = minutes;
    }
    qInfo("%d kills (seed %u): %lld runs added, %d kills left a correction the start appended",
          kills, seed, static_cast<long long>(reported), appendedAtStart);
#ifdef SLOWFSYNC_SHIM_PATH
    QVERIFY(appendedAtStart > 0);
#endif
}

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"
