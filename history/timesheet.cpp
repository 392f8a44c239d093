#include "timesheet.h"

#include "billing.h"
#include "historyreader.h"
#include "int32.h"
#include "taktomaterror.h"
#include "timeformat.h"
#include "timesheetnames.h"

#include <algorithm>

namespace
{

// counted * part / whole, rounded down, without overflow.
std::int64_t share(std::int64_t counted, std::int64_t part, std::int64_t whole)
{
    const __int128 p = static_cast<__int128>(counted) * part;
    __int128 q = p / whole;
    if (p % whole != 0 && p < 0)
        --q;
    return static_cast<std::int64_t>(q);
}

// A row this far past every row the history has shown (a line edited by
// hand) would cost memory for each row between: such a line goes by its
// name, as a line without a row does.
constexpr std::size_t maxRowGap = 65536;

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
    if (project.sameNameNumber <= 1)
        return project.name;
    return project.name + " (" + std::to_string(project.sameNameNumber) + ")";
}

TimeSheetBuilder::TimeSheetBuilder(const TimeSheetRequest &request)
    : request_(request), fromDay_(request.from.dayNumber()), toDay_(request.to.dayNumber())
{
}

std::size_t TimeSheetBuilder::newProject(const std::string &name)
{
    projects_.emplace_back();
    projects_.back().name = name;
    return projects_.size() - 1;
}

std::size_t TimeSheetBuilder::projectOf(const HistoryLine &line, bool &isNew)
{
    isNew = false;
    const auto r = static_cast<std::size_t>(line.row);
    if (line.row < 1 || r > rows_.size() + maxRowGap) {
        const auto at = rowless_.find(line.name);
        if (at != rowless_.end())
            return at->second;
        isNew = true;
        const std::size_t id = newProject(line.name);
        rowless_.emplace(line.name, id);
        return id;
    }
    if (r > rows_.size())
        rows_.resize(r, none);
    // "Neu" brings a project of its own, even into a row the history still
    // holds (a deletion whose line was lost); any other line takes the row's.
    if (rows_[r - 1] == none || line.kind == HistoryKind::New) {
        isNew = true;
        rows_[r - 1] = newProject(line.name);
    }
    return rows_[r - 1];
}

void TimeSheetBuilder::add(const HistoryLine &line)
{
    bool isNew = false;
    const std::size_t id = projectOf(line, isNew);
    const std::int64_t begin = line.begin.minuteNumber();
    const std::int64_t end = line.end.minuteNumber();
    const std::int64_t endDay = dayOfMinute(end);
    const bool inWindow = end >= fromMinute() && begin <= toMinute();

    if (inWindow && projects_[id].inRange == none) {
        InRange entry;
        entry.project = id;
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
    if (endDay <= toDay_ || !project.unitKnown) {
        project.taktRund = line.taktRund;
        project.sumRund = line.sumRund;
        project.unitKnown = true;
    }
    if (line.kind == HistoryKind::Deletion) {
        // The rows below move up by one, as in the table.
        const auto r = static_cast<std::size_t>(line.row);
        if (line.row >= 1 && r <= rows_.size() && rows_[r - 1] == id)
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(r - 1));
        else
            rowless_.erase(line.name);
    }
    if (!inWindow)
        return;

    InRange &entry = inRange_[project.inRange];
    if (std::find(entry.names.begin(), entry.names.end(), line.name) == entry.names.end())
        entry.names.push_back(line.name);
    entry.sheet.name = line.name;
    if (line.kind == HistoryKind::New || line.kind == HistoryKind::Change)
        entry.sheet.handChanged += line.booked();
    if (!countsAsWork(line.kind))
        return;
    entry.runs = true;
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

bool TimeSheetBuilder::matches(const ProjectSheet &project, bool folded) const
{
    const auto same = [&](const std::string &name) {
        return folded ? foldedName(name) == foldedName(request_.project) : name == request_.project;
    };
    return same(project.name) || same(projectLabel(project)) ||
           std::any_of(project.earlierNames.begin(), project.earlierNames.end(), same);
}

TimeSheet TimeSheetBuilder::finish(bool historyExists)
{
    TimeSheet sheet;
    sheet.request = request_;
    sheet.historyExists = historyExists;
    sheet.linesDamaged = linesDamaged_;
    sheet.damagedLines = damagedLines_;

    // The projects with runs or changes by hand in the range, in the order
    // first met there.
    std::vector<ProjectSheet> shown;
    std::unordered_map<std::string, int> sameName;
    for (InRange &entry : inRange_) {
        if (!entry.runs && entry.sheet.handChanged == 0)
            continue;
        ProjectSheet &p = entry.sheet;
        const Project &project = projects_[entry.project];
        p.taktRund = project.taktRund;
        p.sumRund = project.sumRund;
        for (std::string &name : entry.names)
            if (name != p.name)
                p.earlierNames.push_back(std::move(name));
        p.sameNameNumber = ++sameName[p.name];
        shown.push_back(std::move(p));
    }
    inRange_.clear();

    if (request_.oneProject && historyExists) {
        // Exactly first; only where no name is the same, apart from case
        // and accents.
        std::vector<ProjectSheet> found;
        for (const bool folded : {false, true}) {
            for (const ProjectSheet &p : shown)
                if (matches(p, folded))
                    found.push_back(p);
            if (!found.empty())
                break;
        }
        if (found.empty()) {
            sheet.projectFound = false;
            for (ProjectSheet &p : shown)
                p.days.clear();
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
    const bool exists = readHistory(
        path, [&builder](const HistoryLine &line, std::uint64_t) { builder.add(line); },
        [&builder](std::uint64_t number, LineDamage) { builder.damaged(number); });
    return builder.finish(exists);
}
