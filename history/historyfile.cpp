#include "historyfile.h"

#include "historyappender.h"
#include "taktomaterror.h"

#include <cerrno>
#include <string>

const char *const HistoryFile::fileName = "taktomat-verlauf.csv";

namespace
{

const char *reasonOf(int err)
{
    switch (err) {
    case ENOSPC:
        return "Datentr\xC3\xA4ger voll";
    case EDQUOT:
        return "Speicherkontingent ersch\xC3\xB6pft";
    case EACCES:
    case EPERM:
        return "Zugriff verweigert";
    case EROFS:
        return "Datentr\xC3\xA4ger nur lesbar";
    case ENOENT:
    case ENOTDIR:
        return "Ordner nicht gefunden";
    case EISDIR:
        return "ist ein Ordner";
    case EFBIG:
        return "Datei zu gro\xC3\x9F";
    case EIO:
        return "Ein-/Ausgabefehler";
    case ENODEV:
        return "keine gew\xC3\xB6hnliche Datei";
    case ELOOP:
        return "zu viele symbolische Verkn\xC3\xBCpfungen";
    default:
        return nullptr;
    }
}

} // namespace

std::string historyWriteMessage(int err, const std::string &path)
{
    const char *reason = reasonOf(err);
    return "Der Verlauf " + path + " kann nicht geschrieben werden: " +
           (reason ? std::string(reason) : "Systemfehler " + std::to_string(err)) + ".";
}

std::string historyReadMessage(int err, const std::string &path)
{
    const char *reason = reasonOf(err);
    return "Der Verlauf " + path + " kann nicht gelesen werden: " +
           (reason ? std::string(reason) : "Systemfehler " + std::to_string(err)) + ".";
}

void HistoryFile::append(const HistoryLine &line) const
{
    append(std::vector<HistoryLine>{line});
}

void HistoryFile::append(const std::vector<HistoryLine> &lines) const
{
    HistoryAppender appender(path_, HistoryAppender::onePiece);
    for (const HistoryLine &line : lines)
        appender.add(line);
    appender.finish();
}
