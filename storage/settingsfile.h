#pragma once

#include <cstdint>
#include <string>

// The settings file "projzeit.ini": window position, project count and the
// "stay on top" check mark. Control takes them from the window and puts them
// back; this file only reads and writes them.
struct Settings {
    std::int32_t top = 20;  // the window's outer top edge, "pos"/"top"
    std::int32_t left = 10; // its outer left edge, "pos"/"left"
    std::int32_t count = 1; // panzahl, "panzahl"/"anz"
    bool onTop = true;      // the check mark of StayonTop, "ontop"/"checked"
};

// inilesen: the four values, each with its default (20, 10, 1, set) where the
// file, its section or its key is missing or holds no number. Never fails.
Settings inilesen(const std::string &iniPath);

// inischreiben: writes all four keys or none; a failure raises
// "Unable to write to <iniPath>" and leaves the file as it was.
void inischreiben(const Settings &settings, const std::string &iniPath);
