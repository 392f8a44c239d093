// Preloaded (LD_PRELOAD) under the storage and history tests. Every write to a regular
// file stores fewer bytes than asked, as a full pipe, a signal or a network
// file system may make it, so a writer that does not go on after a short
// write leaves a wrong file. The calls of fsync and rename are kept in order
// for the test to read through taktomatShimEvents(), one line each:
// "fsync <path>" and "rename <from> <to>".

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{

// A piece that is cut down further never lines up with a disk block.
constexpr std::size_t maxPiece = 4093;

std::mutex eventLock;

std::string &events()
{
    static std::string log;
    return log;
}

void record(const std::string &line)
{
    const std::lock_guard<std::mutex> hold(eventLock);
    events() += line + "\n";
}

std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "fd " + std::to_string(fd);
}

template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *buffer, std::size_t count)
{
    static const auto realWrite = next<ssize_t (*)(int, const void *, std::size_t)>("write");
    struct stat st;
    if (count > 1 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        count = std::min((count + 1) / 2, maxPiece);
    return realWrite(fd, buffer, count);
}

int fsync(int fd)
{
    static const auto realFsync = next<int (*)(int)>("fsync");
    record("fsync " + pathOf(fd));
    return realFsync(fd);
}

int rename(const char *from, const char *to)
{
    static const auto realRename = next<int (*)(const char *, const char *)>("rename");
    record(std::string("rename ") + from + " " + to);
    return realRename(from, to);
}

// The calls since the last clear.
const char *taktomatShimEvents()
{
    const std::lock_guard<std::mutex> hold(eventLock);
    static std::string copy;
    copy = events();
    return copy.c_str();
}

void taktomatShimClear()
{
    const std::lock_guard<std::mutex> hold(eventLock);
    events().clear();
}
}
