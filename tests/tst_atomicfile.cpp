#include "atomicfile.h"
#include "fileerror.h"
#include "filesituations.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <optional>
#include <sys/stat.h>

namespace
{

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(qPrintable(path), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QString writeError(const QString &path, const QByteArray &bytes)
{
    try {
        AtomicFile::write(path.toStdString(), bytes.toStdString());
    } catch (const TaktomatError &e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}

// Bytes of every value in an order that never repeats within a short write,
// so a piece written twice or skipped shows in the file.
QByteArray variedBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char &b : bytes) {
        state = state * 1103515245u + 12345u;
        b = char(state >> 23);
    }
    return bytes;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void newFile();
    void replaceKeepsMode();
    void symbolicLink();
    void failures_data();
    void failures();
    void errorMessages_data();
    void errorMessages();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void shortWritesAndOrder_data();
    void shortWritesAndOrder();
    void pathKinds_data();
    void pathKinds();
    void stampAndDiscard();
};

void TestAtomicFile::newFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/auswertg.txt";
    const mode_t mask = ::umask(022);
    QCOMPARE(writeError(path, "eins\r\n"), QString());
    ::umask(mask);
    QCOMPARE(fileBytes(path), QByteArray("eins\r\n"));
    // As any new file: 0666 less the umask, not the 0600 of a temporary file.
    QCOMPARE(modeOf(path), mode_t(0644));
    QCOMPARE(folderEntries(dir.path()), QStringList{"auswertg.txt"});

    // An empty content gives an empty file.
    QCOMPARE(writeError(path, QByteArray()), QString());
    QCOMPARE(QFileInfo(path).size(), qint64(0));
}

void TestAtomicFile::replaceKeepsMode()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/gridsave.txt";
    QVERIFY(writeFileBytes(path, "old contents, longer than the new"));
    QVERIFY(::chmod(qPrintable(path), 0640) == 0);
    QCOMPARE(writeError(path, "new"), QString());
    QCOMPARE(fileBytes(path), QByteArray("new"));
    QCOMPARE(modeOf(path), mode_t(0640));
    QCOMPARE(folderEntries(dir.path()), QStringList{"gridsave.txt"});
}

void TestAtomicFile::symbolicLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("data"));
    const QString target = dir.path() + "/data/real.txt";
    const QString link = dir.path() + "/gridsave.txt";
    QVERIFY(writeFileBytes(target, "old"));
    QVERIFY(::chmod(qPrintable(target), 0600) == 0);
    // A relative link, resolved against the link's own folder.
    QVERIFY(::symlink("data/real.txt", qPrintable(link)) == 0);

    QCOMPARE(writeError(link, "new"), QString());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QCOMPARE(modeOf(target), mode_t(0600));
    QCOMPARE(folderEntries(dir.path() + "/data"), QStringList{"real.txt"});

    // A link to a file not there yet creates that file and stays a link.
    const QString dangling = dir.path() + "/projzeit.ini";
    QVERIFY(::symlink("data/settings.ini", qPrintable(dangling)) == 0);
    QCOMPARE(writeError(dangling, "[pos]"), QString());
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(fileBytes(dir.path() + "/data/settings.ini"), QByteArray("[pos]"));
}

void TestAtomicFile::failures_data()
{
    addSaveFailureRows();
    QTest::newRow("below a file") << SaveFailure::BelowAFile;
    QTest::newRow("link loop") << SaveFailure::LinkLoop;
}

void TestAtomicFile::failures()
{
    QFETCH(SaveFailure, failure);
    QTemporaryDir dir;
    FailingSave save(dir.path(), "gridsave.txt", failure, "old bytes");
    if (!save.skipReason.isEmpty())
        QSKIP(qPrintable(save.skipReason));

    QCOMPARE(writeError(save.path, QByteArray(8192, 'n')), save.message);
    // The old file is whole, and no temporary file is left beside it.
    if (save.hadOldFile)
        QCOMPARE(fileBytes(save.path), save.oldBytes);
    QCOMPARE(folderEntries(save.folder), save.entriesBefore);
    if (failure == SaveFailure::DevFull) {
        QVERIFY(QFileInfo(save.path).isSymLink());
        QCOMPARE(QFileInfo(save.path).symLinkTarget(), QString("/dev/full"));
    }
}

