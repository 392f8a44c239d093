#include "historyconversion.h"

#include "atomicfile.h"
#include "csvfield.h"
#include "historyfile.h"
#include "historyreader.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

FileDescriptor openHistory(const std::string &path)
{
    FileDescriptor file = openRegularFile(path, O_RDONLY, ENODEV);
    if (!file.isOpen())
        throw TaktomatError(historyReadMessage(errno, path));
    return file;
}

// The next piece of the file into `reader`; false at its end.
bool feedPiece(int fd, char *buffer, HistoryReader &reader, const std::string &path)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, readPieceBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw TaktomatError(historyReadMessage(errno, path));
        if (n == 0)
            return false;
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        return true;
    }
}

// "….bak", "….1.bak", "….2.bak", …
std::string backupName(const std::string &path, int n)
{
    return path + (n == 0 ? "" : "." + std::to_string(n)) + ".bak";
}

} // namespace

HistoryFileCheck checkHistoryFile(const std::string &path)
{
    HistoryFileCheck check;
    FileDescriptor file = openRegularFile(path, O_RDONLY, ENODEV);
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return check;
        throw TaktomatError(historyReadMessage(errno, path));
    }
    check.exists = true;
    HistoryReader reader([](const HistoryLine &, std::uint64_t) {}, {});
    const auto buffer = std::make_unique<char[]>(readPieceBytes);
    // The first lines are enough; the rest of a long history is not read.
    while (!reader.judged())
        if (!feedPiece(file.get(), buffer.get(), reader, path))
            reader.finish();
    check.form = reader.form();
    check.unreadable = reader.unreadable();
    check.appendable = reader.appendable();
    return check;
}

std::string freeBackupName(const std::string &path)
{
    for (int n = 0;; ++n) {
        const std::string name = backupName(path, n);
        struct stat st;
        // A name that cannot be looked at is taken: using it fails with the
        // reason.
        if (::lstat(name.c_str(), &st) != 0)
            return name;
    }
}

ConversionResult convertHistoryFile(const std::string &path,
                                    const std::function<void(ConversionStep)> &afterStep)
{
    const auto step = [&afterStep](ConversionStep s) {
        if (afterStep)
            afterStep(s);
    };
    ConversionResult result;
    const FileDescriptor old = openHistory(path);
    std::string *out = nullptr;
    HistoryReader reader(
        [&](const HistoryLine &line, std::uint64_t) {
            appendHistoryLine(*out, line);
            ++result.linesKept;
        },
        [&](std::uint64_t, LineDamage) { ++result.linesDamaged; });
    const auto buffer = std::make_unique<char[]>(readPieceBytes);
    int pieces = 0;
    try {
        AtomicFile::replace(
            path,
            [&](std::string &piece) {
                out = &piece;
                if (pieces++ == 0) {
                    piece = utf8Bom;
                    piece += historyHeader();
                    return true;
                }
                if (pieces == 3)
                    step(ConversionStep::NewFileBegun);
                if (feedPiece(old.get(), buffer.get(), reader, path))
                    return true;
                reader.finish();
                return false;
            },
            [&](const std::string &target) {
                step(ConversionStep::NewFileFlushed);
                struct stat oldFile;
                if (::stat(target.c_str(), &oldFile) != 0)
                    throw TaktomatError(historyWriteMessage(errno, path));
                // A conversion killed after this step left the link: taken
                // again rather than a second backup of the same bytes.
                for (int n = 0;; ++n) {
                    const std::string name = backupName(target, n);
                    struct stat st;
                    if (::lstat(name.c_str(), &st) == 0 && st.st_dev == oldFile.st_dev &&
                        st.st_ino == oldFile.st_ino) {
                        result.backupPath = name;
                        break;
                    }
                    if (::link(target.c_str(), name.c_str()) == 0) {
                        result.backupPath = name;
                        break;
                    }
                    if (errno != EEXIST)
                        throw TaktomatError(historyWriteMessage(errno, name));
                }
                step(ConversionStep::OldFileKept);
            });
    } catch (const TaktomatError &e) {
        // The atomic write names the file in the table's words; the history
        // speaks German.
        const int err = errno;
        if (e.message().rfind("Der Verlauf ", 0) == 0)
            throw;
        throw TaktomatError(historyWriteMessage(err != 0 ? err : EIO, path));
    }
    step(ConversionStep::Replaced);
    return result;
}

std::string moveHistoryAside(const std::string &path)
{
    const std::string name = freeBackupName(path);
    if (::rename(path.c_str(), name.c_str()) != 0)
        throw TaktomatError(historyWriteMessage(errno, path));
    syncFolderOf(name);
    return name;
}
