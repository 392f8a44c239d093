#pragma once

#include "machinehistories.h"
#include "timesheet.h"

#include <string>
#include <vector>

struct Settings;

// The time sheet over every machine's history in a shared folder.
//
// Within one machine's history a project is followed by its table row, as
// on one machine (ProjectTrail). Across the histories, projects that have a
// name in common are one client: any name a project had in its whole
// history, with case and accents taken off (foldedName), so a client
// renamed on the laptop keeps the desk's runs under its old name. A name
// that two projects of one history in the range have joins nothing across
// histories: which of the two would be meant cannot be told. Two projects
// of one history are never one client; where a chain of names would make
// them one, the name that comes later in byte order of the folded names
// does not join (the names are taken in that order, and each machine's
// projects by machine name), so the result never depends on the order the
// files are listed in.
//
// Example: the desk has "Ölwerk" and "Bäckerei", the laptop "oelwerk" (no
// name in common with the desk's: "oelwerk" folds to itself, "Ölwerk" to
// "olwerk"), "Olwerk" renamed to "Ölwerk AG", and "Bäckerei" twice (a second
// row of that name): desk "Ölwerk" and laptop "Ölwerk AG" are one client
// (their names "Ölwerk" and "Olwerk" fold alike), the laptop's "oelwerk" is
// one of its own, and none of the three "Bäckerei" joins another.
//
// A client is shown under the name of its newest line in the range (by the
// line's Ende, then by machine name), with every other name it had there
// as "früher:"; its billing time is the billing of the booked minutes of all
// machines together, with the unit and step that the newest line giving
// them sets. A run counts where it was timed; two runs of one client that
// two machines timed at once are named on the sheet (RunOverlap), and
// counted both, since each machine's booking stands on its own.
//
// It reads and writes nothing but the histories it is given; the folder
// listing is sharedHistories'.

struct TimeSheetSources {
    // Where no shared folder applies: the working folder's history; the
    // sheet files are always written beside it, in the working folder.
    std::string localHistory;
    bool shared = false;
    SharedHistories histories; // with a shared folder
};

// The histories the sheet reads: with a shared folder that applies to
// `workFolder` (absolute) every machine's history there, else the
// history at `localHistory`. TaktomatError when the shared folder cannot
// be read.
TimeSheetSources timeSheetSources(const std::string &localHistory, const Settings &settings,
                                  const std::string &workFolder);

// The sheet of several machine histories, as described above (`histories`
// in any order). TaktomatError when one exists but cannot be read.
TimeSheet computeTimeSheet(const std::vector<MachineHistory> &histories,
                           const TimeSheetRequest &request);

// The sheet of `sources`: of the one history as computeTimeSheet(path)
// gives it, or of the shared folder's histories, naming the files not read.
TimeSheet computeTimeSheet(const TimeSheetSources &sources, const TimeSheetRequest &request);
