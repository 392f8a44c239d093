#include "atomicfile.h"
#include "fileerror.h"
#include "filesituations.h"
#include "taktomaterror.h"

#include <QTemporaryDir>
#include <QtTest>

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
    // Codes that a test cannot bring about on its own file system.
    QTest::addColumn<int>("err");
    QTest::addColumn<QString>("message");
    QTest::newRow("ENFILE") << ENFILE << "Too many open files";
    QTest::newRow("EPERM") << EPERM << "File access denied";
    QTest::newRow("EROFS") << EROFS << "File access denied";
    QTest::newRow("EDQUOT") << EDQUOT << "Disk full";
    QTest::newRow("EIO") << EIO << "I/O error 5";
}

void TestAtomicFile::errorMessages()
{
    QFETCH(int, err);
    QFETCH(QString, message);
    QCOMPARE(QString::fromStdString(fileErrorMessage(err, "/tmp/gridsave.txt")), message);
}

QTEST_APPLESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
