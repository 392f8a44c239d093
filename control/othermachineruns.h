#pragma once

#include "localdatetime.h"
#include "machinehistories.h"
#include "regularfile.h"
#include "runlist.h"

#include <cstdint>
#include <string>
#include <vector>

// A run another machine timed, as the "Verlauf" window shows it beside this
// machine's: read-only, since only that machine appends to its history.
struct OtherMachineRun {
    std::string machine;
    std::string project; // its label in that machine's history (Windows-1252)
    HistoryLine line;    // its newest version
    bool projectDeleted = false;
};

// What the other machines add to one day of the "Verlauf" window.
struct OtherMachinesDay {
    std::vector<OtherMachineRun> runs; // the runs that have a minute on the day
    // Their minutes in the day's calendar week, as weekOfRuns counts them.
    std::int64_t weekWorked = 0;
    std::int64_t weekBooked = 0;
    // Why some runs may be missing: a history that could not be read, a
    // conflict copy that is never read, a folder out of reach (Windows-1252).
    std::vector<std::string> notRead;
};

// The runs of the other machines in the shared folder: every machine's
// history there but this machine's own, each as its RunList. It reads only
// when asked for a day, and only the histories that changed since they were
// last read; whether one changed is told by the folder's listing and each
// file's size and modification time, so the minute tick costs a look at the
// folder and never a read. It writes nothing.
class OtherMachineRuns
{
public:
    // The folder and this machine's name there; an empty folder: none. A
    // change forgets what was read.
    void follow(const std::string &folder, const std::string &thisMachine);
    // Whether a history appeared, went or changed since the last read.
    bool changed() const;
    // The other machines' runs that touch `day`, each history read again
    // where it changed.
    OtherMachinesDay day(const CivilDate &day);

private:
    // A history as last seen: the size and modification time that tell a change.
    struct Seen {
        std::string machine;
        std::string path;
        FileStamp stamp; // zero when it could not be looked at
        bool operator==(const Seen &o) const
        {
            return machine == o.machine && path == o.path && stamp == o.stamp;
        }
    };
    struct Listing {
        std::vector<Seen> histories;
        std::vector<std::string> notRead; // conflict copies; the folder's error
        bool operator==(const Listing &o) const
        {
            return histories == o.histories && notRead == o.notRead;
        }
    };
    Listing look() const;

    std::string m_folder;
    std::string m_machine;
    Listing m_read; // as the lists below were read
    bool m_everRead = false;
    std::vector<RunList> m_lists;      // in the order of m_read.histories
    std::vector<std::string> m_errors; // one per history: empty, or why it was not read
};
