/*
 * Works out which project each history line belongs to from the table row it names. rows_ holds
 * the project now at each row, with row 1 at index 0, and projects_ holds every project met, with
 * its names and whether it ended. Lines must reach add in the history's order, because a deletion
 * removes its row and the rows below it move up by one. A row more than maxRowGap beyond the known
 * rows is matched by name in farRows_ instead, so a far-off row number does not grow rows_.
 */
#include "projecttrail.h"

#include <algorithm>

ProjectId ProjectTrail::add(const HistoryLine &line)
{
    if (line.row < 1)
        return noProject;
    const std::size_t r = static_cast<std::size_t>(line.row);
    if (r > rows_.size() + maxRowGap) {
        // By name; "Neu" brings a project of its own here too.
        const auto at = farRows_.find(line.name);
        ProjectId id = at == farRows_.end() ? noProject : at->second;
        if (id == noProject || line.kind == HistoryKind::New) {
            id = projects_.size();
            projects_.push_back({{line.name}, true});
            farRows_[line.name] = id;
        }
        if (line.kind == HistoryKind::Deletion)
            farRows_.erase(line.name);
        return id;
    }
    if (line.kind == HistoryKind::Deletion && r > rows_.size()) {
        // A row never seen: its project ends at once, and no row moves.
        const ProjectId id = projects_.size();
        projects_.push_back({{line.name}, true});
        return id;
    }
    if (r > rows_.size())
        rows_.resize(r, noProject);

    ProjectId &at = rows_[r - 1];
    switch (line.kind) {
    case HistoryKind::New:
        return start(r, line.name);
    case HistoryKind::Opening:
    case HistoryKind::Reconciliation:
        // An opening or reconciliation under a name other than the row's newest means a different
        // project now sits in that row.
        if (at == noProject || projects_[at].newestName() != line.name)
            return start(r, line.name);
        return at;
    case HistoryKind::Deletion: {
        const ProjectId id = at == noProject ? start(r, line.name) : at;
        nameSeen(id, line.name);
        projects_[id].deleted = true;
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r - 1));
        return id;
    }
    default: // "Änderung", the runs and the corrections
        if (at == noProject)
            return start(r, line.name);
        nameSeen(at, line.name);
        return at;
    }
}

ProjectId ProjectTrail::start(std::size_t row, const std::string &name)
{
    ProjectId &at = rows_[row - 1];
    // The row's earlier project is marked as ended, but it keeps its id and entry in projects_.
    if (at != noProject)
        projects_[at].deleted = true;
    at = projects_.size();
    projects_.push_back({{name}, false});
    return at;
}

void ProjectTrail::nameSeen(ProjectId id, const std::string &name)
{
    if (projects_[id].newestName() != name)
        projects_[id].names.push_back(name);
}

ProjectId ProjectTrail::projectAt(std::int32_t row) const
{
    if (row < 1 || static_cast<std::size_t>(row) > rows_.size())
        return noProject;
    return rows_[static_cast<std::size_t>(row) - 1];
}

std::int32_t ProjectTrail::rowOf(ProjectId id) const
{
    const auto at = std::find(rows_.begin(), rows_.end(), id);
    // Returns 0 for a project that is no longer in any row, and for noProject, which fills rows
    // that were never seen.
    return at == rows_.end() || id == noProject ? 0
                                                : static_cast<std::int32_t>(at - rows_.begin()) + 1;
}
