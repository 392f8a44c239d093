#pragma once

#include "historyline.h"

#include <string>
#include <vector>

// "taktomat.korrektur": the lines of a correction from just before its table
// save until they are in the history. A kill between the table save and the
// append would otherwise leave the table corrected and the history without
// the correction's lines: the next start would mend the row with an
// "Abgleich" line, which the time sheet does not count, and the sheet would
// show the run as it was.
//
// The file is a small history of its own (the header and the lines, as the
// history holds them), written whole through AtomicFile and removed once the
// lines are appended. All lines of one correction go to one row.
std::string correctionJournalBytes(const std::vector<HistoryLine> &lines);

// The lines of the file at `path`; none when there is no file, or when it is
// damaged (then nothing of it can be trusted). TaktomatError when it exists
// and cannot be read.
std::vector<HistoryLine> readCorrectionJournal(const std::string &path);

// Whether the history at `path` holds `lines` one after the other, in this
// order (no history: false).
bool historyHoldsLines(const std::string &path, const std::vector<HistoryLine> &lines);
