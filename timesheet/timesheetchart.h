#pragma once

#include "timesheet.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The chart of the sheet's page and PDF: booked minutes per day as stacked
// bars, one colour per project. Only what is drawn is worked out here; the
// page writes it as SVG, the PDF paints it.

// The chart's legend: one entry per project, each in a colour of its own;
// past twelve projects the eleven with the most booked minutes keep theirs
// and the smallest share one entry, "Übrige".
struct ChartLegend {
    struct Entry {
        std::string name;   // UTF-8
        const char *colour; // "#2f6db5"
        bool others;        // "Übrige"
    };
    std::vector<Entry> entries;
    std::vector<std::size_t> entryOf; // by the sheet's project index
};
ChartLegend chartLegend(const TimeSheet &sheet);

// Each legend entry's booked minutes per day (the projects of "Übrige" added),
// by CivilDate::dayNumber; days with nothing booked left out.
std::vector<std::map<std::int64_t, std::int64_t>> chartBars(const TimeSheet &sheet,
                                                            const ChartLegend &legend);

// The hour axis: whole hours up to the busiest day (at least one), in steps
// that give at most eight lines.
struct ChartAxis {
    std::int64_t hours = 1;
    std::int64_t step = 1;
};
ChartAxis chartAxis(const TimeSheet &sheet);
