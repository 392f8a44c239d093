#pragma once

// Real file system situations in which a save fails, set up in a fresh folder
// and undone afterwards, for the tests of the table file, the settings file
// and the atomic write. Some need root (a mounted tmpfs); where a situation
// cannot be made, skipReason says why.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

enum class SaveFailure {
    ReadOnlyFile,   // the file has no write permission
    ReadOnlyFolder, // no file may be created: mode 0555 without the file, or a read-only mount as
                    // root
    MissingFolder,  // a folder of the path does not exist
    BelowAFile,     // a regular file stands where a folder of the path should be
    DevFull,        // the file is a symbolic link to /dev/full
    FullTmpfs,      // the folder is a small tmpfs with no room left (root)
    FileSizeLimit,  // the process may not write files larger than a few bytes
    LinkLoop,       // the file is a symbolic link to itself
};
Q_DECLARE_METATYPE(SaveFailure)

// The column "failure" with the situations every whole-file save must
// survive; a test adds its own rows after them.
inline void addSaveFailureRows()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::newRow("read-only file") << SaveFailure::ReadOnlyFile;
    QTest::newRow("read-only folder") << SaveFailure::ReadOnlyFolder;
    QTest::newRow("missing folder") << SaveFailure::MissingFolder;
    QTest::newRow("/dev/full") << SaveFailure::DevFull;
    QTest::newRow("full tmpfs") << SaveFailure::FullTmpfs;
    QTest::newRow("file size limit") << SaveFailure::FileSizeLimit;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every name in the folder, hidden ones included, sorted.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The file `name` in a new folder below `root`, holding `oldBytes` where the
// situation allows an old file, with the situation made around it.
class FailingSave
{
public:
    FailingSave(const QString &root, const QString &name, SaveFailure failure,
                const QByteArray &oldBytes)
        : folder(root + "/situation")
    {
        QDir().mkpath(folder);
        path = folder + "/" + name;
        switch (failure) {
        case SaveFailure::ReadOnlyFile:
            keepOld(oldBytes);
            ::chmod(qPrintable(path), 0444);
            message = "File access denied";
            break;
        case SaveFailure::ReadOnlyFolder:
            if (::geteuid() != 0) {
                // Without the file: a writable file there is rewritten in place.
                ::chmod(qPrintable(folder), 0555);
                m_folderLocked = true;
            } else if (mountTmpfs("size=64k")) {
                keepOld(oldBytes);
                // Root writes through every permission; a read-only mount stops it.
                if (::mount(nullptr, qPrintable(folder), nullptr, MS_REMOUNT | MS_RDONLY,
                            nullptr) != 0)
                    skipReason = QString("remounting read-only failed: ") + std::strerror(errno);
            }
            message = "File access denied";
            break;
        case SaveFailure::MissingFolder:
            path = folder + "/missing/" + name;
            message = "Invalid filename";
            break;
        case SaveFailure::BelowAFile:
            writeFileBytes(folder + "/plain", "x");
            path = folder + "/plain/" + name;
            message = "Invalid filename";
            break;
        case SaveFailure::DevFull:
            if (::access("/dev/full", W_OK) != 0)
                skipReason = "/dev/full is not there to be written";
            else
                ::symlink("/dev/full", qPrintable(path));
            message = "Disk full";
            break;
        case SaveFailure::FullTmpfs:
            if (mountTmpfs("size=64k")) {
                keepOld(oldBytes);
                fillFolder();
            }
            message = "Disk full";
            break;
        case SaveFailure::FileSizeLimit:
            keepOld(oldBytes);
            limitFileSize(16);
            message = "Disk full";
            break;
        case SaveFailure::LinkLoop:
            ::symlink(qPrintable(name), qPrintable(path));
            message = "I/O error 40";
            break;
        }
        entriesBefore = folderEntries(folder);
    }

    ~FailingSave()
    {
        if (m_limitSet) {
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            std::signal(SIGXFSZ, m_oldHandler);
        }
        if (m_folderLocked)
            ::chmod(qPrintable(folder), 0755);
        if (m_mounted)
            ::umount2(qPrintable(folder), MNT_DETACH);
    }

    FailingSave(const FailingSave &) = delete;
    FailingSave &operator=(const FailingSave &) = delete;

    QString folder;
    QString path;
    QString message;     // the file error expected
    QString skipReason;  // set when the situation cannot be made here
    QByteArray oldBytes; // what the file held before the save, if it existed
    bool hadOldFile = false;
    QStringList entriesBefore;

private:
    void keepOld(const QByteArray &bytes)
    {
        oldBytes = bytes;
        hadOldFile = writeFileBytes(path, bytes);
    }

    bool mountTmpfs(const char *options)
    {
        if (::mount("tmpfs", qPrintable(folder), "tmpfs", 0, options) != 0) {
            skipReason = QString("cannot mount a tmpfs (needs root): ") + std::strerror(errno);
            return false;
        }
        m_mounted = true;
        return true;
    }

    // Fills the mounted folder with a filler file until no byte more fits.
    void fillFolder()
    {
        const int fd = ::open(qPrintable(folder + "/filler"), O_WRONLY | O_CREAT, 0644);
        const QByteArray block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.constData(), block.size()) > 0) {
        }
        while (fd >= 0 && ::write(fd, block.constData(), 1) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }

    void limitFileSize(rlim_t bytes)
    {
        // Past the limit a write fails instead of ending the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        rlimit limit = m_oldLimit;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            skipReason = QString("cannot limit the file size: ") + std::strerror(errno);
        m_limitSet = true;
    }

    bool m_mounted = false;
    bool m_folderLocked = false;
    bool m_limitSet = false;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// Root writes through every permission. Taken by a test as root, this makes
// the file system see the user "nobody" until it ends (no other process and
// no other thread is affected); for any other user it does nothing.
class AsOrdinaryUser
{
public:
    static constexpr uid_t nobody = 65534;

    AsOrdinaryUser() : m_active(::geteuid() == 0)
    {
        if (m_active)
            ::setfsuid(nobody);
    }
    ~AsOrdinaryUser()
    {
        if (m_active)
            ::setfsuid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // Hands `path` to the user the file system sees during the guard.
    static bool own(const QString &path)
    {
        return ::geteuid() != 0 || ::chown(qPrintable(path), nobody, nobody) == 0;
    }

private:
    bool m_active;
};
