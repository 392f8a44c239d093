#include "regularfile.h"

#include "fileerror.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const std::string &path, int flags)
{
    // O_NONBLOCK lets the open of a pipe return at once; the type is known
    // only once the file is open, from its descriptor, so no other file can
    // take its place between the check and the reading.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EACCES;
    else if (const int mode = ::fcntl(fd, F_GETFL);
             mode < 0 || ::fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0)
        err = errno;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::optional<std::string> readRegularFile(const std::string &path)
{
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT && !path.empty())
            return std::nullopt;
        throwFileError(errno, path);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            throwFileError(err, path);
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}
