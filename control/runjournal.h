#pragma once

#include "timingrun.h"

#include <optional>
#include <string>

// The run journal "taktomat.lauf": while a timing run is active it holds the
// run, rewritten at the start and at every minute, so a run survives a crash,
// a kill or a power cut. It is removed once a save point has written both
// files with the run booked.
//
// Text of the program's own: a version line, one key=value line per field of
// the run (the name and the note as hexadecimal bytes, so any byte survives;
// an absence not yet answered as one value), and a checksum line over
// everything before it. A file that does not parse or whose checksum does not
// match is not a journal. Written as version 2; version 1, without the note
// and the absence, is still read.
std::string runJournalBytes(const TimingRun &run);
std::optional<TimingRun> parseRunJournal(const std::string &bytes);
