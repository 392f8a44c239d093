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
    const LineMinutes minutes(line);
    const ProjectId id = runs_.add(line, lineNumber, minutes);
    // A line of no row: no project, and no sum of the table counts it.
    if (id == noProject)
        return;
    // A project met for the first time gets the next number.
    const bool isNew = id >= projects_.size();
    if (isNew)
        projects_.resize(id + 1);

    const std::int64_t begin = minutes.begin;
    const std::int64_t end = minutes.end;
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
        addRun(line, begin, end, entry.sheet);
}

std::map<std::int64_t, DayFigures> runDays(const HistoryLine &run, std::int64_t fromDay,
                                           std::int64_t toDay)
{
    std::map<std::int64_t, DayFigures> days;
    const std::int64_t begin = run.begin.minuteNumber();
    const std::int64_t end = run.end.minuteNumber();
    const std::int64_t endDay = dayOfMinute(end);
    const std::int64_t clock = end - begin;
    const auto workedOn = [&](std::int64_t d) {
        const std::int64_t from = std::max(begin, d * 1440) - begin;
        const std::int64_t to = std::min(end, (d + 1) * 1440) - begin;
        return share(run.counted, to, clock) - share(run.counted, from, clock);
    };
    if (clock == 0 || (dayOfMinute(begin) == endDay && dayOfMinute(end - 1) == endDay)) {
        // Most runs: within the day they are booked on, worked all on it
        // (a run of no clock minutes always is).
        if (endDay >= fromDay && endDay <= toDay)
            days[endDay] = {run.counted, run.booked()};
        return days;
    }

    // Worked minutes only for the days of the range (a damaged year-long run
    // costs no more).
    const std::int64_t lastDay = dayOfMinute(end - 1);
    for (std::int64_t d = std::max(dayOfMinute(begin), fromDay); d <= std::min(lastDay, toDay); ++d)
        if (const std::int64_t worked = workedOn(d))
            days[d].worked += worked;

    if (endDay < fromDay || endDay > toDay)
        return days;
    // 09.11. 23:00 to 10.11. 01:00, 121 counted, 135 booked: 60 and 61
    // worked, so 67 and 68 booked; from 30.11. 23:30 to 01.12. 00:30 the
    // November part books in December, where it always did, so no month's
    // total changes.
    const CivilDate endDate = CivilDate::fromDayNumber(endDay);
    const std::int64_t monthStart = CivilDate{endDate.year, endDate.month, 1}.dayNumber();
    const std::int64_t spreadFrom = std::max(dayOfMinute(begin), monthStart);
    std::vector<std::int64_t> weights;
    for (std::int64_t d = spreadFrom; d <= endDay; ++d)
        weights.push_back(d <= lastDay ? workedOn(d) : 0);
    const std::vector<std::int64_t> booked = spreadInProportion(run.booked(), weights);
    for (std::size_t i = 0; i < booked.size(); ++i) {
        const std::int64_t d = spreadFrom + static_cast<std::int64_t>(i);
        if (booked[i] != 0 && d >= fromDay)
            days[d].booked += booked[i];
    }
    return days;
}

void TimeSheetBuilder::addRun(const HistoryLine &line, std::int64_t begin, std::int64_t end,
                              ProjectSheet &project)
{
    const std::int64_t endDay = dayOfMinute(end);
    if (endDay <= toDay_ && dayOfMinute(begin) == endDay && endDay >= fromDay_) {
        // The common run of one day, without a map of its own.
        DayFigures &day = project.days[endDay];
        day.worked += line.counted;
        day.booked += line.booked();
        project.worked += line.counted;
        project.booked += line.booked();
        return;
    }
    for (const auto &[d, f] : runDays(line, fromDay_, toDay_)) {
        DayFigures &day = project.days[d];
        day.worked += f.worked;
        day.booked += f.booked;
        project.worked += f.worked;
        project.booked += f.booked;
    }
}

