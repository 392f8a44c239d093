#include "historyfile.h"

#include "csvfield.h"
#include "taktomaterror.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const HistoryFile::fileName = "taktomat-verlauf.csv";

namespace
{

const char *reasonOf(int err)
{
    switch (err) {
    case ENOSPC:
        return "Datentr\xC3\xA4ger voll";
    case EDQUOT:
        return "Speicherkontingent ersch\xC3\xB6pft";
    case EACCES:
    case EPERM:
        return "Zugriff verweigert";
    case EROFS:
        return "Datentr\xC3\xA4ger nur lesbar";
    case ENOENT:
    case ENOTDIR:
        return "Ordner nicht gefunden";
    case EISDIR:
        return "ist ein Ordner";
    case EFBIG:
        return "Datei zu gro\xC3\x9F";
    case EIO:
        return "Ein-/Ausgabefehler";
    case ENODEV:
        return "keine gew\xC3\xB6hnliche Datei";
    case ELOOP:
        return "zu viele symbolische Verkn\xC3\xBCpfungen";
    default:
        return nullptr;
    }
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // close() reports a delayed write error on some file systems (NFS).
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

[[noreturn]] void fail(int err, const std::string &path)
{
    throw TaktomatError(historyWriteMessage(err, path));
}

// Does the file end in CRLF? Only the last two bytes are read.
bool endsInCrLf(int fd, off_t size)
{
    if (size < 2)
        return false;
    char tail[2];
    return ::pread(fd, tail, 2, size - 2) == 2 && tail[0] == '\r' && tail[1] == '\n';
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string historyWriteMessage(int err, const std::string &path)
{
    const char *reason = reasonOf(err);
    return "Der Verlauf " + path + " kann nicht geschrieben werden: " +
           (reason ? std::string(reason) : "Systemfehler " + std::to_string(err)) + ".";
}

std::string historyReadMessage(int err, const std::string &path)
{
    const char *reason = reasonOf(err);
    return "Der Verlauf " + path + " kann nicht gelesen werden: " +
           (reason ? std::string(reason) : "Systemfehler " + std::to_string(err)) + ".";
}

void HistoryFile::append(const HistoryLine &line) const
{
    append(std::vector<HistoryLine>{line});
}

void HistoryFile::append(const std::vector<HistoryLine> &lines) const
{
    if (lines.empty())
        return;
    // Without blocking, and never a pipe: it would take lines until it is
    // full and then stop the program in write().
    Descriptor fd(
        ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        fail(errno, path_);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        fail(errno, path_);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        fail(ENODEV, path_);

    std::string bytes;
    if (st.st_size == 0) {
        bytes = utf8Bom;
        bytes += historyHeader();
    } else if (!endsInCrLf(fd.get(), st.st_size)) {
        // The ";" gives the cut-off line an empty last field, which no good
        // line has: a line cut off just before its CRLF would otherwise
        // become whole again, and a run already booked anew would count twice.
        bytes = ";\r\n";
    }
    for (const HistoryLine &line : lines)
        bytes += encodeHistoryLine(line);

    // One write for the whole text; a regular file takes it whole unless the
    // disk is full, and then the rest is tried once more for the true reason.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, path_);
        }
        if (n == 0)
            fail(ENOSPC, path_);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        fail(errno, path_);
    if (fd.release() != 0)
        fail(errno, path_);

    // A file just made must also be in its folder after a power cut.
    if (st.st_size == 0) {
        Descriptor folder(::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() >= 0)
            ::fsync(folder.get());
    }
}
