#pragma once

#include <cstdint>
#include <string>

// Days, times and weekdays as the program writes them for people, in one
// place: the away question, the time sheet and the "Verlauf" window use
// these (history's CivilDate and LocalDateTime for their texts). Two digits
// for day, month, hour and minute, so columns of them line up.
// What a file holds ("2026-11-09 09:05") is history's, not a text for people.

// "09.11."
std::string dayMonthText(int day, int month);
// "09.11.2026"
std::string germanDateText(int day, int month, int year);
// "09:05"
std::string hourMinuteText(int hour, int minute);

// The weekday of a day counted from 1970-01-01 (day 0, a Thursday), negative
// before: 0 for Monday to 6 for Sunday.
int weekdayOf(std::int64_t dayNumber);
// "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So".
std::string weekdayName(std::int64_t dayNumber);
