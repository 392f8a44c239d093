#pragma once

#include <functional>
#include <string>

// Writes a whole file so that it holds either all of the new bytes or, after
// any failure, exactly what it held before: the bytes go to a temporary file
// in the same folder, are flushed to disk and then renamed over the target.
// On failure the temporary file is removed and TaktomatError is raised with
// the file error's message ("File access denied", "Disk full", ...).
//
// An existing target that may not be written fails with "File access denied"
// and stays as it is; a symbolic link keeps pointing where it pointed (the
// file it names is replaced); the file keeps its permissions.
//
// A folder in which no file may be created, around a target that exists and
// may be written, gets no temporary file: the target is then rewritten in
// place, and a failure or a crash during that write can leave it part new,
// part old. Before each write, temporary files that killed processes left
// beside the target are removed.

namespace AtomicFile
{

void write(const std::string &path, const std::string &bytes);

// The same for a file handed over in pieces, so a big file is never held in
// memory whole: each call appends the next piece to `piece`, which the writer
// has emptied, and returns false once it has appended the last one.
using Pieces = std::function<bool(std::string &piece)>;
void write(const std::string &path, const Pieces &pieces);

// The same for an existing regular file whose old bytes are to be kept:
// `beforeRename` is called with the file really replaced (symbolic links
// followed) once the new file is flushed to disk and closed, just before it
// is renamed over it; it may keep the old file under another name, and what
// it raises ends the write with the old file in place. Never rewrites the
// file in place: a folder that takes no temporary file is a failure here.
using BeforeRename = std::function<void(const std::string &target)>;
void replace(const std::string &path, const Pieces &pieces, const BeforeRename &beforeRename);

} // namespace AtomicFile
