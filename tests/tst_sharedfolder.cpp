#include "historymove.h"
#include "machinehistories.h"
#include "taktomaterror.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The shared folder of several machines: the machine's name, which files in
// it are machine histories and which are named as not read, and the move of
// a history into it and back, killed after each step.
class TestSharedFolder : public QObject
{
    Q_OBJECT

private slots:
    void machineNames_data();
    void machineNames();
    void filesInTheFolder();
    void move_data();
    void move();
    void moveRefusesNothing();
};

namespace
{

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

const QByteArray history = "\xEF\xBB\xBF"
                           "Beginn;Ende;Art\r\n2026-11-02 09:00;2026-11-02 10:00;Zeitnahme\r\n";

struct Killed {
};

} // namespace

void TestSharedFolder::machineNames_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("machine");

    QTest::newRow("plain") << "laptop"
                           << "laptop";
    QTest::newRow("domain left out") << "buero.example.org"
                                     << "buero";
    QTest::newRow("other bytes as -") << "Anna's PC"
                                      << "Anna-s-PC";
    QTest::newRow("umlaut, byte by byte") << QString::fromUtf8("Bür") << "B--r";
    QTest::newRow("nothing left") << ""
                                  << "Rechner";
    QTest::newRow("a conflict word") << "Konflikt"
                                     << "Rechner";
    QTest::newRow("too long: 64 bytes") << QString(70, 'a') << QString(64, 'a');
}

void TestSharedFolder::machineNames()
{
    QFETCH(QString, host);
    QFETCH(QString, machine);
    const std::string made = machineNameOf(host.toStdString());
    QCOMPARE(QString::fromStdString(made), machine);
    QVERIFY(isMachineName(made));
    QCOMPARE(QString::fromStdString(machineHistoryName(made)),
             "taktomat-verlauf-" + machine + ".csv");
}

// Machine histories are read; every other name that begins like the history
// (a sync tool's conflict copy, a backup) is named; anything else ignored.
void TestSharedFolder::filesInTheFolder()
{
    QTemporaryDir dir;
    const QStringList names{
        "taktomat-verlauf-Laptop.csv",
        "taktomat-verlauf-Buero_2.csv",
        "taktomat-verlauf-Laptop.sync-conflict-20261110-103000-ABCDEFG.csv",
        "taktomat-verlauf-Laptop (conflicted copy 2026-11-10 103000).csv",
        "taktomat-verlauf-Laptop-Konflikt.csv",
        "taktomat-verlauf.csv",
        "taktomat-verlauf-Laptop.csv.bak",
        "taktomat-verlauf-.csv",
        ".taktomat-verlauf-Laptop.csv.123-1-abc.tmp",
        ".stfolder",
        "notizen.txt",
    };
    for (const QString &n : names)
        writeBytes(dir.path() + '/' + n, history);
    const SharedHistories found = sharedHistories(dir.path().toStdString());
    QStringList machines, paths, notRead;
    for (const MachineHistory &m : found.machines) {
        machines << QString::fromStdString(m.machine);
        paths << QString::fromStdString(m.path);
    }
    for (const std::string &n : found.notRead)
        notRead << QString::fromStdString(n);
    QCOMPARE(machines, (QStringList{"Buero_2", "Laptop"}));
    QCOMPARE(paths, (QStringList{dir.path() + "/taktomat-verlauf-Buero_2.csv",
                                 dir.path() + "/taktomat-verlauf-Laptop.csv"}));
    QCOMPARE(notRead, (QStringList{
                          "taktomat-verlauf-.csv",
                          "taktomat-verlauf-Laptop (conflicted copy 2026-11-10 103000).csv",
                          "taktomat-verlauf-Laptop-Konflikt.csv",
                          "taktomat-verlauf-Laptop.csv.bak",
                          "taktomat-verlauf-Laptop.sync-conflict-20261110-103000-ABCDEFG.csv",
                          "taktomat-verlauf.csv",
                      }));

    QVERIFY_THROWS_EXCEPTION(TaktomatError,
                             sharedHistories((dir.path() + "/nicht-da").toStdString()));
}

// Into the shared folder (the old file kept as .bak in the working folder)
// and back out of it (the shared file removed), killed after each step or
// not at all; a second run finishes the move. At every moment the file that
// counts (the target once it exists, else the source) holds every line.
void TestSharedFolder::move_data()
{
    QTest::addColumn<bool>("intoShared");
    QTest::addColumn<int>("killedAfter"); // a MoveStep, or -1 for none

    for (const bool into : {true, false})
        for (const int step : {-1, int(MoveStep::Copied), int(MoveStep::OldGone)})
            QTest::addRow("%s, killed after %d", into ? "into the folder" : "back", step)
                << into << step;
}

void TestSharedFolder::move()
{
    QFETCH(bool, intoShared);
    QFETCH(int, killedAfter);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("work") && QDir(dir.path()).mkdir("shared"));
    const QString work = dir.path() + "/work/taktomat-verlauf.csv";
    const QString shared = dir.path() + "/shared/taktomat-verlauf-Laptop.csv";
    const QString from = intoShared ? work : shared;
    const QString to = intoShared ? shared : work;
    const OldHistory old = intoShared ? OldHistory::KeepAsBackup : OldHistory::Remove;
    writeBytes(from, history);

    const auto counts = [&] { return QFile::exists(to) ? fileBytes(to) : fileBytes(from); };
    const auto kill = [&](MoveStep s) {
        QCOMPARE(counts(), history);
        if (int(s) == killedAfter)
            throw Killed{};
    };
    bool killed = false;
    try {
        moveHistory(from.toStdString(), to.toStdString(), old, kill);
    } catch (const Killed &) {
        killed = true;
    }
    QCOMPARE(killed, killedAfter >= 0);
    QCOMPARE(counts(), history);
    if (killed)
        moveHistory(from.toStdString(), to.toStdString(), old);

    QCOMPARE(fileBytes(to), history);
    QVERIFY(!QFile::exists(from));
    QCOMPARE(fileBytes(work + ".bak"), intoShared ? history : QByteArray("missing"));
    // Nothing but the machine's file is left in the shared folder.
    QCOMPARE(QDir(dir.path() + "/shared").entryList(QDir::Files | QDir::Hidden),
             intoShared ? QStringList{"taktomat-verlauf-Laptop.csv"} : QStringList{});
}

// Nothing to move: no file at either place, or a move finished before.
void TestSharedFolder::moveRefusesNothing()
{
    QTemporaryDir dir;
    const std::string from = (dir.path() + "/taktomat-verlauf.csv").toStdString();
    const std::string to = (dir.path() + "/taktomat-verlauf-Laptop.csv").toStdString();
    moveHistory(from, to, OldHistory::KeepAsBackup);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // A folder that takes no file: the source stays as it was.
    writeBytes(QString::fromStdString(from), history);
    QVERIFY_THROWS_EXCEPTION(
        TaktomatError,
        moveHistory(from, dir.path().toStdString() + "/nicht-da/x.csv", OldHistory::KeepAsBackup));
    QCOMPARE(fileBytes(QString::fromStdString(from)), history);
}

QTEST_APPLESS_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
