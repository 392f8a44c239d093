#pragma once

#include "monitortexts.h"
#include "projecttable.h"
#include "projekt.h"
#include "timingrun.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The project book: the project table, the project count, the current project
// and the current timing run, with the operations that keep and time
// projects. Program-wide state lives here, in one object that tests create
// fresh.
//
// It never calls the window: each operation changes the book and returns what
// the window is to show. It does not save anything either: the table file and
// the settings file are written by the save point, which books a running run
// first.
class ProjectBook
{
public:
    ProjectTable PTabelle;
    std::int32_t panzahl = 0;
    projekt AktP;

    // --- project table ---

    // Writes AktP into row AktP.PNr, columns 0..4; touches nothing else.
    void AktPInTabelle();
    // The items of ListBox1: the names of rows 1..panzahl, none for a count
    // of 0 or below.
    std::vector<std::string> listboxfuellen() const;
    // Whether row r holds a project (1..panzahl): only such a row is deleted.
    bool holdsProject(std::int32_t r) const;
    // The question asked before row r is deleted: Projekt "<name>" löschen?
    std::string deleteQuestion(std::int32_t r) const;
    // Deletes the project in row r: the rows below move up (an empty cell
    // arrives as " "), the last row is emptied, the count falls by one and
    // every row is numbered afresh from 1. A row that holds no project is
    // left alone, so no project ever moves into row 0.
    void deleteProject(std::int32_t r);
    // panzahl 1 and the sample project in row 1.
    void musteranlegen();

    // --- time accounting ---

    // The first steps of a start: AktP from the row of the selected list
    // entry, and the texts of the labels that show it (LPName, bisher, Takte,
    // LSumRund, and "1" in ActTime). A cell that is no number ends it there;
    // the fields read before it keep their new values.
    MonitorTexts takeProject(std::int32_t selectedIndex);
    // The run of AktP begins at `now`; returns the billing time of its first
    // minute. A work unit or step of 0 raises "Division by zero" and no run
    // begins, so nothing is booked later.
    MonitorTexts startRun(std::int64_t now);
    // One minute of a running run, at `now`: the run's minutes and its billing
    // time. Without a run (a timer left on) it counts and shows nothing.
    MonitorTexts Timer1Timer(std::int64_t now);
    // Books a running run into its row (rounded up to whole work units) and
    // ends it; the counter is 0 afterwards. The timer is the caller's.
    void minutenbuchen();
    // Books a run that no timer of this book counted (one a crash left in
    // the run journal) as minutenbuchen books the current one.
    void bookRun(const TimingRun &run);

    // The running run replaced by a corrected version of itself (its start
    // moved back, its note, its minutes before shifted by a correction of an
    // earlier run of its project). Without a run nothing changes.
    void correctRun(const TimingRun &run)
    {
        if (m_run)
            m_run = run;
    }

    bool runActive() const { return m_run.has_value(); }
    const std::optional<TimingRun> &run() const { return m_run; }
    // The running run for the away-time events (absence.h): they hold an
    // absence in it and, once it is answered, change its count and start.
    std::optional<TimingRun> &runForAbsence() { return m_run; }
    // The minute counter: the running run's, 0 whenever no run is active.
    std::int32_t minzaehler() const { return m_run ? m_run->minzaehler : 0; }

private:
    std::optional<TimingRun> m_run;
};
