#pragma once

#include <cstdint>
#include <string>

class MainWindowView;

// The settings file "projzeit.ini": window position, project count and the
// "stay on top" check mark.

// inilesen: sets the window's top and left edge, panzahl and the check mark
// of StayonTop, in this order, with the defaults 20, 10, 1 and set. Never fails.
void inilesen(MainWindowView &view, std::int32_t &panzahl, const std::string &iniPath);

// inischreiben: writes all four keys or none; a failure raises
// "Unable to write to <iniPath>" and leaves the file as it was.
void inischreiben(const MainWindowView &view, std::int32_t panzahl, const std::string &iniPath);
