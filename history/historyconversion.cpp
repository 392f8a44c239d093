/*
 * Converts a history file into the program's own form, inspects it, and moves it aside.
 * checkHistoryFile runs a HistoryReader over the whole file and copies what it found.
 * historyFileState records the file's identity, size, change time and whether its first line is
 * the own header, so a later state can be compared with it. convertHistoryFile streams the old
 * file through a reader into pieces for AtomicFile::replace, then hard-links the old file under a
 * numbered backup name before the swap; moveHistoryAside uses the same backup names.
 */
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

// Turns a failed open into the German read message built from errno; the conversion calls this
// before AtomicFile::replace, so an unreadable history stops it early.
FileDescriptor openHistory(const std::string &path)
{
    FileDescriptor file = openRegularFile(path, O_RDONLY, ENODEV);
    if (!file.isOpen())
        throw TaktomatError(historyReadMessage(errno, path));
    return file;
}

// "….bak", "….1.bak", "….2.bak", …
std::string backupName(const std::string &path, int n)
{
    return path + (n == 0 ? "" : "." + std::to_string(n)) + ".bak";
}

} // namespace

HistoryFileCheck
checkHistoryFile(const std::string &path,
                 const std::function<void(const HistoryLine &, std::uint64_t)> &onLine)
{
    HistoryFileCheck check;
    // An empty onLine becomes a handler that does nothing, so the reader can always call it; no
    // damage handler is passed.
    HistoryReader reader(onLine ? onLine : [](const HistoryLine &, std::uint64_t) {}, {});
    // The first lines tell the form; the order takes every line.
    check.exists = readHistoryFile(path, reader);
    // readHistoryFile returns false only for a missing file; every other field then keeps its
    // default, appendable included.
    if (!check.exists)
        return check;
    check.form = reader.form();
    check.unreadable = reader.unreadable();
    check.namesColumns = reader.namesColumns();
    // A single line out of order makes the file not appendable, even when the reader itself allows
    // appending.
    check.appendable = reader.appendable() && reader.order().inOrder();
    check.outOfOrder = reader.order().firstOutOfOrder();
    return check;
}

bool HistoryFileState::operator==(const HistoryFileState &o) const
{
    return exists == o.exists && ownHeader == o.ownHeader && device == o.device &&
           inode == o.inode && size == o.size && changedSeconds == o.changedSeconds &&
           changedNanoseconds == o.changedNanoseconds;
}

std::optional<HistoryFileState> historyFileState(const std::string &path)
{
    HistoryFileState state;
    const FileDescriptor file = openRegularFile(path, O_RDONLY, ENODEV);
    // A missing file is a real state with exists false, unequal to any existing file's state; any
    // other open failure gives nothing, so the append reports it.
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return state;
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return std::nullopt;
    state.exists = true;
    state.device = static_cast<std::uint64_t>(st.st_dev);
    state.inode = static_cast<std::uint64_t>(st.st_ino);
    state.size = static_cast<std::int64_t>(st.st_size);
    state.changedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    state.changedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    // The first line: the byte-order mark, the header (the longer one) and
    // its CRLF fit in this.
    char first[256];
    ssize_t n;
    do
        n = ::pread(file.get(), first, sizeof first, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return std::nullopt;
    std::string_view line(first, static_cast<std::size_t>(n));
    const std::string_view bom(utf8Bom);
    if (line.substr(0, bom.size()) == bom)
        line.remove_prefix(bom.size());
    const std::size_t end = line.find("\r\n");
    // An empty file counts as having the own header; a file holding only the byte-order mark, or
    // with no CRLF in its first 256 bytes, does not.
    state.ownHeader =
        n == 0 || (end != std::string_view::npos && isHistoryHeader(line.substr(0, end)));
    return state;
}

std::string freeBackupName(const std::string &path)
{
    for (int n = 0;; ++n) {
        const std::string name = backupName(path, n);
        // A name that cannot be looked at is taken: using it fails with the
        // reason.
        if (!pathExists(name))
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
    // The reader's line handler appends through out, so out must point at the current piece before
    // each feed.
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
                // The first call gives only the byte-order mark and the header; each later call
                // feeds one read piece of the old file, and its lines land in that same piece.
                if (pieces++ == 0) {
                    piece = utf8Bom;
                    piece += historyHeader();
                    return true;
                }
                // pieces reaches 3 on the third call, after the header piece and the first piece
                // of lines have been handed over.
                if (pieces == 3)
                    step(ConversionStep::NewFileBegun);
                if (feedHistoryPiece(old.get(), buffer.get(), reader, path))
                    return true;
                // finish() runs while out still points at this last piece, so any line it hands on
                // still lands in the new file.
                reader.finish();
                return false;
            },
            [&](const std::string &target) {
                step(ConversionStep::NewFileFlushed);
                // A conversion killed after this step left the link: taken
                // again rather than a second backup of the same bytes.
                for (int n = 0; result.backupPath.empty(); ++n) {
                    const std::string name = backupName(target, n);
                    try {
                        if (isNameOf(name, target) || linkFile(target, name))
                            result.backupPath = name;
                    } catch (const TaktomatError &e) {
                        // This failure names the backup, not the history.
                        throw TaktomatError(historyWriteMessage(e.systemError(), name));
                    }
                }
                step(ConversionStep::OldFileKept);
            });
    } catch (const TaktomatError &e) {
        // A file operation of the atomic write says why in the table's
        // words; the history speaks German. Its own messages pass as they are.
        if (e.kind() != ErrorKind::File)
            throw;
        throw TaktomatError(historyWriteMessage(e.systemError(), path));
    }
    step(ConversionStep::Replaced);
    return result;
}

std::string moveHistoryAside(const std::string &path)
{
    const std::string name = freeBackupName(path);
    try {
        renameFile(path, name);
    } catch (const TaktomatError &e) {
        throw TaktomatError(historyWriteMessage(e.systemError(), path));
    }
    return name;
}
