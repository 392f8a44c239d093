#pragma once

#include <string>

// The messages of failed file operations, as the user sees them in the error
// box. The system's error codes are folded onto the few messages the program
// has always shown; every other code shows as "I/O error <code>".

// The message for the system error code `err` met on the file `path`. The path
// tells a missing file ("File not found") from a missing folder on the way to
// it ("Invalid filename").
std::string fileErrorMessage(int err, const std::string &path);

// The German reason the run history gives for `err` after its own words
// ("... kann nicht geschrieben werden: Datenträger voll."), UTF-8; a
// code without one of its own is "Systemfehler <code>".
std::string fileErrorReason(int err);

// Raises TaktomatError with fileErrorMessage(err, path), `err` kept as its
// systemError().
[[noreturn]] void throwFileError(int err, const std::string &path);

// Whether `err` means the file may not be opened as asked (no permission, a
// read-only file system, an operation not permitted), as opposed to a file
// that is missing or whose content is damaged.
bool isAccessRefused(int err);

// Raises TaktomatError "Read beyond end of file": a read got fewer bytes than
// it must have.
[[noreturn]] void throwEndOfFile();

// Raises TaktomatError "Disk full": a write stored fewer bytes than given
// (its systemError() ENOSPC, as for a write refused for want of room).
[[noreturn]] void throwDiskFull();
