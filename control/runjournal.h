#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The run journal "taktomat.lauf": while a timing run is active it holds what
// the booking of that run needs, rewritten at the start and at every minute,
// so a run survives a crash, a kill or a power cut. It is removed once a save
// point has written both files with the run booked.
//
// Text of the program's own: a version line, one key=value line per field
// (the name as hexadecimal bytes, so any byte survives), and a checksum line
// over everything before it. A file that does not parse or whose checksum
// does not match is not a journal.
struct RunJournal {
    std::int32_t row = 0;        // AktP.PNr
    std::string name;            // AktP.PName
    std::int32_t taktRund = 0;   // work unit
    std::int32_t sumRund = 0;    // sum-rounding step
    std::int32_t bisher = 0;     // minutes booked in the row when the run started
    std::int32_t minzaehler = 0; // the counter at the last write
    std::int64_t startTime = 0;  // clock time of the run's start (seconds since 1970)
    std::int64_t lastTick = 0;   // clock time of the last write

    bool operator==(const RunJournal &o) const
    {
        return row == o.row && name == o.name && taktRund == o.taktRund &&
               sumRund == o.sumRund && bisher == o.bisher && minzaehler == o.minzaehler &&
               startTime == o.startTime && lastTick == o.lastTick;
    }
};

std::string runJournalBytes(const RunJournal &journal);
std::optional<RunJournal> parseRunJournal(const std::string &bytes);
