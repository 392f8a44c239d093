#pragma once

#include "historyline.h"
#include "localdatetime.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The time sheet "Zeitnachweis": from the run history alone, for a range of
// days and optionally one project, the minutes worked and booked per project
// and day, and per project the billing time of the range.
//
// Only run lines ("Zeitnahme", "Nachbuchung") count. A run's worked minutes
// are its counted minutes, split over the days it covers by the clock minutes
// it spent in each (23:30 to 00:30 with 60 counted: 30 and 30); its booked
// minutes (nachher − vorher) fall on the day it ended. The billing time of a
// project is up(up(booked sum, work unit), sum-rounding step) with the unit
// and step of its last line in the range, of any kind (a change by hand sets
// them for what follows).
//
// Memory grows with the (project, day) pairs of the range, never with the
// history's length. It reads the history and writes nothing.

struct TimeSheetRequest {
    CivilDate from;
    CivilDate to; // inclusive
    bool oneProject = false;
    std::string project; // Windows-1252, as in the table
};

struct DayFigures {
    std::int64_t worked = 0;
    std::int64_t booked = 0;
};

struct ProjectSheet {
    std::string name;                        // Windows-1252
    std::map<std::int64_t, DayFigures> days; // by CivilDate::dayNumber
    std::int64_t worked = 0;
    std::int64_t booked = 0;
    std::int32_t taktRund = 0;
    std::int32_t sumRund = 0;
    bool billingKnown = false; // false for a work unit or step of 0
    std::int64_t billing = 0;
};

struct TimeSheet {
    TimeSheetRequest request;
    bool historyExists = false;
    std::vector<ProjectSheet> projects; // by name (germanNameLess)
    std::int64_t worked = 0;
    std::int64_t booked = 0;
    std::int64_t billing = 0; // sum of the known billing times
    std::uint64_t linesDamaged = 0;
    std::vector<std::uint64_t> damagedLines; // the first maxDamagedListed
    static constexpr std::size_t maxDamagedListed = 100;
};

// Collects lines one by one; the file reading is kept apart so tests and the
// benchmark can feed lines directly.
class TimeSheetBuilder
{
public:
    explicit TimeSheetBuilder(const TimeSheetRequest &request);

    void add(const HistoryLine &line);
    void damaged(std::uint64_t lineNumber);
    TimeSheet finish(bool historyExists);

    // The minutes [from 00:00, to 24:00) as LocalDateTime::minuteNumber.
    std::int64_t fromMinute() const { return fromDay_ * 1440; }
    std::int64_t toMinute() const { return toDay_ * 1440 + 1439; }

private:
    TimeSheetRequest request_;
    std::int64_t fromDay_;
    std::int64_t toDay_;
    std::unordered_map<std::string, ProjectSheet> projects_;
    std::uint64_t linesDamaged_ = 0;
    std::vector<std::uint64_t> damagedLines_;
};

// The time sheet of the history at `path`; TaktomatError when the file
// exists but cannot be read.
TimeSheet computeTimeSheet(const std::string &path, const TimeSheetRequest &request);

// The decimal hours of a project's days, in the order of `days`: each column
// adds up to the project's sum as decimalHours shows it (decimalHoursOfParts).
struct DayHours {
    std::vector<std::string> worked;
    std::vector<std::string> booked;
};
DayHours dayHours(const ProjectSheet &project);

// The three forms, as UTF-8 bytes (pure functions: no file, no clock).
std::string timeSheetText(const TimeSheet &sheet);
std::string timeSheetRange(const TimeSheet &sheet); // "01.12.2026 bis 31.12.2026"
std::string timeSheetCsv(const TimeSheet &sheet);
std::string timeSheetHtml(const TimeSheet &sheet);

// What every form says where there is no history yet (UTF-8, no line end):
// "Noch kein Verlauf: taktomat-verlauf.csv gibt es noch nicht."
std::string noHistoryText();
