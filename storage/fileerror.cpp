#include "fileerror.h"

#include "numbertext.h"
#include "taktomaterror.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{

// The folder part of a path: "a/b/c" -> "a/b", "/c" -> "/", "c" -> ".".
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string fileErrorMessage(int err, const std::string &path)
{
    switch (err) {
    case ENOENT:
        // ENOENT stands for both a missing file and a missing folder on its
        // way; only the second (or no name at all) is a wrong name.
        return !path.empty() && isFolder(folderOf(path)) ? "File not found" : "Invalid filename";
    case ENOTDIR:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder where the file should be cannot be opened as one
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // the file size limit: the write stored fewer bytes than given
        return "Disk full";
    default:
        return "I/O error " + intToStr(err);
    }
}

void throwFileError(int err, const std::string &path)
{
    throw TaktomatError(fileErrorMessage(err, path));
}

void throwEndOfFile()
{
    throw TaktomatError("Read beyond end of file");
}

void throwDiskFull()
{
    throw TaktomatError("Disk full");
}
