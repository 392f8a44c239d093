/*
 * Wraps the POSIX calls the data files share: a descriptor owner that closes on scope exit, an
 * open that refuses anything but a regular file, read loops that retry after a signal, and folder
 * listing, renaming, linking and stat-based queries. Failures the caller must see go through
 * throwFileError with the errno of the failed call; functions that only ask about a path return
 * false, nothing or a PathKind instead. Renaming and removing flush the folder afterwards through
 * syncFolderOf, and so does discarding when its unlink succeeds.
 */
#include "regularfile.h"

#include "fileerror.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    // Without this check, moving an object into itself would close its own descriptor and then
    // keep the closed number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int FileDescriptor::close()
{
    if (fd_ < 0)
        return 0;
    // release runs first, so fd_ is -1 even when the close fails and the destructor does not close
    // the number a second time.
    return ::close(release()) == 0 ? 0 : errno;
}

FileDescriptor openRegularFile(const std::string &path, int flags, int notRegular)
{
    // O_NONBLOCK lets the open of a pipe return at once; the type is known
    // only once the file is open, from its descriptor, so no other file can
    // take its place between the check and the reading.
    FileDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return file;
    struct stat st;
    int err = 0;
    // The order matters: a folder reports EISDIR, any other non-regular file reports notRegular,
    // and only a regular file has O_NONBLOCK cleared so that later reads block normally.
    if (::fstat(file.get(), &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = notRegular;
    else if (const int mode = ::fcntl(file.get(), F_GETFL);
             mode < 0 || ::fcntl(file.get(), F_SETFL, mode & ~O_NONBLOCK) != 0)
        err = errno;
    if (err != 0) {
        file.close();
        // errno is set after the close, which may change errno itself.
        errno = err;
    }
    return file;
}

std::optional<std::string> readRegularFile(const std::string &path)
{
    const FileDescriptor file = openRegularFile(path, O_RDONLY);
    if (!file.isOpen()) {
        // A missing file gives nothing, but an empty path raises even though it also fails with
        // ENOENT.
        if (errno == ENOENT && !path.empty())
            return std::nullopt;
        throwFileError(errno, path);
    }
    std::string text;
    while (readPiece(file.get(), text, path)) {
    }
    return text;
}

std::size_t readPiece(int fd, char *buffer, std::size_t size, const std::string &path)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        // A read interrupted by a signal is retried; it is not reported as an error.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwFileError(errno, path);
        return static_cast<std::size_t>(got);
    }
}

bool readPiece(int fd, std::string &into, const std::string &path)
{
    // Each call uses a 64 KiB buffer on the stack and appends only the bytes actually read.
    char buffer[readPieceBytes];
    const std::size_t got = readPiece(fd, buffer, sizeof buffer, path);
    into.append(buffer, got);
    return got > 0;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A path with a trailing slash, "a/b/", gives "a/b".
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void syncFolderOf(const std::string &path)
{
    const FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        ::fsync(folder.get());
}

std::vector<std::string> namesInFolder(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        throwFileError(errno, folder);
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure, so errno is cleared before each call,
    // and only a nonzero value afterwards marks an error.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    // errno is saved before closedir, which may overwrite it.
    const int err = errno;
    ::closedir(dir);
    if (err != 0)
        throwFileError(err, folder);
    return names;
}

bool pathExists(const std::string &path)
{
    struct stat st;
    // lstat is used, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

void renameFile(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        throwFileError(errno, from);
    syncFolderOf(to);
}

void removeFile(const std::string &path)
{
    if (::unlink(path.c_str()) != 0)
        throwFileError(errno, path);
    syncFolderOf(path);
}

void discardFile(const std::string &path)
{
    if (::unlink(path.c_str()) == 0)
        syncFolderOf(path);
}

PathKind pathKind(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Nothing : PathKind::Unknown;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

std::optional<FileStamp> fileStamp(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are combined into one count: 5 s and 250 ns give 5000000250.
    return FileStamp{std::int64_t(st.st_size),
                     std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool linkFile(const std::string &from, const std::string &to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throwFileError(errno, to);
}

bool isNameOf(const std::string &name, const std::string &file)
{
    struct stat named, target;
    // Two names stand for one file when they share both the device and the inode number.
    return ::lstat(name.c_str(), &named) == 0 && ::stat(file.c_str(), &target) == 0 &&
           named.st_dev == target.st_dev && named.st_ino == target.st_ino;
}

std::string currentFolder()
{
    std::string buffer(4096, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return std::string();
    // getcwd leaves the rest of the 4096-byte buffer as zeros, so the string is cut at its
    // terminator. A longer path makes getcwd fail, which gives "".
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
