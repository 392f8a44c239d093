#include "historyappender.h"

#include "csvfield.h"
#include "historyfile.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Does the file end in CRLF? Only the last two bytes are read.
bool endsInCrLf(int fd, off_t size)
{
    if (size < 2)
        return false;
    char tail[2];
    return ::pread(fd, tail, 2, size - 2) == 2 && tail[0] == '\r' && tail[1] == '\n';
}

} // namespace

HistoryAppender::HistoryAppender(std::string path, std::size_t pieceBytes)
    : path_(std::move(path)), pieceBytes_(pieceBytes)
{
}

void HistoryAppender::fail(int err) const
{
    throw TaktomatError(historyWriteMessage(err, path_));
}

void HistoryAppender::add(const HistoryLine &line)
{
    if (!file_.isOpen())
        open();
    appendHistoryLine(bytes_, line);
    if (bytes_.size() >= pieceBytes_)
        writeOut();
}

void HistoryAppender::open()
{
    // Without blocking, and never a pipe: it would take lines until it is
    // full and then stop the program in write().
    file_ = FileDescriptor(
        ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!file_.isOpen())
        fail(errno);
    struct stat st;
    if (::fstat(file_.get(), &st) != 0)
        fail(errno);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        fail(ENODEV);
    created_ = st.st_size == 0;
    if (created_) {
        bytes_ = utf8Bom;
        bytes_ += historyHeader();
    } else if (!endsInCrLf(file_.get(), st.st_size)) {
        // The ";" gives the cut-off line an empty last field, which no good
        // line has: a line cut off just before its CRLF would otherwise
        // become whole again, and a run already booked anew would count twice.
        bytes_ = ";\r\n";
    }
}

// One write for the piece; a regular file takes it whole unless the disk is
// full, and then the rest is tried once more for the true reason.
void HistoryAppender::writeOut()
{
    std::size_t done = 0;
    while (done < bytes_.size()) {
        const ssize_t n = ::write(file_.get(), bytes_.data() + done, bytes_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    bytes_.clear();
}

void HistoryAppender::finish()
{
    if (!file_.isOpen())
        return;
    writeOut();
    if (::fsync(file_.get()) != 0)
        fail(errno);
    if (const int err = file_.close(); err != 0)
        fail(err);
    // A file just made must also be in its folder after a power cut.
    if (created_)
        syncFolderOf(path_);
}