void TestAtomicFile::errorMessages_data()
{
    // Codes that a test cannot bring about on its own file system, and the
    // paths that tell a missing file from a wrong name.
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    const QString grid = "/tmp/gridsave.txt";
    QTest::newRow("ENFILE") << ENFILE << grid << "Too many open files";
    QTest::newRow("EPERM") << EPERM << grid << "File access denied";
    QTest::newRow("EROFS") << EROFS << grid << "File access denied";
    QTest::newRow("EDQUOT") << EDQUOT << grid << "Disk full";
    QTest::newRow("EIO") << EIO << grid << "I/O error 5";
    QTest::newRow("ENOENT in /") << ENOENT << "/no-such-file"
                                 << "File not found";
    QTest::newRow("ENOENT, bare name") << ENOENT << "gridsave.txt"
                                       << "File not found";
    QTest::newRow("ENOENT, no name") << ENOENT << ""
                                     << "Invalid filename";
    QTest::newRow("ENOENT, missing folder") << ENOENT << "/no-such-folder/gridsave.txt"
                                            << "Invalid filename";
}

void TestAtomicFile::errorMessages()
{
    QFETCH(int, err);
    QFETCH(QString, path);
    QFETCH(QString, message);
    QCOMPARE(QString::fromStdString(fileErrorMessage(err, path.toStdString())), message);
}

void TestAtomicFile::readOnlyFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<mode_t>("mode"); // of the existing file
    // The folder is a read-only mount and the file is mounted into it from
    // a writable one (a container's single-file mount); needs root.
    QTest::addColumn<bool>("fileMount");
    QTest::addColumn<QString>("message");
    QTest::newRow("writable file: rewritten in place") << true << mode_t(0640) << false << "";
    QTest::newRow("read-only file") << true << mode_t(0444) << false << "File access denied";
    QTest::newRow("no file") << false << mode_t(0) << false << "File access denied";
    QTest::newRow("writable file in a read-only mount") << true << mode_t(0644) << true << "";
}

