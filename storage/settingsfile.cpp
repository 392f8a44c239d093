/*
 * Reads and writes the settings file through IniFile. inilesen turns whatever text is there into
 * Settings, with defaults for anything missing or not a number. inischreiben reads the existing
 * text again, sets only the program's keys and replaces the file through AtomicFile. Both go
 * through readSettingsText, which tells a missing file from one that cannot be read: a write must
 * not replace a file whose other lines it could not see. The away and shared sections are written
 * only when they are in use or already present.
 */
#include "settingsfile.h"

#include "atomicfile.h"
#include "inifile.h"
#include "numbertext.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Missing stands for ENOENT alone; every other failure to open or read is Failed.
enum class ReadResult { Read, Missing, Failed };

// The whole settings file. Only a regular file is read: a device or a pipe
// in its place holds no settings (and /dev/zero would never end).
ReadResult readSettingsText(const std::string &path, std::string &text)
{
    text.clear();
    const FileDescriptor file = openRegularFile(path, O_RDONLY);
    if (!file.isOpen())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    const int fd = file.get();
    struct stat st;
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0) {
        result = ReadResult::Failed;
    } else if (S_ISREG(st.st_mode)) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // An interrupted read is retried; a read of 0 bytes ends the text.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                result = ReadResult::Failed;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    return result;
}

// A value the integer conversion rejects, a missing key included, gives the default.
std::int32_t readInt(const IniFile &ini, const char *section, const char *key,
                     std::int32_t fallback)
{
    const auto text = ini.value(section, key);
    if (!text)
        return fallback;
    // When the conversion rejects the text, the fallback is used.
    return tryStrToInt(*text).value_or(fallback);
}

} // namespace

Settings inilesen(const std::string &iniPath)
{
    // Reading never fails: whatever cannot be read gives the defaults.
    std::string text;
    // A missing file and an unreadable one both read as empty text, so every field keeps its
    // default.
    if (readSettingsText(iniPath, text) != ReadResult::Read)
        text.clear();
    const IniFile ini(text);
    Settings settings; // the defaults, replaced by what the file holds
    settings.top = readInt(ini, "pos", "top", settings.top);
    settings.left = readInt(ini, "pos", "left", settings.left);
    settings.count = readInt(ini, "panzahl", "anz", settings.count);
    // Any nonzero number counts as checked, so "2" switches it on.
    settings.onTop = readInt(ini, "ontop", "checked", settings.onTop ? 1 : 0) != 0;
    settings.awaySection = ini.hasSection("abwesenheit");
    settings.away = readInt(ini, "abwesenheit", "an", 0) != 0;
    const std::int32_t minutes = readInt(ini, "abwesenheit", "minuten", settings.awayMinutes);
    // A threshold below 1, such as "0", keeps the default of 10.
    if (minutes >= 1)
        settings.awayMinutes = minutes;
    settings.sharedSection = ini.hasSection("gemeinsam");
    settings.sharedFolder = ini.value("gemeinsam", "ordner").value_or(std::string());
    settings.machine = ini.value("gemeinsam", "rechner").value_or(std::string());
    settings.sharedWorkFolder = ini.value("gemeinsam", "arbeitsordner").value_or(std::string());
    settings.sharedMade = readInt(ini, "gemeinsam", "angelegt", 0) != 0;
    return settings;
}

std::string Settings::sharedFolderFor(const std::string &workFolder) const
{
    // Nothing applies unless the folder is an absolute path and a machine name is set.
    if (sharedFolder.empty() || sharedFolder.front() != '/' || machine.empty())
        return std::string();
    const auto trimmed = [](std::string path) {
        // Trailing slashes are dropped before comparing, so "/home/a/" matches "/home/a"; a lone
        // "/" stays as it is.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    if (!sharedWorkFolder.empty() && trimmed(sharedWorkFolder) != trimmed(workFolder))
        return std::string();
    return sharedFolder;
}

void inischreiben(const Settings &settings, const std::string &iniPath)
{
    // The error is built once, so a failed read and a failed write raise the same message.
    const TaktomatError failure("Unable to write to ", iniPath);

    // The lines the program does not own are kept, so an existing file that
    // cannot be read cannot be written either.
    std::string text;
    // A missing file goes on with empty text and is created new.
    if (readSettingsText(iniPath, text) == ReadResult::Failed)
        throw failure;

    IniFile ini(text);
    ini.setValue("pos", "top", intToStr(settings.top));
    ini.setValue("pos", "left", intToStr(settings.left));
    ini.setValue("panzahl", "anz", intToStr(settings.count));
    ini.setValue("ontop", "checked", settings.onTop ? "1" : "0");
    // The section is written when the option is on or the file already had the section.
    if (settings.away || settings.awaySection) {
        ini.setValue("abwesenheit", "an", settings.away ? "1" : "0");
        ini.setValue("abwesenheit", "minuten", intToStr(settings.awayMinutes));
    }
    if (!settings.sharedFolder.empty() || settings.sharedSection) {
        ini.setValue("gemeinsam", "ordner", settings.sharedFolder);
        ini.setValue("gemeinsam", "rechner", settings.machine);
        ini.setValue("gemeinsam", "arbeitsordner", settings.sharedWorkFolder);
        ini.setValue("gemeinsam", "angelegt", settings.sharedMade ? "1" : "0");
    }
    try {
        AtomicFile::write(iniPath, ini.text());
    } catch (const TaktomatError &) {
        // Any AtomicFile error is replaced by the one settings message.
        throw failure;
    }
}
