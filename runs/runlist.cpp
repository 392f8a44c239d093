#include "runlist.h"

#include "historyreader.h"
#include "taktomaterror.h"

#include <algorithm>

namespace
{

constexpr std::int64_t minutesPerDay = 1440;

} // namespace

void RunListBuilder::keepOnly(std::int64_t fromMinute, std::int64_t toMinute)
{
    windowed_ = true;
    fromMinute_ = fromMinute;
    toMinute_ = toMinute;
}

ProjectId RunListBuilder::add(const HistoryLine &line, std::uint64_t lineNumber,
                              const LineMinutes &minutes)
{
    const ProjectId project = list_.trail.add(line);
    if (project == noProject || !countsAsWork(line.kind))
        return project;
    const std::int64_t begin = minutes.begin;
    const std::int64_t end = minutes.end;
    // An empty window keeps nothing, not even a run begun before 1970 (a
    // year mistyped by hand, "1026"), whose Beginn lies before any window's
    // end.
    if (windowed_ && (fromMinute_ > toMinute_ || begin > toMinute_ || end < fromMinute_))
        return project;
    if (addsRun(line.kind)) {
        standing_.emplace(Key{project, begin, end, line.counted}, list_.runs.size());
        list_.runs.push_back({project, line, lineNumber, false});
        cancelled_.push_back(false);
        return project;
    }
    // Equal keys keep the order they came in: the first is the earliest.
    // -INT32_MIN is no count a run can have.
    const auto at = line.counted == INT32_MIN
                        ? standing_.end()
                        : standing_.find(Key{project, begin, end, -line.counted});
    if (at == standing_.end()) {
        ++list_.unmatchedCancellations;
        return project;
    }
    cancelled_[at->second] = true;
    standing_.erase(at);
    return project;
}

RunList RunListBuilder::finish()
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list_.runs.size(); ++i) {
        if (cancelled_[i])
            continue;
        Run &run = list_.runs[kept];
        if (kept != i)
            run = std::move(list_.runs[i]);
        ++kept;
        run.projectDeleted = list_.trail.projects()[run.project].deleted;
    }
    list_.runs.resize(kept);
    standing_.clear();
    cancelled_.clear();
    return std::move(list_);
}

std::vector<std::size_t> RunList::touchingDay(const CivilDate &day) const
{
    const std::int64_t from = day.dayNumber() * minutesPerDay;
    const std::int64_t to = from + minutesPerDay;
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::int64_t begin = runs[i].line.begin.minuteNumber();
        // A run of no minutes counts as the minute it stands on.
        const std::int64_t end = std::max(runs[i].line.end.minuteNumber(), begin + 1);
        if (begin < to && end > from)
            found.push_back(i);
    }
    return found;
}

RunList readRunList(const std::string &path)
{
    RunListBuilder builder;
    HistoryReader reader(
        [&builder](const HistoryLine &l, std::uint64_t number) { builder.add(l, number); },
        [&builder](std::uint64_t, LineDamage) { builder.damaged(); });
    readHistoryFile(path, reader);
    // A sorted history's runs would stand under other projects.
    if (!reader.order().inOrder())
        throw TaktomatError(outOfOrderText(reader.order().firstOutOfOrder(), path));
    return builder.finish();
}
