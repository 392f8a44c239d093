#include "absence.h"

#include "clock.h"
#include "daytext.h"
#include "int32.h"

#include <algorithm>
#include <limits>

namespace
{

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::int64_t seconds(std::int64_t ms)
{
    return floorDiv(ms, 1000);
}

// The minute every start counts: the counter never goes below it.
std::int32_t floorOf(const TimingRun &run)
{
    return int32::add(run.bisher, 1);
}

// A stretch still away ends at `atMs` (never before it began).
void endStretch(Absence &a, std::int64_t atMs)
{
    if (!a.away)
        return;
    const std::int64_t at = std::max(atMs, a.endMs);
    a.awayMs += at - a.endMs;
    a.endMs = at;
    a.away = false;
}

std::string hhmm(const std::tm &t)
{
    return hourMinuteText(t.tm_hour, t.tm_min);
}

std::string dayMonth(const std::tm &t)
{
    return dayMonthText(t.tm_mday, t.tm_mon + 1);
}

} // namespace

std::int32_t AbsenceRules::wholeMinutes(std::int64_t ms) const
{
    if (ms <= 0 || minuteMs <= 0)
        return 0;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(ms / minuteMs, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t awayMinutes(const Absence &a, const AbsenceRules &rules)
{
    return rules.wholeMinutes(a.awayMs);
}

std::int32_t countedMinutes(const Absence &a, const AbsenceRules &rules)
{
    return rules.wholeMinutes(a.awayMs - a.sleptMs);
}

std::int32_t sleptMinutes(const Absence &a, const AbsenceRules &rules)
{
    return rules.wholeMinutes(a.sleptMs);
}

bool absenceBegins(std::optional<TimingRun> &run, std::int64_t sinceMs, std::int64_t nowMs,
                   const AbsenceRules &rules)
{
    if (!run)
        return false;
    if (run->absence) {
        Absence &a = *run->absence;
        if (a.away)
            return false; // still the same stretch
        // A second absence while the question is open: one question for
        // both. The minutes between them (the user was back) stay counted.
        a.endMs = std::max(sinceMs, a.endMs);
        a.away = true;
        return true;
    }
    Absence a;
    a.beginMs = a.endMs = sinceMs;
    // The ticks since the last input counted already: away since 12:03,
    // threshold passed at 12:13:20 with the counter at 204: 194 at 12:03.
    a.counterAtBegin =
        std::max(floorOf(*run), int32::sub(run->minzaehler, rules.wholeMinutes(nowMs - sinceMs)));
    run->absence = a;
    return true;
}

bool sleepNoticed(std::optional<TimingRun> &run, std::int64_t beginMs, std::int64_t sleptMs,
                  const AbsenceRules &rules)
{
    if (!run || sleptMs <= 0)
        return false;
    if (run->absence && run->absence->away) {
        run->absence->sleptMs += sleptMs;
        return true;
    }
    if (sleptMs < rules.thresholdMs())
        return false;
    if (run->absence) {
        // While the question is open: it grows by the sleep.
        Absence &a = *run->absence;
        a.awayMs += sleptMs;
        a.sleptMs += sleptMs;
        a.endMs = std::max(a.endMs, beginMs + sleptMs);
        return true;
    }
    Absence a;
    a.beginMs = beginMs;
    a.endMs = beginMs + sleptMs;
    a.awayMs = a.sleptMs = sleptMs;
    a.counterAtBegin = run->minzaehler; // no tick counted since it began
    a.away = false;
    run->absence = a;
    return true;
}

bool absenceEnds(std::optional<TimingRun> &run, std::int64_t atMs)
{
    if (!run || !run->absence || !run->absence->away)
        return false;
    endStretch(*run->absence, atMs);
    return true;
}

bool questionOpen(const std::optional<TimingRun> &run)
{
    return run && run->absence && !run->absence->away;
}

std::string absenceQuestion(const Absence &a, const Clock &clock, const AbsenceRules &rules)
{
    const std::tm from = clock.localTime(seconds(a.beginMs));
    const std::tm to = clock.localTime(seconds(a.endMs));
    const bool sameDay = from.tm_year == to.tm_year && from.tm_yday == to.tm_yday;
    const std::int32_t minutes = awayMinutes(a, rules);
    return std::string("Abwesend ") + (sameDay ? "von " : "vom " + dayMonth(from) + " ") +
           hhmm(from) + " bis " + (sameDay ? "" : dayMonth(to) + " ") + hhmm(to) + " (" +
           std::to_string(minutes) + (minutes == 1 ? " Minute)." : " Minuten).");
}

AbsenceDecision decideAbsence(const TimingRun &run, AbsenceAnswer answer, const AbsenceRules &rules,
                              std::int64_t nowMs)
{
    AbsenceDecision d;
    d.run = run;
    if (!run.absence)
        return d;
    Absence a = *run.absence;
    endStretch(a, nowMs);
    TimingRun &r = d.run;
    r.absence.reset();
    // An absence that began before the run (the last input came before its
    // start) is cut at the start: the run had nothing before it.
    const std::int64_t begin = std::max(r.startTime, seconds(a.beginMs));

    switch (answer) {
    case AbsenceAnswer::Count:
        // The idle minutes are in the count already; the ticks missed the
        // slept ones.
        r.minzaehler = int32::add(r.minzaehler, sleptMinutes(a, rules));
        break;
    case AbsenceAnswer::Drop: {
        r.minzaehler = std::max(floorOf(r), int32::sub(r.minzaehler, countedMinutes(a, rules)));
        // The part before the absence, with the minutes counted up to its
        // beginning; the part after it books the whole run when it ends.
        if (begin > r.startTime) {
            const std::int64_t left = r.countedSoFar();
            const std::int64_t before = std::int64_t(a.counterAtBegin) - r.bisher - r.countedBefore;
            const auto counted = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(before, 0, std::max<std::int64_t>(left, 0)));
            d.partBefore = AbsenceDecision::Part{r.startTime, begin, counted};
            r.countedBefore = int32::add(r.countedBefore, counted);
        }
        r.startTime = std::max(r.startTime, seconds(a.endMs));
        r.lastTick = std::max(r.lastTick, r.startTime);
        break;
    }
    case AbsenceAnswer::DropAndEnd:
        r.minzaehler = std::max(floorOf(r), std::min(a.counterAtBegin, r.minzaehler));
        d.ends = true;
        d.end = begin;
        r.lastTick = begin;
        r = runAtItsEnd(r, d.end, rules);
        break;
    }
    return d;
}

TimingRun runAtItsEnd(const TimingRun &run, std::int64_t end, const AbsenceRules &rules)
{
    TimingRun r = run;
    if (r.countedBefore <= 0 || rules.minuteMs <= 0)
        return r;
    // The minutes as the ticks count them: clock minutes, or the fast-tick
    // build's 200 ms.
    const auto minuteOf = [&rules](std::int64_t s) {
        const __int128 ms = static_cast<__int128>(s) * 1000;
        const __int128 q = ms / rules.minuteMs;
        return ms % rules.minuteMs < 0 ? q - 1 : q;
    };
    if (minuteOf(end) > minuteOf(r.startTime))
        return r;
    r.minzaehler = std::min(r.minzaehler, int32::add(r.bisher, r.countedBefore));
    return r;
}

AbsenceDecision settleAtSessionSave(const TimingRun &run, const AbsenceRules &rules,
                                    std::int64_t nowMs)
{
    return decideAbsence(run, AbsenceAnswer::Drop, rules, nowMs);
}

AbsenceDecision settleAtBooking(const TimingRun &run, const AbsenceRules &rules, std::int64_t endMs)
{
    if (run.absence && run.absence->away)
        return decideAbsence(run, AbsenceAnswer::DropAndEnd, rules, endMs);
    AbsenceDecision d = decideAbsence(run, AbsenceAnswer::Drop, rules, endMs);
    d.ends = true;
    d.end = std::max(d.run.startTime, seconds(endMs));
    d.run = runAtItsEnd(d.run, d.end, rules);
    return d;
}
