#pragma once

#include "historyline.h"

#include <cstddef>
#include <string>
#include <vector>

class ProjectBook;

// "taktomat.faellig": the run history's lines due, from just before the table
// save that makes them true until they are in the history. A kill between
// the table save and the append, or an append that fails (the history on a
// full disk, made read-only, its folder gone), would otherwise leave the
// table with minutes the history does not explain: the next start could only
// mend the row with an "Abgleich" line, which the time sheet does not count,
// and a booked run would be on no sheet. The journal keeps each line as what
// it is (a run stays a "Zeitnahme", a correction its "Storno" and
// "Korrektur"), with its own dates. It does not know why an append failed.
//
// The file is a small history of its own (the header and the lines, as the
// history holds them), written whole through AtomicFile. Deciding when it is
// written and removed is the save point's business.
std::string dueJournalBytes(const std::vector<HistoryLine> &lines);

// The lines of the file at `path`; none when there is no file, or when it is
// damaged (then nothing of it can be trusted). TaktomatError when it exists
// and cannot be read.
std::vector<HistoryLine> readDueJournal(const std::string &path);

// How many of `lines`, from the first on, the history at `path` holds as its
// last lines: an append cut short (a full disk, a kill) may have written some
// of them, and none may be written twice. No history: 0. TaktomatError when
// it cannot be read.
std::size_t linesAtHistoryEnd(const std::string &path, const std::vector<HistoryLine> &lines);

// How many of `lines`, from the first on, the table holds: the most for
// which every project those lines leave in a row stands in that row of the
// table with the values of its last line (name, nachher, unit, step), and no
// project they delete is still in its row. The lines come from save points
// one after the other; a kill after the journal but before the table save
// leaves the table at the end of an earlier one, and the lines after it
// never happened. Example: 10→20 saved, 20→30 journaled but not saved, the
// row holds 20: one line.
std::size_t linesTheTableHolds(const std::vector<HistoryLine> &lines, const ProjectBook &book);
