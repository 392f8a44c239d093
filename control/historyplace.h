#pragma once

#include <functional>
#include <string>

struct Settings;

// Where this machine's run history lives: "taktomat-verlauf.csv" in the
// working folder, or, with a shared folder chosen for this working folder,
// "taktomat-verlauf-RECHNER.csv" in that folder (machinehistories.h). Only
// that one file is ever written into the shared folder; journals, backups and
// sheets stay in the working folder.
//
// The history moves with the choice (historymove.h): into the shared folder
// when it is chosen, the working folder's file kept as
// "taktomat-verlauf.csv.bak"; back when it is left, the shared file removed.
// The settings name the folder before a move into it and stop naming it only
// after a move back, so a start after a kill finds a move half done and
// finishes it: a history in the working folder while the settings name a
// shared folder is one on its way there.
class HistoryPlace
{
public:
    // workFolder: "" (the current directory) or a folder ending in "/".
    explicit HistoryPlace(std::string workFolder);

    // At start-up, from the settings: the place, and a move a kill cut short
    // finished. TaktomatError when that move fails (the place is then the
    // file that still counts).
    void take(const Settings &settings);
    // The place into the settings that are written back.
    void putInto(Settings &settings) const;

    // The file this session appends to: the shared one, or, while a move
    // into the folder could not be finished, still the working folder's.
    std::string path() const;
    bool shared() const { return !m_folder.empty(); }
    const std::string &folder() const { return m_folder; }
    const std::string &machine() const { return m_machine; }

    // Whether the history may be made where it is missing: always in the
    // working folder; in the shared folder only until this machine has made
    // its file there. Missing after that, the folder is not reachable (an
    // unmounted share leaves an empty mount point), and a new file there
    // would split the history in two.
    bool mayMake() const { return !shared() || m_moveWaits || !m_made; }
    bool reachable() const;
    // Called once the file exists: from now on it must be there.
    void noteMade();

    // "Gemeinsamer Ordner…": the working folder's history moves into
    // `folder`, as this machine's file `machine`. Refused (TaktomatError,
    // nothing changed) for a folder that is no absolute path to a folder, the
    // working folder itself, a machine name that is none, and a name another
    // machine's file already uses there. `writeSettings` is called with the
    // folder named before the move and again once the file is made.
    void choose(const std::string &folder, const std::string &machine,
                const std::function<void()> &writeSettings);
    // "Keinen gemeinsamen Ordner": the file moves back into the working
    // folder; `writeSettings` once it stands there.
    void leave(const std::function<void()> &writeSettings);

private:
    std::string localPath() const;
    std::string sharedPath() const;
    std::string absoluteWorkFolder() const;

    std::string m_workFolder;
    std::string m_folder;  // the shared folder that applies, or empty
    std::string m_machine; // kept when the folder is left
    std::string m_chosenIn;
    bool m_made = false;
    bool m_section = false;
    bool m_moveWaits = false; // the working folder's file still counts
};
