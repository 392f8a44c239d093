/*
 * Works out where this machine's history file lives and moves it between the working folder and
 * the shared folder. take reads the place from the settings at start-up and finishes a move that a
 * kill cut short, and putInto writes the place back. choose and leave move the file and call
 * writeSettings in an order that lets a later take recover from a kill at any step. While
 * m_moveWaits is set, the working folder's file still counts for path, reachable and mayMake.
 * m_made records that the shared file has existed, so a later absence of it means the folder is
 * out of reach.
 */
#include "historyplace.h"

#include "historyconversion.h"
#include "historyfile.h"
#include "historymove.h"
#include "machinehistories.h"
#include "regularfile.h"
#include "settingsfile.h"
#include "taktomaterror.h"

#include <utility>

namespace
{

// Strips every trailing '/' but keeps a lone "/": "/data//" becomes "/data" and "/" stays "/", so
// folders compare equal however they end.
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

HistoryPlace::HistoryPlace(std::string workFolder) : m_workFolder(std::move(workFolder)) {}

// An absolute m_workFolder is used as it is, and a relative one is joined to currentFolder(). An
// empty one is the current folder itself: with "/home/u", "proj/" gives "/home/u/proj".
std::string HistoryPlace::absoluteWorkFolder() const
{
    if (!m_workFolder.empty() && m_workFolder.front() == '/')
        return withoutTrailingSlash(m_workFolder);
    const std::string here = currentFolder();
    return m_workFolder.empty() ? here : withoutTrailingSlash(here + "/" + m_workFolder);
}

std::string HistoryPlace::localPath() const
{
    // m_workFolder is empty or ends in "/", so plain concatenation gives the file in that folder.
    return m_workFolder + HistoryFile::fileName;
}

std::string HistoryPlace::sharedPath() const
{
    return m_folder + "/" + machineHistoryName(m_machine);
}

std::string HistoryPlace::path() const
{
    return shared() && !m_moveWaits ? sharedPath() : localPath();
}

void HistoryPlace::take(const Settings &settings)
{
    m_section = settings.sharedSection;
    m_machine = settings.machine;
    m_chosenIn = settings.sharedWorkFolder;
    // The settings are asked for this absolute working folder, so a folder chosen for another
    // working folder does not apply here.
    m_folder = withoutTrailingSlash(settings.sharedFolderFor(absoluteWorkFolder()));
    m_made = shared() && settings.sharedMade;
    m_moveWaits = false;
    // A place that is not shared or has no valid machine name keeps no folder, so shared() is
    // false from here on.
    if (!shared() || !isMachineName(m_machine)) {
        m_folder.clear();
        return;
    }
    // A history here while the settings name the folder is one on its way
    // there: a kill fell between the choice and the end of its move, or in
    // the middle of a move back. Until the move is done, it is the file
    // that counts (a folder not there now, a move that fails).
    if (pathExists(localPath())) {
        // This is set before any move, so when the folder is missing (the return below) or the
        // move throws, path() stays on the working folder's file.
        m_moveWaits = true;
        if (!isFolder(m_folder))
            return;
        moveHistory(localPath(), sharedPath(), OldHistory::KeepAsBackup);
        m_moveWaits = false;
    }
    // A shared file that is already there counts as made even if the settings did not say so, as
    // after the move just done.
    if (pathExists(sharedPath()))
        m_made = true;
}

void HistoryPlace::putInto(Settings &settings) const
{
    settings.sharedSection = m_section;
    settings.sharedFolder = m_folder;
    settings.machine = m_machine;
    settings.sharedWorkFolder = shared() ? m_chosenIn : settings.sharedWorkFolder;
    if (!shared())
        settings.sharedWorkFolder = m_chosenIn;
    // A move still waiting is written as not made, so the file in the working folder keeps
    // counting at the next start.
    settings.sharedMade = shared() && m_made && !m_moveWaits;
}

bool HistoryPlace::reachable() const
{
    if (!shared() || m_moveWaits)
        return true;
    // Once the file has been made, a folder without it counts as unreachable (an empty mount
    // point) rather than as a place to start a new file.
    return isFolder(m_folder) && (!m_made || pathExists(sharedPath()));
}

void HistoryPlace::noteMade()
{
    if (shared() && !m_moveWaits && pathExists(sharedPath()))
        m_made = true;
}

void HistoryPlace::choose(const std::string &folder, const std::string &machine,
                          const std::function<void()> &writeSettings)
{
    const std::string chosen = withoutTrailingSlash(folder);
    // All refusals come before leave and before any field changes, so a refused choice changes
    // nothing.
    if (chosen.empty() || chosen.front() != '/' || !isFolder(chosen))
        throw TaktomatError("Der gemeinsame Ordner muss ein vorhandener Ordner sein: ", chosen);
    if (chosen == absoluteWorkFolder())
        throw TaktomatError("Der gemeinsame Ordner muss ein anderer als der Arbeitsordner sein.");
    if (!isMachineName(machine))
        throw TaktomatError("Der Name des Rechners darf nur die Buchstaben A bis Z und a bis z, "
                            "Ziffern, \"-\" und \"_\" enthalten (h\xF6"
                            "chstens 64 Zeichen).");
    const std::string target = chosen + "/" + machineHistoryName(machine);
    if (pathExists(target))
        throw TaktomatError("Im gemeinsamen Ordner gibt es schon einen Verlauf dieses Namens "
                            "(eines anderen Rechners): ",
                            target);
    // Leaving the earlier folder first brings its file back into the working folder, so the move
    // below carries that history on.
    if (shared())
        leave(writeSettings);
    m_moveWaits = false;
    m_folder = chosen;
    m_machine = machine;
    m_chosenIn = absoluteWorkFolder();
    m_section = true;
    m_made = false;
    // The settings name the folder, not yet made, before the move; after a kill here take finds
    // the working folder's file and finishes the move.
    writeSettings();
    moveHistory(localPath(), sharedPath(), OldHistory::KeepAsBackup);
    // The file is recorded as made, and the settings written again, only when it really stands in
    // the shared folder after the move.
    if (pathExists(sharedPath())) {
        m_made = true;
        writeSettings();
    }
}

void HistoryPlace::leave(const std::function<void()> &writeSettings)
{
    if (!shared())
        return;
    // With a move waiting, the history is still in the working folder, so nothing moves back and
    // the shared folder need not be reachable.
    if (!m_moveWaits && !reachable())
        throw TaktomatError("Der gemeinsame Ordner ist nicht erreichbar: ", sharedPath());
    if (!m_moveWaits && pathExists(sharedPath())) {
        // Whatever stands in the working folder under the history's name is
        // kept, not overwritten: the shared file is the history.
        if (pathExists(localPath()))
            renameFile(localPath(), freeBackupName(localPath()));
        moveHistory(sharedPath(), localPath(), OldHistory::Remove);
    }
    // The folder is cleared, and the settings written, only after the file is back. A kill before
    // that leaves the settings naming the folder, and take then moves the file out again.
    m_folder.clear();
    m_made = false;
    m_moveWaits = false;
    writeSettings();
}
