#pragma once

#include "machinehistories.h"

#include <cstdint>
#include <string>
#include <vector>

// A project another machine keeps that this machine's table lacks, with the
// values of its newest line there.
struct OtherProject {
    std::string name; // its newest name (Windows-1252)
    std::int32_t taktRund = 0;
    std::int32_t sumRund = 0;
    std::string machine; // the machine whose line gave them
};

// The projects of the other machines' histories (`others`) that still stand
// there and that this machine lacks: none of the names a project had there
// folds (foldedName: case and accents taken off) to a name of `known`, the
// names this machine's projects have and had. That is the rule by which the
// time sheet makes projects of several machines one client, so a project
// taken over is the same client on the sheet, and one renamed on the laptop
// from a name this table knows is not taken again under its new name.
//
// Projects of several machines with a folded name in common are taken once,
// under the newest name (by the Ende of the project's newest line, then by
// machine name, as the sheet names a client), with the work unit and step of
// that line. Sorted as the sheet sorts names (germanNameLess).
//
// Example: this table has "Ölwerk"; the laptop has "oelwerk", "Olwerk AG"
// (once "olwerk") and "Bäckerei", deleted: the laptop's "oelwerk" is taken
// over ("oelwerk" folds to itself, "Ölwerk" to "olwerk"), "Olwerk AG" is not
// (its old name folds as "Ölwerk" does), nor the deleted "Bäckerei".
//
// Reads the histories and nothing else; TaktomatError when one cannot be
// read or is out of order.
std::vector<OtherProject> projectsToTakeOver(const std::vector<MachineHistory> &others,
                                             const std::vector<std::string> &known);
