#include "timesheet.h"

#include "billing.h"
#include "historyreader.h"
#include "int32.h"
#include "taktomaterror.h"
#include "timeformat.h"
#include "timesheetnames.h"

#include <algorithm>
#include <iterator>

namespace
{

// counted * part / whole, rounded toward zero, without overflow: a "Storno"
// of −41 counted splits as exactly the negative of its run's 41 (−30 and
// −11 over 23:00–00:20, where rounding down would give −31 and −10).
std::int64_t share(std::int64_t counted, std::int64_t part, std::int64_t whole)
{
    return static_cast<std::int64_t>(static_cast<__int128>(counted) * part / whole);
}

bool isCorrectionKind(HistoryKind kind)
{
    return kind == HistoryKind::Cancellation || kind == HistoryKind::Correction ||
           kind == HistoryKind::LateEntry;
}

void sortForTheSheet(std::vector<ProjectSheet> &projects)
{
    std::stable_sort(projects.begin(), projects.end(),
                     [](const ProjectSheet &a, const ProjectSheet &b) {
                         if (germanNameLess(a.name, b.name))
                             return true;
                         if (germanNameLess(b.name, a.name))
                             return false;
                         return a.sameNameNumber < b.sameNameNumber;
                     });
}

} // namespace

std::string projectLabel(const ProjectSheet &project)
{
    return sameNameLabel(project.name, project.sameNameNumber);
}

TimeSheetBuilder::TimeSheetBuilder(const TimeSheetRequest &request, bool keepRuns)
    : request_(request), fromDay_(request.from.dayNumber()), toDay_(request.to.dayNumber())
{
    // The runs only for the Einzelnachweis: else an empty window.
    if (request_.eachRun || keepRuns)
        runs_.keepOnly(fromMinute(), toMinute());
    else
        runs_.keepOnly(1, 0);
}

void TimeSheetBuilder::add(const HistoryLine &line, std::uint64_t lineNumber)
{
    const ProjectId id = runs_.add(line, lineNumber);
    // A line of no row: no project, and no sum of the table counts it.
    if (id == noProject)
        return;
    // A project met for the first time gets the next number.
    const bool isNew = id >= projects_.size();
    if (isNew)
        projects_.resize(id + 1);

    const std::int64_t begin = line.begin.minuteNumber();
    const std::int64_t end = line.end.minuteNumber();
    const std::int64_t endDay = dayOfMinute(end);
    const bool inWindow = end >= fromMinute() && begin <= toMinute();

    if (inWindow && projects_[id].inRange == none) {
        InRange entry;
        entry.project = id;
        entry.firstMinute = end;
        // The name it came into the range with, before this line renames it.
        if (!isNew)
            entry.names.push_back(projects_[id].name);
        projects_[id].inRange = inRange_.size();
        inRange_.push_back(std::move(entry));
    }
    Project &project = projects_[id];
    if (project.name != line.name)
        project.name = line.name;
    // The unit and step as they stand at the range's end.
    const bool correction = isCorrectionKind(line.kind);
    if (correction ? !project.unitKnown
                   : endDay <= toDay_ || !project.unitKnown || project.unitOfACorrection) {
        project.taktRund = line.taktRund;
        project.sumRund = line.sumRund;
        project.unitKnown = true;
        project.unitOfACorrection = correction;
        project.unitMinute = end;
    }
    if (!inWindow)
        return;

    InRange &entry = inRange_[project.inRange];
    if (std::find(entry.names.begin(), entry.names.end(), line.name) == entry.names.end())
        entry.names.push_back(line.name);
    entry.sheet.name = line.name;
    entry.nameMinute = end;
    if (line.kind == HistoryKind::New || line.kind == HistoryKind::Change)
        entry.sheet.handChanged += line.booked();
    if (countsAsWork(line.kind))
        addRun(line, entry.sheet);
}

