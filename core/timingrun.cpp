/*
 * A start copies the project's row values and sets the counter one above the booked minutes, and
 * each tick adds one. Ticks, counted minutes, billing time and minutes to book are all derived
 * from the counter, bisher, countedBefore and the rounding values.
 */
#include "timingrun.h"

#include "billing.h"
#include "int32.h"

TimingRun TimingRun::start(const projekt &p, std::int64_t now)
{
    TimingRun run;
    run.row = p.PNr;
    run.name = p.PName;
    run.bisher = p.PMinuten;
    run.TaktRund = p.TaktRund;
    run.SumRund = p.SumRund;
    run.minzaehler = int32::add(p.PMinuten, 1);
    run.startTime = now;
    run.lastTick = now;
    run.billingTime(); // a work unit or step of 0 ends the start here
    return run;
}

void TimingRun::tick(std::int64_t now)
{
    minzaehler = int32::add(minzaehler, 1);
    lastTick = now;
}

std::int32_t TimingRun::ticks() const
{
    // Bisher 7, counter 10: 10 - 8 = 2 ticks.
    return int32::sub(minzaehler, int32::add(bisher, 1));
}

std::int32_t TimingRun::countedSoFar() const
{
    // Computed in 64 bits, then passed through int32::clamp: bisher 10, countedBefore 31, counter
    // 50 gives 9.
    return int32::clamp(std::int64_t(minzaehler) - bisher - countedBefore);
}

std::int32_t TimingRun::billingTime() const
{
    return ::billingTime(minzaehler, TaktRund, SumRund);
}

std::optional<std::int32_t> TimingRun::minutesToBook() const
{
    if (minzaehler <= 0)
        return std::nullopt;
    return up(minzaehler, TaktRund);
}

std::int64_t TimingRun::bookedMinutes() const
{
    const auto booked = minutesToBook();
    return booked ? std::int64_t(*booked) - bisher : 0;
}

TimingRun TimingRun::shiftedBy(std::int64_t minutes) const
{
    TimingRun shifted = *this;
    // Both move by the same amount, so ticks() and countedSoFar() keep their values.
    shifted.bisher = int32::clamp(bisher + minutes);
    shifted.minzaehler = int32::clamp(minzaehler + minutes);
    // Moved alike, so the minutes counted since the absence began stay the same.
    if (shifted.absence)
        shifted.absence->counterAtBegin = int32::clamp(absence->counterAtBegin + minutes);
    return shifted;
}

bool Absence::operator==(const Absence &o) const
{
    return beginMs == o.beginMs && endMs == o.endMs && awayMs == o.awayMs && sleptMs == o.sleptMs &&
           counterAtBegin == o.counterAtBegin && away == o.away;
}

bool TimingRun::operator==(const TimingRun &o) const
{
    // Every field takes part, the note and the absence too.
    return row == o.row && name == o.name && bisher == o.bisher && TaktRund == o.TaktRund &&
           SumRund == o.SumRund && minzaehler == o.minzaehler && startTime == o.startTime &&
           lastTick == o.lastTick && note == o.note && countedBefore == o.countedBefore &&
           absence == o.absence;
}
