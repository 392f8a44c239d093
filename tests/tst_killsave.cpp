#include "projecttable.h"
#include "tablefile.h"
#include "taktomaterror.h"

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

namespace {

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

} // namespace

class TestKillSave : public QObject
{
    Q_OBJECT

private slots:
    void killDuringSave();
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
        QProcess looper;
        looper.start(QStringLiteral(SAVELOOPER_PATH), {dir.path(), QString::number(next)});
        QVERIFY2(looper.waitForStarted(10000), qPrintable(where));
        QByteArray out;
        const int saves = savesFirst(rng);
        while (!out.startsWith("start\n") || out.count('\n') <= saves) {
            QVERIFY2(looper.waitForReadyRead(10000), qPrintable(where + ": no output"));
            out += looper.readAllStandardOutput();
        }
        QThread::usleep(static_cast<unsigned long>(delayUs(rng)));
        looper.kill();
        QVERIFY2(looper.waitForFinished(10000), qPrintable(where));
        // Killed, not ended by itself: a save that failed would end it.
        QVERIFY2(looper.exitStatus() == QProcess::CrashExit,
                 qPrintable(where + ": " + looper.readAllStandardError()));
        out += looper.readAllStandardOutput();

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

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"