void TimeSheetBuilder::addRun(const HistoryLine &line, ProjectSheet &project)
{
    const std::int64_t begin = line.begin.minuteNumber();
    const std::int64_t end = line.end.minuteNumber();
    const std::int64_t endDay = dayOfMinute(end);
    const std::int64_t clock = end - begin;
    if (endDay <= toDay_) {
        DayFigures &day = project.days[endDay];
        day.booked += line.booked();
        project.booked += line.booked();
        if (clock == 0 || (dayOfMinute(begin) == endDay && dayOfMinute(end - 1) == endDay)) {
            // Most runs: within the day they are booked on, worked all on it
            // (a run of no clock minutes always is: it begins in the range).
            day.worked += line.counted;
            project.worked += line.counted;
            return;
        }
    }

    // Worked minutes by clock minutes over the days the run covers, only for
    // the days of the range (a damaged year-long run costs no more).
    const std::int64_t firstDay = std::max(dayOfMinute(begin), fromDay_);
    const std::int64_t lastDay = std::min(dayOfMinute(end - 1), toDay_);
    for (std::int64_t d = firstDay; d <= lastDay; ++d) {
        const std::int64_t from = std::max(begin, d * 1440) - begin;
        const std::int64_t to = std::min(end, (d + 1) * 1440) - begin;
        const std::int64_t worked =
            share(line.counted, to, clock) - share(line.counted, from, clock);
        if (worked == 0)
            continue;
        project.days[d].worked += worked;
        project.worked += worked;
    }
}

void TimeSheetBuilder::damaged(std::uint64_t lineNumber)
{
    ++linesDamaged_;
    if (damagedLines_.size() < TimeSheet::maxDamagedListed)
        damagedLines_.push_back(lineNumber);
}

namespace
{

// Whether the project has the name asked for among its names or its label
// in the range, apart from case and accents.
bool matches(const TimeSheetRequest &request, const ProjectSheet &project)
{
    const std::string asked = foldedName(request.project);
    const auto same = [&](const std::string &name) { return foldedName(name) == asked; };
    return same(project.name) || same(projectLabel(project)) ||
           std::any_of(project.earlierNames.begin(), project.earlierNames.end(), same);
}

} // namespace

SheetParts TimeSheetBuilder::finishParts()
{
    SheetParts result;
    result.linesDamaged = linesDamaged_;
    result.damagedLines = damagedLines_;
    const std::vector<TrailProject> &trail = runs_.trail().projects();
    std::vector<std::vector<std::string>> allNames(inRange_.size());
    for (std::size_t i = 0; i < inRange_.size(); ++i)
        allNames[i] = trail[inRange_[i].project].names;

    // The Einzelnachweis: each run to its project.
    RunList list = runs_.finish();
    for (Run &run : list.runs)
        inRange_[projects_[run.project].inRange].sheet.runs.push_back(std::move(run.line));
    const ProjectTrail &followed = list.trail;
    // The project asked for, where it is a label of this history.
    std::vector<bool> labelled(followed.projects().size(), false);
    if (request_.oneProject)
        for (ProjectId id = 0; id < followed.projects().size(); ++id)
            for (const std::string &name : followed.projects()[id].names)
                if (followed.label(id, name) == request_.project)
                    result.requestIsLabel = labelled[id] = true;

    // The projects with figures, changes by hand or runs in the range, in
    // the order first met there.
    for (std::size_t i = 0; i < inRange_.size(); ++i) {
        InRange &entry = inRange_[i];
        ProjectSheet &p = entry.sheet;
        // A run and its "Storno" on a day: nothing left to show there.
        for (auto day = p.days.begin(); day != p.days.end();)
            day = day->second.worked == 0 && day->second.booked == 0 ? p.days.erase(day)
                                                                     : std::next(day);
        if (p.days.empty() && p.handChanged == 0 && (p.runs.empty() || !request_.eachRun))
            continue;
        std::stable_sort(p.runs.begin(), p.runs.end(),
                         [](const HistoryLine &a, const HistoryLine &b) {
                             return a.begin.minuteNumber() < b.begin.minuteNumber();
                         });
        const Project &project = projects_[entry.project];
        p.taktRund = project.taktRund;
        p.sumRund = project.sumRund;
        p.sameNameNumber = followed.sameNameNumber(entry.project, p.name);
        SheetPart part;
        part.rangeNames = std::move(entry.names);
        part.allNames = std::move(allNames[i]);
        part.firstMinute = entry.firstMinute;
        part.nameMinute = entry.nameMinute;
        part.unitMinute = project.unitMinute;
        part.pickedByLabel = labelled[entry.project];
        part.sheet = std::move(p);
        result.parts.push_back(std::move(part));
    }
    inRange_.clear();
    return result;
}

