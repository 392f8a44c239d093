#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// One Taktomat per working folder: the folder lock, the name of the first
// program's socket, the raise request of a second start, a second real
// program that leaves the first one's files alone, and a first program killed
// outright that leaves nothing in the next one's way.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void firstClaimHoldsTheFolderUntilItEnds();
    void foldersDoNotShareTheLock();
    void serverNameStaysTheSame_data();
    void serverNameStaysTheSame();
    void aHolderThatDoesNotAnswerIsReported_data();
    void aHolderThatDoesNotAnswerIsReported();
    void secondProgramRaisesTheFirstAndTouchesNoFile();
    void aKilledFirstProgramLeavesTheFolderToTheNext();
};

namespace
{

// The built program on the offscreen platform, in `folder`.
void startProgram(QProcess &process, const QString &program, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {});
}

// A second real start in the folder of `first`: it asks `first` to show
// itself once and ends with status 0.
void secondStartRaises(SingleInstance &first, const QString &folder)
{
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QProcess second;
    startProgram(second, QStringLiteral(TAKTOMAT_PATH), folder);
    QVERIFY(second.waitForStarted());
    QVERIFY(raised.wait(10000));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised.count(), 1);
}

// The kernel's list of Unix sockets names one of the abstract namespace with
// a leading '@', one in a file by its path: either way the line ends in the
// name.
bool socketListed(const QByteArray &name)
{
    QFile list(QStringLiteral("/proc/net/unix"));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = list.readAll().split('\n');
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QByteArray &line) { return line.endsWith(name); });
}

// A socket of the abstract namespace bound to `name` and listening, that
// accepts nobody: a first program whose window hangs.
int listenWithoutAnswer(const QByteArray &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), length) != 0 ||
        ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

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

void TestSingleInstance::serverNameStaysTheSame_data()
{
    // A second start of a later version must find a first program of this
    // one: the name of a folder never changes.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("hash");
    QTest::newRow("home folder") << "/home/anna/Projekte"
                                 << QByteArray("f5000371e094f1100a39c0a2f1bfc041");
    QTest::newRow("umlaut and space, as UTF-8") << QString::fromUtf8("/home/anna/B\u00fcro 2026")
                                                << QByteArray("4785e6ffb5e74cceabd8090ae937d145");
    QTest::newRow("root") << "/" << QByteArray("8a5edab282632443219e051e4ade2d1d");
}

void TestSingleInstance::serverNameStaysTheSame()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, hash);
    QCOMPARE(SingleInstance::serverName(folder),
             "taktomat-" + QByteArray::number(::getuid()) + '-' + hash);
}

void TestSingleInstance::aHolderThatDoesNotAnswerIsReported_data()
{
    QTest::addColumn<bool>("listening");
    // A Taktomat whose socket could not be made.
    QTest::newRow("nobody listening") << false;
    // A Taktomat that hangs: the kernel takes the call into the socket's
    // queue, but no answer comes.
    QTest::newRow("listening, never answering") << true;
}

void TestSingleInstance::aHolderThatDoesNotAnswerIsReported()
{
    QFETCH(bool, listening);
    QTemporaryDir dir;
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    int socket = -1;
    if (listening) {
        socket = listenWithoutAnswer(SingleInstance::serverName(QDir(dir.path()).canonicalPath()));
        QVERIFY(socket >= 0);
    }
    SingleInstance second(dir.path());
    QCOMPARE(second.claim(), SingleInstance::Outcome::OtherUnreached);
    if (socket >= 0)
        ::close(socket);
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
    secondStartRaises(first, dir.path());
    if (QTest::currentTestFailed())
        return;

    for (const auto &[name, bytes] :
         {std::pair{"gridsave.txt", grid}, {"taktomat.lauf", journal}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestSingleInstance::aKilledFirstProgramLeavesTheFolderToTheNext()
{
    QTemporaryDir dir;
    // A copy of the program: it keeps its settings file beside itself.
    const QString program = dir.filePath(QStringLiteral("taktomat"));
    QVERIFY(QFile::copy(QStringLiteral(TAKTOMAT_PATH), program));
    const QByteArray name = SingleInstance::serverName(QDir(dir.path()).canonicalPath());

    QProcess first;
    startProgram(first, program, dir.path());
    QVERIFY(first.waitForStarted());
    // Killed once it listens: whatever it made for second starts stays
    // behind as a crash leaves it.
    QTRY_VERIFY_WITH_TIMEOUT(socketListed(name), 10000);
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    // The next start is the first, and it is the one a second start reaches.
    SingleInstance next(dir.path());
    QCOMPARE(next.claim(), SingleInstance::Outcome::First);
    secondStartRaises(next, dir.path());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