// A folder in which no file may be created: only a file that is there and
// may be written is saved, over its old bytes.
void TestAtomicFile::readOnlyFolder()
{
    QFETCH(bool, exists);
    QFETCH(mode_t, mode);
    QFETCH(bool, fileMount);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(::chmod(qPrintable(dir.path()), 0755) == 0); // for AsOrdinaryUser
    const QString folder = dir.path() + "/locked";
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/gridsave.txt";
    const QByteArray old = variedBytes(20000);
    // Undoes the mounts however the test ends.
    struct Mounts {
        QStringList points;
        ~Mounts()
        {
            for (auto p = points.crbegin(); p != points.crend(); ++p)
                ::umount2(qPrintable(*p), MNT_DETACH);
        }
    } mounts;
    if (fileMount) {
        if (::mount("tmpfs", qPrintable(folder), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QString("cannot mount a tmpfs (needs root): ") + strerror(errno)));
        mounts.points << folder;
        const QString real = dir.path() + "/real.txt";
        QVERIFY(writeFileBytes(real, old) && writeFileBytes(path, QByteArray()));
        QVERIFY(::mount(qPrintable(real), qPrintable(path), nullptr, MS_BIND, nullptr) == 0);
        mounts.points << path;
        QVERIFY(::mount(nullptr, qPrintable(folder), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
                0);
    }
    struct stat before {
    };
    if (exists) {
        if (!fileMount)
            QVERIFY(writeFileBytes(path, old));
        QVERIFY(::chmod(qPrintable(path), mode) == 0 && AsOrdinaryUser::own(path));
        QVERIFY(::stat(qPrintable(path), &before) == 0);
    }
    if (!fileMount)
        QVERIFY(AsOrdinaryUser::own(folder) && ::chmod(qPrintable(folder), 0555) == 0);

    const QByteArray shorter = variedBytes(5000).toHex();
    QString error;
    {
        std::optional<AsOrdinaryUser> user;
        if (!fileMount)
            user.emplace();
        error = writeError(path, shorter);
    }
    if (!fileMount)
        ::chmod(qPrintable(folder), 0755);
    QCOMPARE(error, message);
    QCOMPARE(folderEntries(folder), exists ? QStringList{"gridsave.txt"} : QStringList());
    if (!exists)
        return;
    QCOMPARE(fileBytes(path), message.isEmpty() ? shorter : old);
    struct stat after;
    QVERIFY(::stat(qPrintable(path), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
}

void TestAtomicFile::shortWritesAndOrder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("pieceSize"); // 0: the bytes in one
    QTest::newRow("new file") << false << 0;
    QTest::newRow("replacing a file") << true << 0;
    QTest::newRow("in pieces") << true << 70001;
}

// Under the short-write shim (see shortwrite_shim.cpp): the file is whole
// although every write stores less than asked, and the temporary file is on
// the disk before it is renamed, the rename before the folder is flushed.
void TestAtomicFile::shortWritesAndOrder()
{
    QFETCH(bool, exists);
    QFETCH(int, pieceSize);

    using Events = const char *(*)();
    using Clear = void (*)();
    const auto events = reinterpret_cast<Events>(::dlsym(RTLD_DEFAULT, "taktomatShimEvents"));
    const auto clear = reinterpret_cast<Clear>(::dlsym(RTLD_DEFAULT, "taktomatShimClear"));
    if (!events || !clear) {
        if (qEnvironmentVariableIsSet("TAKTOMAT_SHIM"))
            QFAIL("the short-write shim is not loaded");
        QSKIP("runs under the short-write shim (tst_atomicfile_shortwrite)");
    }

    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString path = folder + "/gridsave.txt";
    if (exists)
        QVERIFY(writeFileBytes(path, "old"));
    const QByteArray bytes = variedBytes(300000);
    clear();
    try {
        if (pieceSize == 0) {
            AtomicFile::write(path.toStdString(), bytes.toStdString());
        } else {
            int at = 0;
            AtomicFile::write(path.toStdString(), [&](std::string &piece) {
                piece.append(bytes.constData() + at, std::min(pieceSize, int(bytes.size()) - at));
                at += int(piece.size());
                return at < bytes.size();
            });
        }
    } catch (const TaktomatError &e) {
        QFAIL(e.what());
    }
    const QString calls = QString::fromLocal8Bit(events());
    QCOMPARE(fileBytes(path), bytes);
    QCOMPARE(folderEntries(folder), QStringList{"gridsave.txt"});

    const QString folderPattern = QRegularExpression::escape(folder);
    const QRegularExpression order(
        "^fsync (" + folderPattern + "/\\.gridsave\\.txt\\.[0-9]+-[0-9]+-[0-9]+\\.tmp)\n" +
        "rename \\1 " + folderPattern + "/gridsave\\.txt\n" + "fsync " + folderPattern + "\n$");
    QVERIFY2(order.match(calls).hasMatch(), qPrintable(calls));
}

// The file module beside the atomic write: what stands under a path, as the
// control asks before it opens the help page or takes a first start for one.
void TestAtomicFile::pathKinds_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::newRow("nothing") << "missing" << int(PathKind::Nothing);
    QTest::newRow("a path through a file") << "file/inside" << int(PathKind::Nothing);
    QTest::newRow("a dangling link") << "dangling" << int(PathKind::Nothing);
    QTest::newRow("a folder") << "folder" << int(PathKind::Folder);
    QTest::newRow("a link to a folder") << "folderlink" << int(PathKind::Folder);
    QTest::newRow("a file") << "file" << int(PathKind::Other);
    QTest::newRow("a pipe") << "fifo" << int(PathKind::Other);
}

void TestAtomicFile::pathKinds()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString base = dir.path() + "/";
    QVERIFY(QDir(base).mkdir("folder"));
    QFile file(base + "file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(base + "gone", base + "dangling"));
    QVERIFY(QFile::link(base + "folder", base + "folderlink"));
    QCOMPARE(::mkfifo(qPrintable(base + "fifo"), 0600), 0);
    QCOMPARE(int(pathKind((base + situation).toStdString())), kind);
}

// A file's stamp tells a change without reading it; a journal that has done
// its work is discarded, and nothing there is no error.
void TestAtomicFile::stampAndDiscard()
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/taktomat.lauf").toStdString();
    QVERIFY(!fileStamp(path));
    AtomicFile::write(path, "12345");
    const std::optional<FileStamp> first = fileStamp(path);
    QVERIFY(first);
    QCOMPARE(first->size, std::int64_t(5));
    struct stat st;
    QCOMPARE(::stat(path.c_str(), &st), 0);
    QCOMPARE(first->modified, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    AtomicFile::write(path, "123456");
    QVERIFY(!(*fileStamp(path) == *first));

    discardFile(path);
    QVERIFY(!pathExists(path));
    discardFile(path); // nothing there: no error
    QVERIFY(!pathExists(path));
}

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