TimeSheet TimeSheetBuilder::finish(bool historyExists)
{
    SheetParts parts = finishParts();
    std::vector<ProjectSheet> shown;
    std::vector<bool> picked;
    shown.reserve(parts.parts.size());
    for (SheetPart &part : parts.parts) {
        ProjectSheet &p = part.sheet;
        for (std::string &name : part.rangeNames)
            if (name != p.name)
                p.earlierNames.push_back(std::move(name));
        shown.push_back(std::move(p));
        picked.push_back(part.pickedByLabel);
    }
    TimeSheet sheet = assembleTimeSheet(request_, std::move(shown), historyExists,
                                        parts.requestIsLabel ? picked : std::vector<bool>());
    sheet.linesDamaged = parts.linesDamaged;
    sheet.damagedLines = std::move(parts.damagedLines);
    return sheet;
}

TimeSheet assembleTimeSheet(const TimeSheetRequest &request, std::vector<ProjectSheet> shown,
                            bool historyExists, const std::vector<bool> &pickedByLabel)
{
    TimeSheet sheet;
    sheet.request = request;
    sheet.historyExists = historyExists;

    if (request.oneProject && historyExists) {
        // A label picks its project alone; only what is no label is looked
        // up among the range's names, apart from case and accents.
        std::vector<ProjectSheet> found;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (pickedByLabel.empty() ? matches(request, shown[i]) : pickedByLabel[i])
                found.push_back(shown[i]);
        if (found.empty()) {
            sheet.projectFound = false;
            for (ProjectSheet &p : shown) {
                p.days.clear();
                p.runs.clear();
                p.runMachines.clear();
                p.overlaps.clear();
            }
            sortForTheSheet(shown);
            sheet.rangeProjects = std::move(shown);
        }
        shown = std::move(found);
    }
    sortForTheSheet(shown);
    for (ProjectSheet &project : shown) {
        // A unit or step of 0 has no billing time (the division fails).
        try {
            project.billing =
                billingTime(int32::clamp(project.booked), project.taktRund, project.sumRund);
            project.billingKnown = true;
        } catch (const TaktomatError &) {
            project.billingKnown = false;
        }
        sheet.worked += project.worked;
        sheet.booked += project.booked;
        if (project.billingKnown)
            sheet.billing += project.billing;
    }
    sheet.projects = std::move(shown);
    return sheet;
}

DayHours dayHours(const ProjectSheet &project)
{
    std::vector<std::int64_t> worked, booked;
    worked.reserve(project.days.size());
    booked.reserve(project.days.size());
    for (const auto &[day, f] : project.days) {
        worked.push_back(f.worked);
        booked.push_back(f.booked);
    }
    return {decimalHoursOfParts(worked), decimalHoursOfParts(booked)};
}

TimeSheet computeTimeSheet(const std::string &path, const TimeSheetRequest &request)
{
    TimeSheetBuilder builder(request);
    // Every line, not only the range's: the rows and names of the projects
    // in the range follow from all the lines before it.
    HistoryReader reader(
        [&builder](const HistoryLine &line, std::uint64_t number) { builder.add(line, number); },
        [&builder](std::uint64_t number, LineDamage) { builder.damaged(number); });
    const bool exists = readHistoryFile(path, reader);
    TimeSheet sheet = builder.finish(exists);
    sheet.historyUnreadable = reader.unreadable();
    if (!reader.order().inOrder()) {
        // Not one figure of a sorted history: the rows and the sums it
        // gives are those of another history.
        TimeSheet refused;
        refused.request = sheet.request;
        refused.historyExists = true;
        refused.outOfOrder = reader.order().firstOutOfOrder();
        refused.linesDamaged = sheet.linesDamaged;
        refused.damagedLines = std::move(sheet.damagedLines);
        return refused;
    }
    return sheet;
}
