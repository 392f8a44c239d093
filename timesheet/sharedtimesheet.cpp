/*
 * Merges the time sheets of several machines' histories into one, joining projects that share a
 * folded name into clients. computeTimeSheet reads each history with its own TimeSheetBuilder and
 * records each machine's project parts as Nodes. Parts that alone hold a name in their history are
 * fed to a Clients union-find, which refuses to join two parts of one machine. Each resulting
 * group is summed into one ProjectSheet, its runs sorted and checked for cross-machine overlaps by
 * findOverlaps, and the list goes to assembleTimeSheet.
 */
#include "sharedtimesheet.h"

#include "historyfile.h"
#include "historyreader.h"
#include "settingsfile.h"
#include "timesheetnames.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

namespace
{

// A project of one machine's history: machine index, part index.
struct Node {
    std::size_t machine;
    std::size_t part;
};

// The clients: projects joined by names, never two of one history.
class Clients
{
public:
    // Every node starts as its own root, holding a set with just the machine it came from; node
    // indices must be the positions in the vector given here.
    explicit Clients(const std::vector<Node> &nodes) : parent_(nodes.size())
    {
        std::iota(parent_.begin(), parent_.end(), 0);
        for (const Node &node : nodes)
            machines_.push_back({node.machine});
    }

    // Path halving: each step points a node at its grandparent, so later finds get shorter. With
    // 3→1→0, find(3) sets the parent of 3 to 0 and returns 0.
    std::size_t find(std::size_t n)
    {
        while (parent_[n] != n)
            n = parent_[n] = parent_[parent_[n]];
        return n;
    }

