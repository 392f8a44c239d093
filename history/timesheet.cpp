#include "timesheet.h"

#include "billing.h"
#include "historyreader.h"
#include "taktomaterror.h"
#include "timeformat.h"
#include "timesheetnames.h"

#include <algorithm>
#include <limits>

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

std::int32_t clampToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TimeSheetBuilder::TimeSheetBuilder(const TimeSheetRequest &request)
    : request_(request), fromDay_(request.from.dayNumber()), toDay_(request.to.dayNumber())
{
}

void TimeSheetBuilder::add(const HistoryLine &line)
{
    if (request_.oneProject && line.name != request_.project)
        return;
    const std::int64_t begin = line.begin.minuteNumber();
    const std::int64_t end = line.end.minuteNumber();
    if (end < fromMinute() || begin > toMinute())
        return;

    const std::int64_t endDay = dayOfMinute(end);
    if (!isRunKind(line.kind)) {
        // Other kinds only set the unit and step of a project already timed.
        const auto p = projects_.find(line.name);
        if (p != projects_.end() && endDay <= toDay_) {
            p->second.taktRund = line.taktRund;
            p->second.sumRund = line.sumRund;
        }
        return;
    }

    // One look-up: the name is copied only for a project met first.
    auto at = projects_.find(line.name);
    const bool first = at == projects_.end();
    if (first) {
        at = projects_.emplace(line.name, ProjectSheet{}).first;
        at->second.name = line.name;
    }
    ProjectSheet &project = at->second;
    // A run that ends after the range still gives its unit and step to a
    // project that has no other line in it.
    if (endDay <= toDay_ || first) {
        project.taktRund = line.taktRund;
        project.sumRund = line.sumRund;
    }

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

TimeSheet TimeSheetBuilder::finish(bool historyExists)
{
    TimeSheet sheet;
    sheet.request = request_;
    sheet.historyExists = historyExists;
    sheet.linesDamaged = linesDamaged_;
    sheet.damagedLines = damagedLines_;
    // By name, as the sheet lists them.
    std::vector<ProjectSheet *> byName;
    byName.reserve(projects_.size());
    for (auto &entry : projects_)
        byName.push_back(&entry.second);
    std::sort(byName.begin(), byName.end(), [](const ProjectSheet *a, const ProjectSheet *b) {
        return germanNameLess(a->name, b->name);
    });
    for (ProjectSheet *p : byName) {
        ProjectSheet &project = *p;
        // A unit or step of 0 has no billing time (the division fails).
        try {
            project.billing =
                billingTime(clampToInt32(project.booked), project.taktRund, project.sumRund);
            project.billingKnown = true;
        } catch (const TaktomatError &) {
            project.billingKnown = false;
        }
        sheet.worked += project.worked;
        sheet.booked += project.booked;
        if (project.billingKnown)
            sheet.billing += project.billing;
        sheet.projects.push_back(std::move(project));
    }
    projects_.clear();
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
    HistoryReader reader([&builder](const HistoryLine &line, std::uint64_t) { builder.add(line); },
                         [&builder](std::uint64_t number, LineDamage) { builder.damaged(number); });
    reader.setWindow(builder.fromMinute(), builder.toMinute());
    const bool exists = readHistoryFile(path, reader);
    return builder.finish(exists);
}
