/*
 * Formats days, months, hours and minutes as zero-padded two-digit texts with snprintf, and turns
 * day numbers counted from 1970 into weekdays numbered from Monday.
 */
#include "daytext.h"

#include <cstdio>

std::string dayMonthText(int day, int month)
{
    char text[16];
    // Taking each value % 100 keeps every field short enough for the buffer.
    std::snprintf(text, sizeof text, "%02d.%02d.", day % 100, month % 100);
    return text;
}

std::string germanDateText(int day, int month, int year)
{
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day % 100, month % 100, year);
    return text;
}

std::string hourMinuteText(int hour, int minute)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour % 100, minute % 100);
    return text;
}

// Adding 7 after the first % puts negative day numbers in 0..6: day -1 gives (2 % 7 + 7) % 7 = 2,
// a Wednesday.
int weekdayOf(std::int64_t dayNumber)
{
    // Day 0 was a Thursday, weekday 3.
    return static_cast<int>(((dayNumber + 3) % 7 + 7) % 7);
}

std::string weekdayName(std::int64_t dayNumber)
{
    static const char *const names[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    return names[weekdayOf(dayNumber)];
}
