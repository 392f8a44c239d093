#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// One Taktomat per working folder: the folder lock, the raise request of a
// second start, and a second real program that leaves the first one's files
// alone.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void firstClaimHoldsTheFolderUntilItEnds();
    void foldersDoNotShareTheLock();
    void aHolderThatDoesNotAnswerIsReported();
    void secondProgramRaisesTheFirstAndTouchesNoFile();
};

void TestSingleInstance::firstClaimHoldsTheFolderUntilItEnds()
{
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        QCOMPARE(first.claim(), SingleInstance::Outcome::First);
        // Another path to the same folder names the same folder.
        SingleInstance second(dir.path() + "/.");
        QCOMPARE(second.folder(), first.folder());
        QCOMPARE(SingleInstance::serverName(second.folder()),
                 SingleInstance::serverName(first.folder()));
    }
    // The holder has ended: the folder is free again.
    SingleInstance again(dir.path());
    QCOMPARE(again.claim(), SingleInstance::Outcome::First);
}

void TestSingleInstance::foldersDoNotShareTheLock()
{
    QTemporaryDir a, b;
    SingleInstance first(a.path());
    SingleInstance other(b.path());
    QCOMPARE(first.claim(), SingleInstance::Outcome::First);
    QCOMPARE(other.claim(), SingleInstance::Outcome::First);
    QVERIFY(SingleInstance::serverName(first.folder()) !=
            SingleInstance::serverName(other.folder()));
}

void TestSingleInstance::aHolderThatDoesNotAnswerIsReported()
{
    // A lock on the folder with nobody listening: a Taktomat that hangs, or
    // one whose socket could not be made.
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    SingleInstance second(dir.path());
    QCOMPARE(second.claim(), SingleInstance::Outcome::OtherUnreached);
    ::close(fd);
}

void TestSingleInstance::secondProgramRaisesTheFirstAndTouchesNoFile()
{
    QTemporaryDir dir;
    // The files of the running Taktomat, its run journal among them: a second
    // start that took the journal for a crashed run would book and remove it.
    const QByteArray grid("\x01\x00\x00\x00\x05\x00\x00\x00\x02\x00\x00\x00", 12);
    const QByteArray journal("a running run\n");
    for (const auto &[name, bytes] :
         {std::pair{"gridsave.txt", grid}, {"taktomat.lauf", journal}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    SingleInstance first(dir.path());
    QCOMPARE(first.claim(), SingleInstance::Outcome::First);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    QProcess second;
    second.setWorkingDirectory(dir.path());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(TAKTOMAT_PATH, {});
    QVERIFY(second.waitForStarted());
    QVERIFY(raised.wait(10000));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised.count(), 1);

    for (const auto &[name, bytes] :
         {std::pair{"gridsave.txt", grid}, {"taktomat.lauf", journal}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
