/*
 * Finds the projects other machines still keep that this machine lacks. standingProjects replays
 * one history through a ProjectTrail, keeps each project's newest line and drops deleted projects.
 * projectsToTakeOver sorts all candidates newest first, then walks them with a set of folded names
 * seeded from `known`. A candidate is taken only if none of its names is already in the set, and
 * all its names are then added.
 */
#include "otherprojects.h"

#include "historyreader.h"
#include "projecttrail.h"
#include "taktomaterror.h"
#include "timesheetnames.h"

#include <algorithm>
#include <set>

namespace
{

struct Candidate {
    OtherProject project;
    std::vector<std::string> names; // every name it had there
    std::int64_t newest = 0;        // the Ende of its newest line (minute number)
};

// The projects that stand at the end of one machine's history.
std::vector<Candidate> standingProjects(const MachineHistory &history)
{
    ProjectTrail trail;
    std::vector<HistoryLine> newest; // by project
    HistoryReader reader(
        [&](const HistoryLine &line, std::uint64_t) {
            // Lines the trail assigns to no project are skipped; the rest overwrite, so the last
            // line read per project stays.
            const ProjectId id = trail.add(line);
            if (id == noProject)
                return;
            if (newest.size() <= id)
                newest.resize(id + 1);
            newest[id] = line;
        },
        [](std::uint64_t, LineDamage) {});
    readHistoryFile(history.path, reader);
    if (!reader.order().inOrder())
        throw TaktomatError(outOfOrderText(reader.order().firstOutOfOrder(), history.path));
    std::vector<Candidate> standing;
    for (ProjectId id = 0; id < trail.projects().size() && id < newest.size(); ++id) {
        const TrailProject &p = trail.projects()[id];
        if (p.deleted)
            continue;
        const HistoryLine &line = newest[id];
        standing.push_back({{p.newestName(), line.taktRund, line.sumRund, history.machine},
                            p.names,
                            line.end.minuteNumber()});
    }
    return standing;
}

} // namespace

std::vector<OtherProject> projectsToTakeOver(const std::vector<MachineHistory> &others,
                                             const std::vector<std::string> &known)
{
    std::vector<Candidate> candidates;
    for (const MachineHistory &history : others)
        for (Candidate &c : standingProjects(history))
            candidates.push_back(std::move(c));
    // The newest first: of projects one by their names, it gives the name.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) {
                         // Equal Ende minutes go to the greater machine name: both at minute 1000,
                         // "pc" comes before "laptop".
                         return a.newest != b.newest ? a.newest > b.newest
                                                     : a.project.machine > b.project.machine;
                     });

    std::set<std::string> covered;
    for (const std::string &name : known)
        covered.insert(foldedName(name));
    std::vector<OtherProject> taken;
    for (const Candidate &c : candidates) {
        // Checked before its own names go into the set, so a candidate's names cover only older
        // ones. The laptop's "Olwerk" ending at minute 900 is taken, and the PC's "olwerk" ending
        // at 800 is then left out.
        const bool lacked = std::none_of(c.names.begin(), c.names.end(), [&](const std::string &n) {
            return covered.count(foldedName(n)) != 0;
        });
        for (const std::string &n : c.names)
            covered.insert(foldedName(n));
        if (lacked)
            taken.push_back(c.project);
    }
    // The newest-first order served only to choose the name; the list is returned in the sheet's
    // name order.
    std::sort(taken.begin(), taken.end(), [](const OtherProject &a, const OtherProject &b) {
        return germanNameLess(a.name, b.name);
    });
    return taken;
}
