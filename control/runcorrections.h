#pragma once

#include "localdatetime.h"
#include "runlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BillingGuard;
class MainWindowView;
class ProjectBook;
class ProjectTrail;
class SavePoint;
struct Correction;
struct HistoryLine;

// The corrections of runs the "Verlauf" window makes: a run's times, its
// deletion, a forgotten run, a break taken out, a note, the running run's
// start and note, and the undo of this session's corrections.
//
// Each correction's lines (runs/runcorrection.h) go to the save point, which
// keeps them due and in the journal of lines due; the row's new minutes go
// into the book, a running run of the row is shifted with them, and the save
// point that does not book writes the table, the history and the settings.
// It writes no file itself and never books the running run. A run of a
// deleted project is refused.
class RunCorrections
{
public:
    RunCorrections(ProjectBook &book, MainWindowView &view, BillingGuard &billing,
                   SavePoint &savePoint);

    // The runs as the history holds them, after the save point that does not
    // book when lines are due (so every line is in the file).
    RunList runs();
    // The labels of the table's projects, row 1 first (ProjectTrail::
    // rowLabels: "Müller & Söhne (2)" where two share a name), for a
    // forgotten run and the time sheet. Without a trail the history is read;
    // one that cannot be read gives the names as they are.
    std::vector<std::string> projectLabels(const ProjectTrail &trail) const;
    std::vector<std::string> projectLabels();

    void changeRun(const RunList &list, std::size_t index, const LocalDateTime &begin,
                   const LocalDateTime &end);
    void deleteRun(const RunList &list, std::size_t index);
    // A forgotten run of the project in table row `row`.
    void addRun(std::int32_t row, const LocalDateTime &begin, const LocalDateTime &end,
                const std::string &note);
    void splitRun(const RunList &list, std::size_t index, const LocalDateTime &breakFrom,
                  const LocalDateTime &breakTo);
    void setRunNote(const RunList &list, std::size_t index, const std::string &note);
    // The running run: its start `minutes` earlier, its count as many
    // minutes higher; its note. The run journal is written at once.
    void moveRunStartBack(std::int32_t minutes);
    void setRunningNote(const std::string &note);
    // Undo of this session's last correction not yet undone: its inverse
    // lines. Undone corrections are not redone.
    bool canUndo() const { return !m_undo.empty(); }
    void undoCorrection();

    // Row `row` is being deleted: its corrections can no longer be undone,
    // and those of the rows below it move up with them.
    void rowDeleted(std::int32_t row);

private:
    // The correction's lines due and journaled, the row set, the running run of the
    // row shifted, then the save point. `undoable`: kept for "Rückgängig".
    void applyCorrection(const Correction &correction, std::int32_t row, bool undoable);
    std::int32_t rowOfRun(const RunList &list, std::size_t index) const;

    ProjectBook &m_book;
    MainWindowView &m_view;
    BillingGuard &m_billing;
    SavePoint &m_savePoint;

    // A correction of this session: its row (moved up by deletions) and lines.
    struct DoneCorrection {
        std::int32_t row = 0;
        std::vector<HistoryLine> lines;
    };
    std::vector<DoneCorrection> m_undo;
};
