#pragma once

#include "historyline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A project followed through the history by its table row, not by its name:
// a rename keeps the project, and two projects that share a name stay two.
// The lines are given in file order, and each gets the number of its
// project, the same for the whole history (0 for the first project met, then
// 1, ...):
//
// - "Neu" brings a new project at its row, always: a project already there
//   (its deletion never reached the history) holds no row from then on.
// - "Löschung" ends the project at its row; the rows after it move up by
//   one, as the table's rows do. A row the history has never seen ends a
//   project of its own, and no row moves (the history's sums do the same).
// - "Änderung" keeps the project; a new name is added to its names.
// - "Eröffnung" and "Abgleich" set a row to what the table holds. On a row
//   never seen they bring a project; with the name the row last had they keep
//   it; with another name they bring a new one, since the program renames
//   only with "Änderung": another name there means the table was another one
//   or a project was replaced, and two clients kept apart can still be told
//   apart, while two merged cannot.
// - The run lines and the corrections' lines keep the row's project (they
//   carry the row's name: a new one there is a rename whose "Änderung" a
//   crash took); on a row never seen they bring a project.
// - A row more than maxRowGap past every row seen (a line edited by hand:
//   the table's rows come one by one) is followed by the line's name
//   instead, so that row 2147483647 costs no memory for the rows between. Such
//   a project holds no row; a "Löschung" of it ends it.
//
// Example: "Neu" at row 1 "ölwerk" (project 0), "Neu" at row 2 "Ölwerk"
// (project 1), "Änderung" at row 1 "Ölwerk" (project 0, now named as 1 is),
// "Löschung" at row 1 (project 0 ends; row 2 becomes row 1), "Zeitnahme" at
// row 1 (project 1).
//
// Projects that share a name are told apart by a label that stays the same
// from month to month: they are numbered by the first line that gave each of
// them that name in the whole history, and the first keeps the plain name.
// "Müller & Söhne" made, deleted and made again: the first is "Müller &
// Söhne" for good, the second "Müller & Söhne (2)", whichever of them a
// month's lines show.
using ProjectId = std::size_t;
constexpr ProjectId noProject = static_cast<ProjectId>(-1);

struct TrailProject {
    // Every name it had, in order (Windows-1252, as the table holds them); a
    // name given back after a rename stands again at the end. In a trail of
    // the newest names only, the newest alone.
    std::vector<std::string> names;
    // It holds no row any more: deleted, or its row taken by another project;
    // or it never held one the table can have (a row far past the others).
    bool deleted = false;

    const std::string &newestName() const { return names.back(); }
};

class ProjectTrail
{
public:
    // How far past the rows seen a row is still followed by its number.
    static constexpr std::size_t maxRowGap = 65536;

    // What the trail keeps beside each project's row: every name it bore and
    // the labels of names shared (the sheet, the "Verlauf" window), or only
    // the newest name (the start-up's comparison of the history with the
    // table, which a table of 100,000 projects meets with as many). The
    // projects are followed alike.
    enum class Names { WithLabels, NewestOnly };
    explicit ProjectTrail(Names names = Names::WithLabels) : keepLabels_(names == Names::WithLabels)
    {
    }

    // The project of the next line in file order; noProject for a line of no
    // row (row below 1, which no sum counts either).
    ProjectId add(const HistoryLine &line);

    const std::vector<TrailProject> &projects() const { return projects_; }

    // The project's label under `name`, one of its names (Windows-1252): the
    // name, with " (2)", " (3)", … for the second, third … project that bore
    // it. Without a name: under its newest name. A trail of the newest names
    // only has no labels: every name is its own.
    std::string label(ProjectId id) const;
    std::string label(ProjectId id, const std::string &name) const;
    // The number of that label: 1 for the first project of the name (and
    // for a name the project never bore).
    int sameNameNumber(ProjectId id, const std::string &name) const;
    // The labels of the table's projects, row 1 first: a row's project as
    // the history follows it, where it holds the row under the table's name
    // (the history and the table agree after a save point); else the
    // table's name as it is.
    std::vector<std::string> rowLabels(const std::vector<std::string> &tableNames) const;

    // The project at `row` after the lines so far; noProject for a row the
    // history has not seen.
    ProjectId projectAt(std::int32_t row) const;
    // The rows the lines so far have reached, with those no project holds
    // any more in between (the history's rows, which the table should have).
    std::int32_t rowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    // The row of `id` now; 0 when it holds none.
    std::int32_t rowOf(ProjectId id) const;

private:
    // A new project at `row`; the one there before holds no row any more.
    ProjectId start(std::size_t row, const std::string &name);
    ProjectId bring(const std::string &name, bool deleted);
    void nameSeen(ProjectId id, const std::string &name);

    bool keepLabels_;
    std::vector<ProjectId> rows_; // row 1 at index 0
    // The projects of rows far past the others, by name (Windows-1252).
    std::unordered_map<std::string, ProjectId> farRows_;
    std::vector<TrailProject> projects_;
    // Every name, with the projects that bore it in the order they first did.
    std::unordered_map<std::string, std::vector<ProjectId>> bearers_;
};

// "Ölwerk", "Ölwerk (2)": a name and its number among the projects that bore
// it (Windows-1252).
std::string sameNameLabel(const std::string &name, int number);
