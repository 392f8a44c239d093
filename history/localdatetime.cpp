#include "localdatetime.h"

#include "clock.h"
#include "daytext.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{

// Howard Hinnant's days-from-civil: exact for the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool digits(std::string_view text, std::size_t pos, std::size_t count, int &value)
{
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool validDate(int y, int m, int d)
{
    // Every month has 28 days: the length of the month only for the days
    // after them.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
           (d <= 28 || d <= daysInMonth(y, m));
}

} // namespace

LocalDateTime localDateTime(const Clock &clock, std::int64_t seconds)
{
    const std::tm tm = clock.localTime(seconds);
    LocalDateTime t;
    t.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    return t;
}

CivilDate localToday(const Clock &clock)
{
    return localDateTime(clock, clock.now()).date;
}

std::int64_t dayOfMinute(std::int64_t minuteNumber)
{
    return minuteNumber / 1440 - (minuteNumber % 1440 < 0);
}

int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return 29;
    return days[month - 1];
}

CivilDate firstOfMonth(const CivilDate &day)
{
    return {day.year, day.month, 1};
}

CivilDate lastOfMonth(const CivilDate &day)
{
    return {day.year, day.month, daysInMonth(day.year, day.month)};
}

CivilDate monthBefore(const CivilDate &day)
{
    return day.month == 1 ? CivilDate{day.year - 1, 12, 1} : CivilDate{day.year, day.month - 1, 1};
}

std::int64_t CivilDate::dayNumber() const
{
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

CivilDate CivilDate::fromDayNumber(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    CivilDate date;
    date.year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    date.month = static_cast<int>(m);
    date.day = static_cast<int>(d);
    return date;
}

namespace
{

// `value` in `width` digits with leading zeros, as "%0*d" gives it, written
// at `p`, which has room for 12 characters; returns the end. Without printf,
// and the caller appends a whole date at once, since a table's worth of
// history lines writes two dates each.
// "00", "01", … "99" one after the other: a two-digit field is one lookup.
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

char *putPair(char *p, int value)
{
    const char *pair = digitPairs.data() + 2 * value;
    p[0] = pair[0];
    p[1] = pair[1];
    return p + 2;
}

char *putDigits(char *p, int value, int width)
{
    if (value < 0) // never from a clock or a good line
        return p + std::snprintf(p, 12, "%0*d", width, value);
    // The fields of every date and time: a month, a day, an hour, a minute,
    // a year of four digits.
    if (width == 2 && value < 100)
        return putPair(p, value);
    if (width == 4 && value < 10000)
        return putPair(putPair(p, value / 100), value % 100);
    // The digits from the last, in one pass, then the zeros in front.
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count < width)
        digits[count++] = '0';
    while (count > 0)
        *p++ = digits[--count];
    return p;
}

// "JJJJ-MM-TT" at `p` (room for 36 characters); returns the end.
char *putIsoDate(char *p, const CivilDate &date)
{
    p = putDigits(p, date.year, 4);
    *p++ = '-';
    p = putDigits(p, date.month, 2);
    *p++ = '-';
    return putDigits(p, date.day, 2);
}

} // namespace

void CivilDate::appendIso(std::string &out) const
{
    char text[40];
    out.append(text, putIsoDate(text, *this));
}

std::string CivilDate::iso() const
{
    std::string text;
    appendIso(text);
    return text;
}

std::string CivilDate::german() const
{
    return germanDateText(day, month, year);
}

std::string CivilDate::dayMonth() const
{
    return dayMonthText(day, month);
}

std::int64_t LocalDateTime::minuteNumber() const
{
    return date.dayNumber() * 1440 + hour * 60 + minute;
}

LocalDateTime LocalDateTime::fromMinuteNumber(std::int64_t minutes)
{
    LocalDateTime t;
    const std::int64_t day = dayOfMinute(minutes);
    const std::int64_t rest = minutes - day * 1440;
    t.date = CivilDate::fromDayNumber(day);
    t.hour = static_cast<int>(rest / 60);
    t.minute = static_cast<int>(rest % 60);
    return t;
}

char *LocalDateTime::putIso(char *p) const
{
    p = putIsoDate(p, date);
    *p++ = ' ';
    p = putDigits(p, hour, 2);
    *p++ = ':';
    return putDigits(p, minute, 2);
}

void LocalDateTime::appendIso(std::string &out) const
{
    char text[isoRoom];
    out.append(text, putIso(text));
}

std::string LocalDateTime::iso() const
{
    std::string text;
    appendIso(text);
    return text;
}

std::string LocalDateTime::hourMinute() const
{
    return hourMinuteText(hour, minute);
}

std::string LocalDateTime::german() const
{
    return date.german() + " " + hourMinute();
}

