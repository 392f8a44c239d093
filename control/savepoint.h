#pragma once

#include "historyline.h"

#include <vector>

class HistoryKeeper;
struct AbsenceDecision;

// What the parts of the window's control that save nothing themselves (the
// corrections of runs, the away time) may ask of the one save point. Only
// WindowControl implements it: it owns the save point, the run journal, the
// history keeper and the journal of the history's lines due, and decides the
// order in which they are written.
class SavePoint
{
public:
    // What a save point does with a running run.
    enum class Booking {
        BookRun,     // books it and ends it: every command's and the closing's save
        KeepRunning, // the run goes on: a correction, the time sheet, an answer on away time
        SessionSave  // the desktop session's save request (a log-out may follow): the run
                     // goes on, an open absence is taken out and its question closed
    };
    // Writes the table file, the history's lines due, the settings file and
    // the run journal (windowcontrol.cpp lists the steps).
    virtual void savePoint(Booking booking) = 0;
    // The save point that does not book, where the history file lacks lines
    // (some are due, or start-up's comparison has not run yet): afterwards
    // the file holds every line.
    virtual void completeHistory() = 0;
    // The running run changed between two ticks (its start, its note, its
    // count, an absence in it): the run journal is written at once, so a
    // crash recovery finds it so.
    virtual void runChanged() = 0;
    // The lines of a correction of runs: due with the next table save, and in
    // the journal of lines due at once.
    virtual void correctionLinesDue(const std::vector<HistoryLine> &lines) = 0;
    // A decision on an absence (absence.h): the run lines it makes are due.
    virtual void absenceSettled(const AbsenceDecision &decision) = 0;
    // The history as the save point keeps it, to read: its file, its local time.
    virtual const HistoryKeeper &history() const = 0;

protected:
    ~SavePoint() = default;
};
