#pragma once

#include <string>

// The seven lines of the evaluation report "auswertg.txt" for one project, in
// Windows-1252 with CR LF after every line. The values are written exactly as
// their table cells hold them.
std::string evaluationReport(const std::string &name, const std::string &workUnit,
                             const std::string &bookedMinutes);
