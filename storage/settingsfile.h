#pragma once

#include <cstdint>
#include <string>

// The settings file "projzeit.ini": window position, project count, the
// "stay on top" check mark and away time. Control takes them from the window
// and puts them back; this file only reads and writes them.
struct Settings {
    std::int32_t top = 20;  // the window's outer top edge, "pos"/"top"
    std::int32_t left = 10; // its outer left edge, "pos"/"left"
    std::int32_t count = 1; // panzahl, "panzahl"/"anz"
    bool onTop = true;      // the check mark of StayonTop, "ontop"/"checked"

    // Away time, "abwesenheit": off by default. A file that never had the
    // option switched on keeps its four keys only: the section is written
    // when the option is on or the file had the section (awaySection), so
    // switching it off again keeps what the user set.
    bool away = false;             // "an", 0 or 1
    std::int32_t awayMinutes = 10; // "minuten": the threshold, at least 1
    bool awaySection = false;      // the file has the section

    // The shared folder, "gemeinsam": this machine's history lives there, as
    // "taktomat-verlauf-RECHNER.csv", beside the other machines' histories.
    // A file without the section keeps its bytes until a folder is chosen;
    // leaving the folder empties "ordner" and keeps the section.
    std::string sharedFolder;     // "ordner": an absolute path, or empty for none
    std::string machine;          // "rechner": [A-Za-z0-9_-] only
    std::string sharedWorkFolder; // "arbeitsordner": where it was chosen; empty: any
    // "angelegt": this machine's history was made in the folder. Missing
    // there afterwards, the folder counts as unreachable (an unmounted
    // share) and the file is never made anew.
    bool sharedMade = false;
    bool sharedSection = false; // the file has the section

    // The shared folder when it applies to the working folder `workFolder`
    // (absolute): chosen there, or chosen without one. Empty otherwise.
    std::string sharedFolderFor(const std::string &workFolder) const;
};

// inilesen: the four values, each with its default (20, 10, 1, set) where the
// file, its section or its key is missing or holds no number; away time off
// and 10 minutes likewise, and 10 for a threshold below 1. Never fails.
Settings inilesen(const std::string &iniPath);

// inischreiben: writes all four keys (six with away time) or none; a failure raises
// "Unable to write to <iniPath>" and leaves the file as it was.
void inischreiben(const Settings &settings, const std::string &iniPath);
