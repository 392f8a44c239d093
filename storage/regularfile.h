#pragma once

#include <optional>
#include <string>

// The program's data files are plain files. A pipe, a device or a folder that
// stands under one of their names is refused at once instead of being waited
// for: opening a pipe for reading waits for a writer, reading it waits for
// data, and a device such as /dev/zero never ends.

// Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR) and O_CLOEXEC, without
// waiting. Returns the descriptor, in blocking mode again, or -1 with errno
// set: a folder gives EISDIR, any other file that is not a regular file
// EACCES (both are "File access denied" to the user).
int openRegularFile(const std::string &path, int flags);

// The whole content of the regular file at `path`, or nothing when there is
// no file of that name. Every other failure raises TaktomatError with the
// file error's message; anything but a regular file gives
// "File access denied".
std::optional<std::string> readRegularFile(const std::string &path);
