#include "fileerror.h"

#include "numbertext.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{

// The texts of the system error codes the user may meet: the message of the
// table and the settings (nullptr: "I/O error <code>") and the run history's
// German reason (nullptr: "Systemfehler <code>").
struct ErrorText {
    int err;
    const char *message;
    const char *reason;
};

const ErrorText errorTexts[] = {
    {ENOENT, "File not found", "Ordner nicht gefunden"}, // see fileErrorMessage
    {ENOTDIR, "Invalid filename", "Ordner nicht gefunden"},
    {EMFILE, "Too many open files", nullptr},
    {ENFILE, "Too many open files", nullptr},
    {EACCES, "File access denied", "Zugriff verweigert"},
    {EPERM, "File access denied", "Zugriff verweigert"},
    {EROFS, "File access denied", "Datentr\xC3\xA4ger nur lesbar"},
    // A folder where the file should be cannot be opened as one.
    {EISDIR, "File access denied", "ist ein Ordner"},
    {ENOSPC, "Disk full", "Datentr\xC3\xA4ger voll"},
    {EDQUOT, "Disk full", "Speicherkontingent ersch\xC3\xB6pft"},
    // The file size limit: the write stored fewer bytes than given.
    {EFBIG, "Disk full", "Datei zu gro\xC3\x9F"},
    {EIO, nullptr, "Ein-/Ausgabefehler"},
    {ENODEV, nullptr, "keine gew\xC3\xB6hnliche Datei"},
    {ELOOP, nullptr, "zu viele symbolische Verkn\xC3\xBCpfungen"},
};

const ErrorText *errorText(int err)
{
    for (const ErrorText &t : errorTexts)
        if (t.err == err)
            return &t;
    return nullptr;
}

} // namespace

std::string fileErrorMessage(int err, const std::string &path)
{
    // ENOENT stands for both a missing file and a missing folder on its way;
    // only the second (or no name at all) is a wrong name.
    if (err == ENOENT && (path.empty() || !isFolder(folderOf(path))))
        return "Invalid filename";
    const ErrorText *t = errorText(err);
    return t && t->message ? t->message : "I/O error " + intToStr(err);
}

std::string fileErrorReason(int err)
{
    const ErrorText *t = errorText(err);
    return t && t->reason ? t->reason : "Systemfehler " + std::to_string(err);
}

void throwFileError(int err, const std::string &path)
{
    throw TaktomatError(fileErrorMessage(err, path)).withSystemError(err);
}

bool isAccessRefused(int err)
{
    return err == EACCES || err == EROFS || err == EPERM;
}

void throwEndOfFile()
{
    throw TaktomatError("Read beyond end of file");
}

void throwDiskFull()
{
    throw TaktomatError("Disk full").withSystemError(ENOSPC);
}
