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
    // --- what the book holds, for reading ---
    const ProjectTable &table() const { return PTabelle; }
    std::int32_t projectCount() const { return panzahl; }
    const projekt &currentProject() const { return AktP; }
    // A row's booked minutes as a history line counts them: a cell that is
    // no number counts as 0.
    std::int32_t rowMinutes(std::int32_t r) const;

    // --- project table ---

    // The table as the table file held it, with the count the load left
    // (storage/tablefile.h loads it); the current project stays.
    void loadTable(ProjectTable table, std::int32_t count);
    // The count of projects the settings file names, before the table file
    // is loaded with it; 0 on a first start, or the count the table file
    // held where a recovered run's project was never saved.
    void setProjectCount(std::int32_t count);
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
    // A project entered into the row after the last (its PNr is ignored):
    // the count rises by one. Returns that row. The current project stays.
    std::int32_t addProject(const projekt &p);
    // "Projektwerte ändern" loads the project of the selected list entry:
    // AktP.PNr becomes the number its row holds in column 0 (a cell that is
    // no number raises, and AktP stays). Returns it.
    std::int32_t chooseProjectOf(std::int32_t selectedIndex);
    // "Änderung(en) übernehmen": p becomes AktP and is written into its row
    // p.PNr, columns 0..4; nothing else changes.
    void changeProject(const projekt &p);
    // A correction of runs set row r's booked minutes.
    void setRowMinutes(std::int32_t r, std::int32_t minutes);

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
    // the run journal, or the running run as an absence's answer ended it)
    // as minutenbuchen books the current one.
    void bookRun(const TimingRun &run);

    // The running run replaced by a changed version of itself (its start
    // moved back, its note, an absence noticed, decided or settled). Without
    // a run nothing changes.
    void replaceRun(const TimingRun &run)
    {
        if (m_run)
            m_run = run;
    }
    // A correction of an earlier run of the running run's project moved its
    // row's minutes by `minutes` (TimingRun::shiftedBy). Without a run
    // nothing changes.
    void shiftRunningRun(std::int64_t minutes)
    {
        if (m_run)
            m_run = m_run->shiftedBy(minutes);
    }

    bool runActive() const { return m_run.has_value(); }
    const std::optional<TimingRun> &run() const { return m_run; }
    // The minute counter: the running run's, 0 whenever no run is active.
    std::int32_t minzaehler() const { return m_run ? m_run->minzaehler : 0; }

private:
    // Writes AktP into row AktP.PNr, columns 0..4; touches nothing else.
    void AktPInTabelle();

    ProjectTable PTabelle;
    std::int32_t panzahl = 0;
    projekt AktP;
    std::optional<TimingRun> m_run;
};
