/*
 * Works out what the time chart shows without drawing it: the legend with its colours, the booked
 * minutes per legend entry and day, and the hour axis. chartBars needs the legend from
 * chartLegend, because it adds each project's minutes into the entry that entryOf names for it.
 * Negative booked minutes count as zero throughout, both for ranking projects and for the bars and
 * the axis.
 */
#include "timesheetchart.h"

#include "textcodec.h"

#include <algorithm>

namespace
{

// Twelve colours told apart at a glance (the first eight as before), and a
// grey for the projects grouped as "Übrige".
const char *const palette[] = {"#2f6db5", "#e08a1e", "#3a9d5d", "#c2413b", "#7b5ea7", "#8c6d46",
                               "#d16aa8", "#5f8f9e", "#d4b31c", "#74b3e0", "#9bbf45", "#34416b"};
// With twelve colours, a sheet of more than twelve projects keeps eleven own entries and sends the
// rest to the grey entry.
constexpr std::size_t colourCount = sizeof palette / sizeof palette[0];
const char *const othersColour = "#a0a0a0";

// The minutes that rank a project for an own colour. A day with negative booked minutes adds
// nothing.
std::int64_t chartMinutes(const ProjectSheet &p)
{
    std::int64_t sum = 0;
    for (const auto &[day, f] : p.days)
        sum += std::max<std::int64_t>(f.booked, 0);
    return sum;
}

} // namespace

ChartLegend chartLegend(const TimeSheet &sheet)
{
    const std::size_t n = sheet.projects.size();
    ChartLegend legend;
    // The default is index colourCount - 1 = 11, which is where the grey entry lands after eleven
    // own entries. With twelve or fewer projects, every index is overwritten below.
    legend.entryOf.assign(n, colourCount - 1);
    std::vector<bool> own(n, n <= colourCount);
    if (n > colourCount) {
        // The most booked first; on a tie the one listed first.
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = i;
        std::vector<std::int64_t> minutes(n);
        for (std::size_t i = 0; i < n; ++i)
            minutes[i] = chartMinutes(sheet.projects[i]);
        // stable_sort keeps the sheet's order among equal minutes. With 14 projects, the first 11
        // of order keep an own colour and the other 3 stay at entry 11.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return minutes[a] > minutes[b]; });
        for (std::size_t k = 0; k < colourCount - 1; ++k)
            own[order[k]] = true;
    }
    // Colours in the sheet's order, "Übrige" last.
    for (std::size_t i = 0; i < n; ++i) {
        if (!own[i])
            continue;
        legend.entryOf[i] = legend.entries.size();
        // The colour is picked by the entry's position, so own entries take the first palette
        // colours in sheet order, not in order of rank.
        legend.entries.push_back(
            {cp1252ToUtf8(projectLabel(sheet.projects[i])), palette[legend.entries.size()], false});
    }
    if (n > colourCount)
        legend.entries.push_back({"\xC3\x9C"
                                  "brige",
                                  othersColour, true});
    return legend;
}

std::vector<std::map<std::int64_t, std::int64_t>> chartBars(const TimeSheet &sheet,
                                                            const ChartLegend &legend)
{
    std::vector<std::map<std::int64_t, std::int64_t>> bars(legend.entries.size());
    for (std::size_t i = 0; i < sheet.projects.size(); ++i)
        for (const auto &[day, f] : sheet.projects[i].days)
            if (f.booked > 0)
                bars[legend.entryOf[i]][day] += f.booked;
    return bars;
}

ChartAxis chartAxis(const TimeSheet &sheet)
{
    std::map<std::int64_t, std::int64_t> totals;
    for (const ProjectSheet &p : sheet.projects)
        for (const auto &[day, f] : p.days)
            totals[day] += std::max<std::int64_t>(f.booked, 0);
    // Starting at 60 gives an empty sheet a one-hour axis.
    std::int64_t most = 60;
    for (const auto &[day, total] : totals)
        most = std::max(most, total);
    // Whole hours on the axis, at most eight lines.
    ChartAxis axis;
    // Example: a busiest day of 610 minutes gives 11 hours and a step of (11+7)/8 = 2. The hours
    // then round up to 12, so lines are drawn at 0, 2, …, 12, seven in all.
    axis.hours = (most + 59) / 60;
    axis.step = (axis.hours + 7) / 8;
    axis.hours = (axis.hours + axis.step - 1) / axis.step * axis.step;
    return axis;
}
