/*
 * Assigns each history line, in file order, to a project followed by its table row. add picks the
 * project for a line, start replaces a row's holder, bring appends a new project and nameSeen
 * records renames. rows_ mirrors the table's rows and shifts up on a deletion, while rows far past
 * those seen are followed by name through farRows_. bearers_ keeps, for each name, the projects
 * that bore it in first-seen order, and sameNameNumber turns that order into the " (2)" labels;
 * bearers_ is filled only when labels are kept.
 */
#include "projecttrail.h"

#include <algorithm>

ProjectId ProjectTrail::add(const HistoryLine &line)
{
    // Rows below 1 give noProject and leave the trail unchanged.
    if (line.row < 1)
        return noProject;
    const std::size_t r = static_cast<std::size_t>(line.row);
    // Example: with 3 rows seen, row 65539 still resizes rows_ (3 + 65536), but row 65540 is
    // followed by name.
    if (r > rows_.size() + maxRowGap) {
        // By name; "Neu" brings a project of its own here too.
        const auto at = farRows_.find(line.name);
        ProjectId id = at == farRows_.end() ? noProject : at->second;
        if (id == noProject || line.kind == HistoryKind::New) {
            // Projects brought here are marked deleted from the start, since they hold no row of
            // rows_.
            id = bring(line.name, true);
            farRows_[line.name] = id;
        }
        // Forgetting the name makes the next far line of that name bring a fresh project.
        if (line.kind == HistoryKind::Deletion)
            farRows_.erase(line.name);
        return id;
    }
    // Tested before the resize below, so a deletion of an unseen row neither grows rows_ nor
    // shifts it.
    if (line.kind == HistoryKind::Deletion && r > rows_.size()) {
        // A row never seen: its project ends at once, and no row moves.
        return bring(line.name, true);
    }
    if (r > rows_.size())
        rows_.resize(r, noProject);

    ProjectId &at = rows_[r - 1];
    switch (line.kind) {
    case HistoryKind::New:
        return start(r, line.name);
    case HistoryKind::Opening:
    case HistoryKind::Reconciliation:
        if (at == noProject || projects_[at].newestName() != line.name)
            return start(r, line.name);
        return at;
    case HistoryKind::Deletion: {
        const ProjectId id = at == noProject ? start(r, line.name) : at;
        nameSeen(id, line.name);
        projects_[id].deleted = true;
        // Erasing the entry moves every later row's project up by one, matching the table.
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
    // The previous holder is marked deleted even though no "Löschung" for it reached the history.
    if (at != noProject)
        projects_[at].deleted = true;
    at = bring(name, false);
    return at;
}

ProjectId ProjectTrail::bring(const std::string &name, bool deleted)
{
    // Ids are indexes into projects_, handed out in order and never reused.
    const ProjectId id = projects_.size();
    projects_.push_back({{name}, deleted});
    if (keepLabels_)
        bearers_[name].push_back(id);
    return id;
}

void ProjectTrail::nameSeen(ProjectId id, const std::string &name)
{
    if (projects_[id].newestName() == name)
        return;
    if (!keepLabels_) {
        // Without labels the single stored name is overwritten in place, so names stays at one
        // entry.
        projects_[id].names.back() = name;
        return;
    }
    projects_[id].names.push_back(name);
    // A name given back after a rename keeps its number.
    std::vector<ProjectId> &bearers = bearers_[name];
    // Each project is listed once per name, so a name given back after a rename keeps its first
    // position and therefore its number.
    if (std::find(bearers.begin(), bearers.end(), id) == bearers.end())
        bearers.push_back(id);
}

int ProjectTrail::sameNameNumber(ProjectId id, const std::string &name) const
{
    const auto at = bearers_.find(name);
    if (at == bearers_.end())
        return 1;
    const auto place = std::find(at->second.begin(), at->second.end(), id);
    // The position is 0-based; adding 1 makes the first bearer number 1, which sameNameLabel
    // leaves as the plain name.
    return place == at->second.end() ? 1 : static_cast<int>(place - at->second.begin()) + 1;
}

std::string ProjectTrail::label(ProjectId id, const std::string &name) const
{
    return sameNameLabel(name, sameNameNumber(id, name));
}

std::string ProjectTrail::label(ProjectId id) const
{
    return label(id, projects_[id].newestName());
}

std::vector<std::string> ProjectTrail::rowLabels(const std::vector<std::string> &tableNames) const
{
    std::vector<std::string> labels;
    labels.reserve(tableNames.size());
    for (std::size_t r = 0; r < tableNames.size(); ++r) {
        const ProjectId id = projectAt(static_cast<std::int32_t>(r + 1));
        // The trail's label is used only when its newest name matches the table's name for that
        // row; otherwise the table's name is taken unchanged.
        labels.push_back(id != noProject && projects_[id].newestName() == tableNames[r]
                             ? label(id)
                             : tableNames[r]);
    }
    return labels;
}

std::string sameNameLabel(const std::string &name, int number)
{
    if (number <= 1)
        return name;
    return name + " (" + std::to_string(number) + ")";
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
    // noProject is excluded explicitly because resize fills the unseen rows of rows_ with it.
    return at == rows_.end() || id == noProject ? 0
                                                : static_cast<std::int32_t>(at - rows_.begin()) + 1;
}