RunShare TimeSheetBuilder::shareOf(const HistoryLine &run) const
{
    RunShare s;
    for (const auto &[d, f] : runDays(run, fromDay_, toDay_)) {
        s.worked += f.worked;
        s.booked += f.booked;
    }
    s.partial = s.worked != run.counted || s.booked != run.booked();
    return s;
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
        for (const HistoryLine &run : p.runs)
            p.runShares.push_back(shareOf(run));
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
                p.runShares.clear();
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
    // The hours shown: each project's sums add up to the totals'.
    std::vector<std::int64_t> worked, booked, billing;
    for (const ProjectSheet &p : shown) {
        worked.push_back(p.worked);
        booked.push_back(p.booked);
        billing.push_back(p.billingKnown ? p.billing : 0);
    }
    sheet.workedShown = roundedHundredths(sheet.worked);
    sheet.bookedShown = roundedHundredths(sheet.booked);
    sheet.billingShown = roundedHundredths(sheet.billing);
    const auto workedShown = hundredthsOfParts(worked, sheet.workedShown);
    const auto bookedShown = hundredthsOfParts(booked, sheet.bookedShown);
    const auto billingShown = hundredthsOfParts(billing, sheet.billingShown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i].workedShown = workedShown[i];
        shown[i].bookedShown = bookedShown[i];
        shown[i].billingShown = billingShown[i];
    }
    sheet.projects = std::move(shown);
    return sheet;
}

std::vector<WeekFigures> weekFigures(const ProjectSheet &project, const TimeSheetRequest &range)
{
    const std::int64_t from = range.from.dayNumber();
    const std::int64_t to = range.to.dayNumber();
    std::vector<WeekFigures> weeks;
    for (const auto &[day, f] : project.days) {
        // Day 0, 1 January 1970, was a Thursday; a week's Monday is 3 days
        // before its Thursday, whose year and day of the year give the week.
        const std::int64_t monday = day - ((day + 3) % 7 + 7) % 7;
        if (weeks.empty() || weeks.back().firstDay < monday) {
            const CivilDate thursday = CivilDate::fromDayNumber(monday + 3);
            WeekFigures w;
            w.week =
                static_cast<int>((monday + 3 - CivilDate{thursday.year, 1, 1}.dayNumber()) / 7 + 1);
            w.firstDay = std::max(monday, from);
            w.lastDay = std::min(monday + 6, to);
            weeks.push_back(w);
        }
        weeks.back().worked += f.worked;
        weeks.back().booked += f.booked;
    }
    return weeks;
}

WeekFigures weekOfRuns(const RunList &list, const CivilDate &day)
{
    const std::int64_t d = day.dayNumber();
    WeekFigures w;
    w.firstDay = d - ((d + 3) % 7 + 7) % 7;
    w.lastDay = w.firstDay + 6;
    const CivilDate thursday = CivilDate::fromDayNumber(w.firstDay + 3);
    w.week =
        static_cast<int>((w.firstDay + 3 - CivilDate{thursday.year, 1, 1}.dayNumber()) / 7 + 1);
    for (const Run &run : list.runs)
        for (const auto &[runDay, f] : runDays(run.line, w.firstDay, w.lastDay)) {
            w.worked += f.worked;
            w.booked += f.booked;
        }
    return w;
}

std::string weekText(const WeekFigures &week)
{
    return "KW " + std::to_string(week.week);
}

std::string weekDaysText(const WeekFigures &week)
{
    const std::string first = CivilDate::fromDayNumber(week.firstDay).german().substr(0, 6);
    if (week.lastDay == week.firstDay)
        return first;
    return first + "\xE2\x80\x93" + CivilDate::fromDayNumber(week.lastDay).german().substr(0, 6);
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
    DayHours hours;
    for (const std::int64_t h : hundredthsOfParts(worked, project.workedShown))
        hours.worked.push_back(hundredthsText(h));
    for (const std::int64_t h : hundredthsOfParts(booked, project.bookedShown))
        hours.booked.push_back(hundredthsText(h));
    return hours;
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
