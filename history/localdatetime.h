#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Clock;

// A calendar day and a local wall-clock minute, as the history writes them
// ("2026-12-14 09:05"). No time zone: the history holds what the clock on the
// wall showed, and the time sheet counts the minutes between two such
// readings as they stand.

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    // Days since 1970-01-01 (negative before), for ranges and day arithmetic.
    std::int64_t dayNumber() const;
    static CivilDate fromDayNumber(std::int64_t days);

    // "2026-12-14", and for people "14.12.2026" and "14.12." (daytext.h).
    std::string iso() const;
    void appendIso(std::string &out) const;
    std::string german() const;
    std::string dayMonth() const;

    bool operator==(const CivilDate &o) const { return dayNumber() == o.dayNumber(); }
    bool operator<(const CivilDate &o) const { return dayNumber() < o.dayNumber(); }
};

struct LocalDateTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;

    // Minutes since 1970-01-01 00:00.
    std::int64_t minuteNumber() const;
    static LocalDateTime fromMinuteNumber(std::int64_t minutes);

    // "2026-12-14 09:05", and for people "09:05" and "14.12.2026 09:05".
    std::string iso() const;
    void appendIso(std::string &out) const;
    std::string hourMinute() const;
    std::string german() const;
    // The time, with the date in front when it is another day than `day`:
    // "23:30" on 13.12., "13.12. 23:30" on any other day.
    std::string textOn(const CivilDate &day) const;
    // The ISO text written at `p`, which has room for isoRoom characters;
    // returns the end (a line of the history is put together in one buffer).
    static constexpr std::size_t isoRoom = 64;
    char *putIso(char *p) const;

    // Field by field, which for real dates and times is the order of time
    // (every line of the history is checked for Ende before Beginn).
    bool operator==(const LocalDateTime &o) const
    {
        return date.year == o.date.year && date.month == o.date.month && date.day == o.date.day &&
               hour == o.hour && minute == o.minute;
    }
    bool operator<(const LocalDateTime &o) const
    {
        if (date.year != o.date.year)
            return date.year < o.date.year;
        if (date.month != o.date.month)
            return date.month < o.date.month;
        if (date.day != o.date.day)
            return date.day < o.date.day;
        return hour != o.hour ? hour < o.hour : minute < o.minute;
    }
};

// The local date and minute of a moment (seconds since 1970) by the clock's
// time zone, and the local day now.
LocalDateTime localDateTime(const Clock &clock, std::int64_t seconds);
CivilDate localToday(const Clock &clock);

int daysInMonth(int year, int month);
// A span of time for people (UTF-8): "13.12.2026 23:30–23:55", and with the
// end's day where it ends on another: "13.12.2026 23:30–14.12. 00:30".
std::string spanText(const LocalDateTime &begin, const LocalDateTime &end);

// The first and the last day of the month of `day`, and the first day of the
// month before it (any day of January 2027: 2026-12-01).
CivilDate firstOfMonth(const CivilDate &day);
CivilDate lastOfMonth(const CivilDate &day);
CivilDate monthBefore(const CivilDate &day);

// The day (CivilDate::dayNumber) of a minute (LocalDateTime::minuteNumber),
// rounded toward the past before 1970 too: minute -1 is 1969-12-31 23:59,
// day -1, not day 0.
std::int64_t dayOfMinute(std::int64_t minuteNumber);

// Strict readers: exactly "JJJJ-MM-TT", "TT.MM.JJJJ", "JJJJ-MM-TT hh:mm", with
// a real calendar day (no 2026-02-30) and a year from 1 to 9999. They return
// false and leave `out` alone on anything else.
bool parseIsoDate(std::string_view text, CivilDate &out);
bool parseGermanDate(std::string_view text, CivilDate &out);
bool parseIsoDateTime(std::string_view text, LocalDateTime &out);

// A date and time as a spreadsheet writes it back when it saves the history:
// the form above, "2026/11/02 09:54" (gnumeric), "02.11.2026 09:54" (a German
// spreadsheet), with one-digit day, month or hour ("2.11.2026 9:54"), with a
// two-digit year ("02.11.26 09:54", LibreOffice's default: 2026; always
// 2000 to 2099) and with seconds ("02.11.2026 09:54:00"; they are dropped).
// The same rules for the day as above.
bool parseSpreadsheetDateTime(std::string_view text, LocalDateTime &out);