std::string spanText(const LocalDateTime &begin, const LocalDateTime &end)
{
    return begin.german() + "\xE2\x80\x93" + end.textOn(begin.date);
}

std::string LocalDateTime::textOn(const CivilDate &day) const
{
    return date == day ? hourMinute() : date.dayMonth() + " " + hourMinute();
}

bool parseIsoDate(std::string_view text, CivilDate &out)
{
    int y, m, d;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, y) ||
        !digits(text, 5, 2, m) || !digits(text, 8, 2, d) || !validDate(y, m, d))
        return false;
    out = CivilDate{y, m, d};
    return true;
}

bool parseGermanDate(std::string_view text, CivilDate &out)
{
    int y, m, d;
    if (text.size() != 10 || text[2] != '.' || text[5] != '.' || !digits(text, 0, 2, d) ||
        !digits(text, 3, 2, m) || !digits(text, 6, 4, y) || !validDate(y, m, d))
        return false;
    out = CivilDate{y, m, d};
    return true;
}

bool parseIsoDateTime(std::string_view text, LocalDateTime &out)
{
    // "JJJJ-MM-TT hh:mm". Every line of the history holds two: the marks and
    // the twelve digits are checked at their fixed places all at once, then
    // read from there.
    if (text.size() != 16)
        return false;
    // A byte that is no digit gives a value above 9 (below '0' it wraps).
    const auto digit = [&text](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(text[i])) - unsigned{'0'};
    };
    const unsigned y1 = digit(0), y2 = digit(1), y3 = digit(2), y4 = digit(3), m1 = digit(5),
                   m2 = digit(6), d1 = digit(8), d2 = digit(9), h1 = digit(11), h2 = digit(12),
                   i1 = digit(14), i2 = digit(15);
    if (std::max({y1, y2, y3, y4, m1, m2, d1, d2, h1, h2, i1, i2}) > 9 || text[4] != '-' ||
        text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return false;
    const int y = static_cast<int>(((y1 * 10 + y2) * 10 + y3) * 10 + y4),
              m = static_cast<int>(m1 * 10 + m2), d = static_cast<int>(d1 * 10 + d2),
              h = static_cast<int>(h1 * 10 + h2), mi = static_cast<int>(i1 * 10 + i2);
    if (!validDate(y, m, d) || h > 23 || mi > 59)
        return false;
    out.date = CivilDate{y, m, d};
    out.hour = h;
    out.minute = mi;
    return true;
}

namespace
{

// From 1 to `most` digits at `pos`, at least `least` of them, and no digit
// after them.
bool readNumber(std::string_view text, std::size_t &pos, std::size_t least, std::size_t most,
                int &value)
{
    const auto isDigit = [&text](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9';
    };
    std::size_t count = 0;
    value = 0;
    for (; count < most && isDigit(pos); ++count, ++pos)
        value = value * 10 + (text[pos] - '0');
    return count >= least && !isDigit(pos);
}

bool skip(std::string_view text, std::size_t &pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

} // namespace

bool parseSpreadsheetDateTime(std::string_view text, LocalDateTime &out)
{
    if (parseIsoDateTime(text, out))
        return true;
    std::size_t pos = 0;
    int y, m, d, first;
    if (!readNumber(text, pos, 1, 4, first))
        return false;
    if (pos == 4) {
        // "2026-11-02" or "2026/11/02": the same mark twice.
        const char mark = pos < text.size() ? text[pos] : '\0';
        y = first;
        if ((mark != '-' && mark != '/') || !skip(text, pos, mark) ||
            !readNumber(text, pos, 1, 2, m) || !skip(text, pos, mark) ||
            !readNumber(text, pos, 1, 2, d))
            return false;
    } else {
        // "02.11.2026", "2.11.2026", and "02.11.26" as LibreOffice writes
        // the date by default: a history holds no day before 2000, so a
        // two-digit year is one of this century.
        d = first;
        if (pos > 2 || !skip(text, pos, '.') || !readNumber(text, pos, 1, 2, m) ||
            !skip(text, pos, '.'))
            return false;
        const std::size_t yearAt = pos;
        if (!readNumber(text, pos, 2, 4, y) || (pos - yearAt != 2 && pos - yearAt != 4))
            return false;
        if (pos - yearAt == 2)
            y += 2000;
    }
    int h, mi, s = 0;
    if (!skip(text, pos, ' ') || !readNumber(text, pos, 1, 2, h) || !skip(text, pos, ':') ||
        !readNumber(text, pos, 2, 2, mi))
        return false;
    if (pos < text.size() && (!skip(text, pos, ':') || !readNumber(text, pos, 2, 2, s)))
        return false;
    if (pos != text.size() || !validDate(y, m, d) || h > 23 || mi > 59 || s > 59)
        return false;
    out.date = CivilDate{y, m, d};
    out.hour = h;
    out.minute = mi;
    return true;
}
