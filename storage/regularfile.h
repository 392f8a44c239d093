#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's data files are plain files. A pipe, a device or a folder that
// stands under one of their names is refused at once instead of being waited
// for: opening a pipe for reading waits for a writer, reading it waits for
// data, and a device such as /dev/zero never ends.
//
// The few POSIX steps the table, the settings and the run history share: the
// open of a regular file, the descriptor that closes itself, the folder of a
// path and the flush of that folder.

// An open descriptor (or none, -1), closed when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    // Closes the file now: 0, or the errno of a failed close (a network file
    // system may report a delayed write error only here).
    int close();

private:
    int fd_;
};

// Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR) and O_CLOEXEC,
// without waiting. Returns the descriptor, in blocking mode again, or none
// with errno set: a folder gives EISDIR, any other file that is not a regular
// file `notRegular` (EACCES, "File access denied" to the user of the table;
// the run history names it in its own words).
FileDescriptor openRegularFile(const std::string &path, int flags, int notRegular = EACCES);

// The whole content of the regular file at `path`, or nothing when there is
// no file of that name. Every other failure raises TaktomatError with the
// file error's message; anything but a regular file gives
// "File access denied".
std::optional<std::string> readRegularFile(const std::string &path);

// Reads the next piece of the open file `fd` into `buffer`, at most `size`
// bytes: how many, 0 at its end. TaktomatError with the file error's message
// for `path` when the read fails (its systemError() the reason). The one read
// loop of the data files: a file is read whole or handed on in such pieces.
std::size_t readPiece(int fd, char *buffer, std::size_t size, const std::string &path);

// The same, a piece of at most readPieceBytes appended to `into`; false at
// its end.
constexpr std::size_t readPieceBytes = 64 * 1024;
bool readPiece(int fd, std::string &into, const std::string &path);

// The folder part of a path: "a/b/c" -> "a/b", "/c" -> "/", "c" -> ".".
std::string folderOf(const std::string &path);

// The names in `folder` (without "." and ".."), in no particular order.
// TaktomatError with the file error's message when it cannot be read.
std::vector<std::string> namesInFolder(const std::string &folder);

// The absolute path of the current directory ("" when it has none).
std::string currentFolder();

// Whether `path` is a folder (a link to one counts).
bool isFolder(const std::string &path);

// Whether anything stands under `path` (a file, a folder, a dangling link).
bool pathExists(const std::string &path);

// What stands under `path`, a link followed: nothing (no such file, or a
// path through a file), a folder, anything else; Unknown when it cannot be
// looked at (a folder on the way that may not be read).
enum class PathKind { Nothing, Folder, Other, Unknown };
PathKind pathKind(const std::string &path);

// A file's size and the moment it was last modified, in nanoseconds since
// 1970 (a link followed): enough to tell that a file changed without reading
// it. None when it cannot be looked at.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp &o) const { return size == o.size && modified == o.modified; }
};
std::optional<FileStamp> fileStamp(const std::string &path);

// Renames `from` to `to` (one file system), replacing `to`, and flushes the
// folder; removes the file at `path` and flushes its folder. TaktomatError
// with the file error's message when it fails.
void renameFile(const std::string &from, const std::string &to);
void removeFile(const std::string &path);
// Removes the file at `path` where there is one, flushing its folder; a
// failure is not reported (a journal that has done its work, whose next
// writing replaces it anyway).
void discardFile(const std::string &path);

// Gives the file `from` the second name `to` (a hard link, one file system).
// False when something stands under `to` already; TaktomatError with the
// file error's message for `to` when it fails otherwise.
bool linkFile(const std::string &from, const std::string &to);

// Whether the name `name` itself (a symbolic link is not followed) stands for
// the file `file` (links followed): two names of one file. False when either
// cannot be looked at.
bool isNameOf(const std::string &name, const std::string &file);

// Flushes the folder that holds `path`, so that a file just made or renamed
// there is still in it after a power cut. A failure is not reported: the file
// itself is already written by then.
void syncFolderOf(const std::string &path);
