#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// Where a file path stands inside a message. A message is Windows-1252 text,
// but a path keeps the file system's bytes (UTF-8 for a folder like
// "/home/jürgen"), so the window decodes that part as it decodes file names.
// A length of 0: the message holds no path.
struct PathSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// What an error is, for a layer that words it in its own terms.
enum class ErrorKind {
    Message, // a message complete as it stands
    // A file operation the system refused, in the words of the table and the
    // settings ("Disk full"); TaktomatError::systemError() says which. The
    // run history says the same in German (historyfile.h).
    File,
};

// The one error type of the program. It carries the message the user sees
// ("File not found", "'abc' is not a valid integer value", ...). Every event
// handler is run inside one guard that turns it into the error box; no other
// code catches it, so an error ends the running operation at the failing step.
class TaktomatError : public std::runtime_error
{
public:
    explicit TaktomatError(const std::string &message) : std::runtime_error(message) {}
    // The message prefix + path + suffix, the path's place in it remembered:
    // TaktomatError("Unable to write to ", iniPath).
    TaktomatError(const std::string &prefix, const std::string &path,
                  const std::string &suffix = std::string())
        : std::runtime_error(prefix + path + suffix), m_path{prefix.size(), path.size()}
    {
    }

    std::string message() const { return what(); }
    PathSpan path() const { return m_path; }

    // The system's error code (errno) of a failed file operation, 0 for any
    // other error: it tells a file that may not be opened (EACCES, EROFS,
    // EPERM) from one whose content is damaged, which the message alone does
    // not ("File access denied" stands for a folder in the file's place too).
    int systemError() const { return m_systemError; }
    TaktomatError &withSystemError(int err)
    {
        m_systemError = err;
        return *this;
    }
    // An error that carries the system's code is a refused file operation.
    ErrorKind kind() const { return m_systemError != 0 ? ErrorKind::File : ErrorKind::Message; }

private:
    PathSpan m_path;
    int m_systemError = 0;
};