    void join(std::size_t a, std::size_t b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        // The two roots' machine sets are compared; a machine in common would put two parts of one
        // history into one client, so the join is dropped.
        for (const std::size_t m : machines_[b])
            if (machines_[a].count(m))
                return; // two projects of one history stay two
        // The smaller index stays root, so a client's root is its first node in machine order.
        if (b < a)
            std::swap(a, b);
        parent_[b] = a;
        // Only the surviving root's set is kept up to date; the absorbed root's set is never read
        // again, since find no longer returns it.
        machines_[a].insert(machines_[b].begin(), machines_[b].end());
    }

private:
    std::vector<std::size_t> parent_;
    std::vector<std::set<std::size_t>> machines_;
};

// A linear search keeps the names in the order first met.
void addUnique(std::vector<std::string> &names, const std::string &name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// The runs of a client by Beginn, then machine; the times two of them from
// two machines cover together.
void findOverlaps(ProjectSheet &p)
{
    std::vector<std::size_t> order(p.runs.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable sort by begin minute, ties by machine name, so runs of one machine that start
    // together keep their incoming order; runs, runMachines and runShares are then rebuilt in that
    // order so the three stay parallel.
    std::stable_sort(order.begin(), order.end(), [&p](std::size_t a, std::size_t b) {
        const std::int64_t x = p.runs[a].begin.minuteNumber();
        const std::int64_t y = p.runs[b].begin.minuteNumber();
        return x != y ? x < y : p.runMachines[a] < p.runMachines[b];
    });
    std::vector<HistoryLine> runs;
    std::vector<std::string> machines;
    std::vector<RunShare> shares;
    for (const std::size_t i : order) {
        runs.push_back(std::move(p.runs[i]));
        machines.push_back(std::move(p.runMachines[i]));
        shares.push_back(p.runShares[i]);
    }
    p.runs = std::move(runs);
    p.runMachines = std::move(machines);
    p.runShares = std::move(shares);

    // The runs still going at the Beginn of the next (their places).
    std::vector<std::size_t> going;
    // Sweep: before each run, earlier runs ending at or before its begin leave going; since begins
    // only grow, what remains overlaps it. Desk 9:00–11:00 and laptop 10:00–10:30 give one
    // overlap, 10:00–10:30, from the later begin to the earlier end.
    for (std::size_t j = 0; j < p.runs.size(); ++j) {
        const HistoryLine &run = p.runs[j];
        const std::int64_t begin = run.begin.minuteNumber();
        going.erase(
            std::remove_if(going.begin(), going.end(),
                           [&](std::size_t i) { return p.runs[i].end.minuteNumber() <= begin; }),
            going.end());
        // A run of no minutes (a forgotten run entered at one minute)
        // overlaps nothing.
        for (const std::size_t i : going) {
            // Runs of the same machine never count; only runs timed on two machines at once do.
            if (p.runMachines[i] == p.runMachines[j] || run.end.minuteNumber() == begin)
                continue;
            const HistoryLine &earlier = p.runs[i];
            const bool endsFirst = run.end.minuteNumber() < earlier.end.minuteNumber();
            p.overlaps.push_back(
                {run.begin, endsFirst ? run.end : earlier.end, p.runMachines[i], p.runMachines[j]});
        }
        // A run of no minutes never enters going, so it overlaps no later run either.
        if (run.end.minuteNumber() > begin)
            going.push_back(j);
    }
}

} // namespace

TimeSheetSources timeSheetSources(const std::string &localHistory, const Settings &settings,
                                  const std::string &workFolder)
{
    TimeSheetSources sources;
    sources.localHistory = localHistory;
    // An empty folder name means no shared folder applies to workFolder, and the given
    // localHistory is kept.
    const std::string folder = settings.sharedFolderFor(workFolder);
    if (folder.empty())
        return sources;
    sources.shared = true;
    // The sheets stay in the working folder: only histories go into the
    // shared one.
    sources.localHistory = workFolder + "/" + HistoryFile::fileName;
    sources.histories = sharedHistories(folder);
    return sources;
}

TimeSheet computeTimeSheet(const std::vector<MachineHistory> &given,
                           const TimeSheetRequest &request)
{
    // Sorting a copy by machine name makes node numbering, the union-find roots and the tie in
    // newer independent of the order the histories are given in.
    std::vector<MachineHistory> histories = given;
    std::sort(
        histories.begin(), histories.end(),
        [](const MachineHistory &a, const MachineHistory &b) { return a.machine < b.machine; });

    bool exists = false, unreadable = false;
    std::uint64_t linesDamaged = 0;
    std::vector<std::uint64_t> damagedLines;
    std::vector<std::vector<SheetPart>> parts;
    for (const MachineHistory &history : histories) {
        // Each history gets its own builder, so its projects are traced only within that machine's
        // lines.
        TimeSheetBuilder builder(request, true);
        HistoryReader reader(
            [&builder](const HistoryLine &line, std::uint64_t n) { builder.add(line, n); },
            [&builder](std::uint64_t n, LineDamage) { builder.damaged(n); });
        // exists becomes true once any history file was found; unreadable once any reader reports
        // it.
        exists = readHistoryFile(history.path, reader) || exists;
        unreadable = unreadable || reader.unreadable();
        SheetParts found = builder.finishParts();
        linesDamaged += found.linesDamaged;
        // The damaged total counts every machine, but the list stops at maxDamagedListed line
        // numbers, taken in machine order.
        for (const std::uint64_t n : found.damagedLines)
            if (damagedLines.size() < TimeSheet::maxDamagedListed)
                damagedLines.push_back(n);
        parts.push_back(std::move(found.parts));
    }

    // Every project of the range; by folded name, the projects that alone
    // in their history had it.
    std::vector<Node> nodes;
    std::map<std::string, std::vector<std::size_t>> holders;
    for (std::size_t m = 0; m < parts.size(); ++m) {
        // inFile records, for this machine only, which of its projects had each folded name; the
        // per-project set keeps a project that had a name twice from counting as two holders.
        std::map<std::string, std::vector<std::size_t>> inFile;
        for (std::size_t i = 0; i < parts[m].size(); ++i) {
            std::set<std::string> folded;
            for (const std::string &name : parts[m][i].allNames)
                folded.insert(foldedName(name));
            for (const std::string &name : folded)
                inFile[name].push_back(nodes.size());
            nodes.push_back({m, i});
        }
        // A name two projects of this machine share is left out for this machine only; other
        // machines' sole holders of it can still join each other.
        for (auto &[name, those] : inFile)
            if (those.size() == 1)
                holders[name].push_back(those.front());
    }
    Clients clients(nodes);
    // The map yields folded names in byte order and each list is in node order, so the sequence of
    // joins, and which of them Clients refuses, is fixed.
    for (const auto &[name, those] : holders)
        for (std::size_t k = 1; k < those.size(); ++k)
            clients.join(those.front(), those[k]);

    // Each client's projects, by machine; the clients in the order of their
    // first line in the range.
    std::map<std::size_t, std::vector<std::size_t>> members;
    // Node indices ascend, so each group lists its parts by machine, then by part.
    for (std::size_t n = 0; n < nodes.size(); ++n)
        members[clients.find(n)].push_back(n);
    const auto partOf = [&](std::size_t n) -> SheetPart & {
        return parts[nodes[n].machine][nodes[n].part];
    };
    // The later minute wins; on equal minutes the machine later in name order.
    const auto newer = [&](std::size_t a, std::int64_t ta, std::size_t b, std::int64_t tb) {
        return ta != tb ? ta > tb : nodes[a].machine > nodes[b].machine;
    };
    std::vector<std::vector<std::size_t>> groups;
    for (auto &[root, group] : members)
        groups.push_back(std::move(group));
    const auto firstOf = [&](const std::vector<std::size_t> &group) {
        std::int64_t first = partOf(group.front()).firstMinute;
        for (const std::size_t n : group)
            first = std::min(first, partOf(n).firstMinute);
        return first;
    };
    // Clients are ordered by their earliest first minute; equal ones keep the order of their
    // roots.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto &a, const auto &b) { return firstOf(a) < firstOf(b); });

    std::vector<ProjectSheet> shown;
    for (const std::vector<std::size_t> &group : groups) {
        // byName and byUnit may come from different machines: the part whose name and the part
        // whose rounding were set most recently.
        std::size_t byName = group.front(), byUnit = group.front();
        for (const std::size_t n : group) {
            if (newer(n, partOf(n).nameMinute, byName, partOf(byName).nameMinute))
                byName = n;
            if (newer(n, partOf(n).unitMinute, byUnit, partOf(byUnit).unitMinute))
                byUnit = n;
        }
        ProjectSheet client;
        client.name = partOf(byName).sheet.name;
        client.taktRund = partOf(byUnit).sheet.taktRund;
        client.sumRund = partOf(byUnit).sheet.sumRund;
        for (const std::size_t n : group) {
            ProjectSheet &p = partOf(n).sheet;
            for (const std::string &name : partOf(n).rangeNames)
                if (name != client.name)
                    addUnique(client.earlierNames, name);
            for (const auto &[day, f] : p.days) {
                client.days[day].worked += f.worked;
                client.days[day].booked += f.booked;
            }
            client.worked += p.worked;
            client.booked += p.booked;
            client.handChanged += p.handChanged;
            for (std::size_t r = 0; r < p.runs.size(); ++r) {
                client.runs.push_back(std::move(p.runs[r]));
                // A missing share becomes a default RunShare, so runShares stays as long as runs
                // for findOverlaps.
                client.runShares.push_back(r < p.runShares.size() ? p.runShares[r] : RunShare{});
                client.runMachines.push_back(histories[nodes[n].machine].machine);
            }
        }
        // Overlaps are found before the runs are cleared, so they stay on the sheet even when
        // eachRun is off.
        findOverlaps(client);
        if (!request.eachRun) {
            client.runs.clear();
            client.runShares.clear();
            client.runMachines.clear();
        }
        shown.push_back(std::move(client));
    }

    // Clients of one name across machines: numbered in the order first met
    // in the range (each machine's own numbers need not agree).
    std::map<std::string, int> sameName;
    // Numbers start at 1 for each name, in the order clients are shown: two clients named
    // "Bäckerei" get 1 and 2.
    for (ProjectSheet &p : shown)
        p.sameNameNumber = ++sameName[p.name];
    TimeSheet sheet = assembleTimeSheet(request, std::move(shown), exists);
    sheet.historyUnreadable = unreadable;
    sheet.linesDamaged = linesDamaged;
    sheet.damagedLines = std::move(damagedLines);
    for (const MachineHistory &history : histories)
        sheet.sources.push_back(machineHistoryName(history.machine));
    // byMachine counts the machines named by the runs left on the projects after assembleTimeSheet
    // and needs at least two.
    std::set<std::string> machines;
    for (const ProjectSheet &p : sheet.projects)
        machines.insert(p.runMachines.begin(), p.runMachines.end());
    sheet.byMachine = machines.size() >= 2;
    return sheet;
}

TimeSheet computeTimeSheet(const TimeSheetSources &sources, const TimeSheetRequest &request)
{
    // Without a shared folder the single-path overload reads the one history; otherwise notRead
    // names the shared folder's files that were listed but not read.
    if (!sources.shared)
        return computeTimeSheet(sources.localHistory, request);
    TimeSheet sheet = computeTimeSheet(sources.histories.machines, request);
    sheet.notRead = sources.histories.notRead;
    return sheet;
}
