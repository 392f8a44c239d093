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
};

// inilesen: the four values, each with its default (20, 10, 1, set) where the
// file, its section or its key is missing or holds no number; away time off
// and 10 minutes likewise, and 10 for a threshold below 1. Never fails.
Settings inilesen(const std::string &iniPath);

// inischreiben: writes all four keys (six with away time) or none; a failure raises
// "Unable to write to <iniPath>" and leaves the file as it was.
void inischreiben(const Settings &settings, const std::string &iniPath);
