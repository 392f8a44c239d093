#include "atomicfile.h"

#include "fileerror.h"
#include "regularfile.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// As many symbolic links in a row as the system itself follows.
constexpr int maxLinkDepth = 40;

// The folder part of a path including its last "/", or "" for a bare name.
std::string folderPrefix(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that a write to `path` really replaces: a symbolic link keeps
// pointing where it points, so the file it names is the one replaced. A link
// that points nowhere yet names the file to be created.
std::string followLinks(const std::string &path)
{
    std::string current = path;
    for (int depth = 0; depth <= maxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current; // a missing file or folder is reported by the open
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
        if (n < 0)
            throwFileError(errno, current);
        if (static_cast<std::size_t>(n) == sizeof target)
            throwFileError(ENAMETOOLONG, current);
        const std::string link(target, static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : folderPrefix(current) + link;
    }
    throwFileError(ELOOP, path);
}

// Writes all bytes to fd. A write that stores nothing and reports no error
// counts as a full disk.
void writeAll(int fd, const std::string &bytes, const std::string &path)
{
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(errno, path);
        }
        if (n == 0)
            throwDiskFull();
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Writes the new file's bytes to an open file: all at once or piece by piece.
using Emit = std::function<void(int fd, const std::string &target)>;

// A device or a pipe cannot be replaced by a file: the bytes go to it directly
// ("gridsave.txt" -> /dev/null, or a pipe read by another program).
void writeInPlace(const std::string &target, const Emit &emit)
{
    // A pipe without a reader fails at once instead of waiting for one.
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        throwFileError(errno, target);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        throwFileError(errno, target);
    emit(file.get(), target);
    if (const int err = file.close(); err != 0)
        throwFileError(err, target);
}

// The temporary file of a target "name" is ".name.<pid>-<counter>-<stamp>.tmp"
// beside it: the process number in the name tells the file of a killed
// process (see removeLeftovers).
std::string tempPrefix(const std::string &target)
{
    const auto folder = folderPrefix(target);
    return "." + target.substr(folder.size()) + ".";
}

// The process number in a temporary file name of `prefix`, or 0 when the
// name is not one.
pid_t leftoverPid(const std::string &name, const std::string &prefix)
{
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    // <pid>-<counter>-<stamp>: three numbers joined by "-".
    const std::string tag = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int numbers = 0;
    std::size_t digits = 0;
    long long pid = 0;
    for (const char c : tag) {
        if (c >= '0' && c <= '9') {
            if (++digits > 10)
                return 0;
            if (numbers == 0)
                pid = pid * 10 + (c - '0');
        } else if (c == '-' && digits > 0 && numbers < 2) {
            ++numbers;
            digits = 0;
        } else {
            return 0;
        }
    }
    if (numbers != 2 || digits == 0 || pid <= 0 || pid > INT_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves of this target left when their
// process was killed (a big table leaves hundreds of megabytes). Only names
// of the writer's own pattern are touched, and only those of processes that
// no longer run: a running one may still be writing its file. What cannot be
// removed stays; the save goes on either way.
void removeLeftovers(const std::string &target)
{
    const auto folder = folderPrefix(target);
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = tempPrefix(target);
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t pid = leftoverPid(name, prefix);
        if (pid == 0 || pid == self || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

// The temporary file beside the target. Until commit() has run, destruction
// closes and removes it, so a failed write leaves nothing behind. When the
// file cannot be created, error() tells why.
class TempFile
{
public:
    explicit TempFile(const std::string &target) : m_target(target)
    {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto stamp = static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            const auto tag = std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
                             std::to_string(stamp % 1000000);
            m_path = folderPrefix(target) + tempPrefix(target) + tag + ".tmp";
            // 0666 and the umask, as for any new file; an existing target's
            // permissions are copied over afterwards.
            m_file = FileDescriptor(
                ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (m_file.isOpen()) {
                m_error = 0;
                return;
            }
            m_error = errno;
            if (m_error != EEXIST)
                return;
        }
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    ~TempFile()
    {
        m_file.close();
        if (!m_committed && m_error == 0)
            ::unlink(m_path.c_str());
    }

    // 0, or the system error that kept the file from being created.
    int error() const { return m_error; }

    // Gives the new file the owner and the permissions of the one it replaces.
    void takeOverMode(const struct stat &old)
    {
        // Changing the owner may be refused to an ordinary user; the file then
        // stays the user's own, which is what an ordinary write gives too.
        if (::fchown(m_file.get(), old.st_uid, old.st_gid) != 0) {
            // not an error: see above
        }
        // After fchown, since changing the owner clears the set-id bits.
        if (::fchmod(m_file.get(), old.st_mode & 07777) != 0)
            throwFileError(errno, m_target);
    }

    void write(const Emit &emit) { emit(m_file.get(), m_target); }

    // Flushes the bytes to disk, closes the file and renames it over the target.
    void commit(const AtomicFile::BeforeRename *beforeRename)
    {
        if (::fsync(m_file.get()) != 0)
            throwFileError(errno, m_target);
        if (const int err = m_file.close(); err != 0)
            throwFileError(err, m_target);
        if (beforeRename)
            (*beforeRename)(m_target);
        if (::rename(m_path.c_str(), m_target.c_str()) != 0)
            throwFileError(errno, m_target);
        m_committed = true;
    }

private:
    std::string m_target;
    std::string m_path;
    FileDescriptor m_file;
    int m_error = 0;
    bool m_committed = false;
};

// The file rewritten where it stands, for a folder in which no temporary file
// may be created around a file that may be written. The new bytes go over the
// old ones from the start and the file is cut to their length afterwards, so
// a file that does not grow needs no new room on the disk; a failure part of
// the way leaves a mix of new and old bytes.
void rewriteInPlace(const std::string &target, const Emit &emit)
{
    FileDescriptor file = openRegularFile(target, O_WRONLY);
    if (!file.isOpen())
        throwFileError(errno, target);
    emit(file.get(), target);
    const off_t length = ::lseek(file.get(), 0, SEEK_CUR);
    if (length < 0 || ::ftruncate(file.get(), length) != 0 || ::fsync(file.get()) != 0)
        throwFileError(errno, target);
    if (const int err = file.close(); err != 0)
        throwFileError(err, target);
}

void writeFile(const std::string &path, const Emit &emit,
               const AtomicFile::BeforeRename *beforeRename = nullptr)
{
    if (path.empty())
        throwFileError(ENOENT, path);
    const std::string target = followLinks(path);

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        throwFileError(errno, target);
    if (exists) {
        if (S_ISDIR(old.st_mode))
            throwFileError(EISDIR, target);
        if (!S_ISREG(old.st_mode)) {
            if (beforeRename)
                throwFileError(EACCES, target);
            writeInPlace(target, emit);
            return;
        }
        // A file without any write permission is read-only, also for root,
        // whom the system would let write it all the same.
        if ((old.st_mode & 0222) == 0)
            throwFileError(EACCES, target);
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            throwFileError(errno, target);
    }

    removeLeftovers(target);
    TempFile temp(target);
    if (temp.error() != 0) {
        // A folder that may not be written around a file that may (its own
        // permissions, or a read-only mount with the file mounted writable
        // into it): the file is rewritten in place rather than not saved.
        const int err = temp.error();
        if (exists && !beforeRename && (err == EACCES || err == EPERM || err == EROFS)) {
            rewriteInPlace(target, emit);
            return;
        }
        throwFileError(temp.error(), target);
    }
    if (exists)
        temp.takeOverMode(old);
    temp.write(emit);
    temp.commit(beforeRename);
    // Makes the rename itself durable. The new file is already in place, so
    // a failure here is not reported: the save has happened.
    syncFolderOf(target);
}

} // namespace

void AtomicFile::write(const std::string &path, const std::string &bytes)
{
    writeFile(path, [&bytes](int fd, const std::string &target) { writeAll(fd, bytes, target); });
}

namespace
{

Emit piecesEmit(const AtomicFile::Pieces &pieces)
{
    return [&pieces](int fd, const std::string &target) {
        std::string piece;
        for (bool more = true; more;) {
            piece.clear();
            more = pieces(piece);
            writeAll(fd, piece, target);
        }
    };
}

} // namespace

void AtomicFile::write(const std::string &path, const Pieces &pieces)
{
    writeFile(path, piecesEmit(pieces));
}

void AtomicFile::replace(const std::string &path, const Pieces &pieces,
                         const BeforeRename &beforeRename)
{
    writeFile(path, piecesEmit(pieces), &beforeRename);
}
