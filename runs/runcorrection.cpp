/*
 * Builds the history lines for corrections of a timing run without touching earlier lines. Each
 * operation checks its input, works out counted and booked minutes, and feeds Chain. Chain writes
 * the lines so that each line's vorher is the previous line's nachher, starting from the row's
 * minutes now. Booked minutes come from bookedByRule, which sets up a TimingRun and asks it. The
 * file also holds helpers for the running run and for runs typed in by hand: moving a start back,
 * asking about long runs and finding overlaps.
 */
#include "runcorrection.h"

#include "int32.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timingrun.h"

#include <algorithm>

namespace
{

std::int64_t span(const LocalDateTime &begin, const LocalDateTime &end)
{
    // Negative when end lies before begin; callers that need order check it separately.
    return end.minuteNumber() - begin.minuteNumber();
}

void checkOrder(const LocalDateTime &begin, const LocalDateTime &end)
{
    if (end < begin)
        throw TaktomatError("Das Ende liegt vor dem Beginn.");
}

// Appends the lines of one correction, each from the row's minutes the one
// before left.
class Chain
{
public:
    // m_now is held by reference, so the ProjectNow must outlive the Chain; the result starts at
    // the row's current minutes.
    explicit Chain(const ProjectNow &now) : m_now(now) { m_result.minutes = now.minutes; }

    // A line of `kind` for `like`'s times, unit, step and note, counting
    // `counted` and booking `booked`.
    void add(HistoryKind kind, const HistoryLine &like, std::int32_t counted, std::int32_t booked)
    {
        HistoryLine l = like;
        l.kind = kind;
        // Row and name always come from now, not from like, so the lines go to the row as it
        // stands today even if the run was written under another row or name.
        l.row = m_now.row;
        l.name = m_now.name;
        l.counted = counted;
        l.before = m_result.minutes;
        l.after = int32::add(l.before, booked);
        // This line's nachher becomes the next line's vorher, which keeps nachher − vorher summing
        // to the row's minutes.
        m_result.minutes = l.after;
        m_result.lines.push_back(std::move(l));
    }
    // The Storno of `run`: its count negated, what it booked taken off.
    void cancel(const HistoryLine &run)
    {
        // A negated count, with before − after as the booking, makes the Storno undo exactly what
        // the run added to the row.
        add(HistoryKind::Cancellation, run, int32::sub(0, run.counted),
            int32::sub(run.before, run.after));
    }

    Correction done() { return std::move(m_result); }

private:
    const ProjectNow &m_now;
    Correction m_result;
};

HistoryLine withTimes(HistoryLine line, const LocalDateTime &begin, const LocalDateTime &end)
{
    line.begin = begin;
    line.end = end;
    return line;
}

} // namespace

void checkNote(const std::string &note)
{
    if (!isValidUtf8(note))
        throw TaktomatError("Die Notiz ist kein g\xFCltiger Text.");
    if (!isValidNote(note))
        throw TaktomatError("Die Notiz darf h\xF6"
                            "chstens " +
                            std::to_string(maxNoteCharacters) + " Zeichen lang sein.");
}

std::int32_t bookedByRule(std::int32_t before, std::int32_t counted, std::int32_t taktRund)
{
    TimingRun run;
    run.bisher = before;
    // The rule needs the counter as it stands after the run: the minutes before plus those
    // counted.
    run.minzaehler = int32::add(before, counted);
    run.TaktRund = taktRund;
    return int32::wrap(run.bookedMinutes());
}

Correction changeRunTimes(const HistoryLine &run, const ProjectNow &now, const LocalDateTime &begin,
                          const LocalDateTime &end)
{
    checkOrder(begin, end);
    Chain chain(now);
    // Unchanged times give an empty Correction whose minutes are still now.minutes.
    if (begin == run.begin && end == run.end)
        return chain.done();
    // Example: a run counted 245 over 11:31–15:35 (244 clock minutes); moving the end to 13:35
    // (124 clock minutes) gives 245 + 124 − 244 = 125, and the result never goes below 0.
    const std::int32_t counted = int32::clamp(std::max<std::int64_t>(
        0, std::int64_t(run.counted) + span(begin, end) - span(run.begin, run.end)));
    // An unchanged count reuses the booking the run already had, so moving a run as a whole never
    // changes its billing.
    const std::int32_t booked = counted == run.counted
                                    ? int32::sub(run.after, run.before)
                                    : bookedByRule(run.before, counted, run.taktRund);
    chain.cancel(run);
    chain.add(HistoryKind::Correction, withTimes(run, begin, end), counted, booked);
    return chain.done();
}

Correction deleteRun(const HistoryLine &run, const ProjectNow &now)
{
    Chain chain(now);
    chain.cancel(run);
    return chain.done();
}

Correction addRun(const ProjectNow &now, const LocalDateTime &begin, const LocalDateTime &end,
                  const std::string &note)
{
    // Strict order refuses a run of zero minutes, whereas changeRunTimes accepts begin equal to
    // end.
    if (!(begin < end))
        throw TaktomatError("Das Ende muss nach dem Beginn liegen.");
    checkNote(note);
    HistoryLine like;
    like.begin = begin;
    like.end = end;
    like.taktRund = now.taktRund;
    like.sumRund = now.sumRund;
    like.note = note;
    const std::int32_t counted = int32::clamp(span(begin, end));
    Chain chain(now);
    chain.add(HistoryKind::LateEntry, like, counted,
              bookedByRule(now.minutes, counted, now.taktRund));
    return chain.done();
}

Correction splitRun(const HistoryLine &run, const ProjectNow &now, const LocalDateTime &breakFrom,
                    const LocalDateTime &breakTo)
{
    // All comparisons are strict, so both pieces have at least one clock minute and first + second
    // below is never 0.
    if (!(run.begin < breakFrom && breakFrom < breakTo && breakTo < run.end))
        throw TaktomatError("Die Pause muss innerhalb der Zeitnahme liegen.");
    const std::int64_t first = span(run.begin, breakFrom);
    const std::int64_t second = span(breakTo, run.end);
    const std::int64_t kept =
        std::max<std::int64_t>(0, std::int64_t(run.counted) - span(breakFrom, breakTo));
    // kept × first / (first + second), to the nearest minute (a half up).
    const std::int64_t firstCounted = (2 * kept * first + first + second) / (2 * (first + second));
    const std::int32_t counted1 = int32::clamp(firstCounted);
    const std::int32_t counted2 = int32::clamp(kept - firstCounted);
    const std::int32_t booked1 = bookedByRule(run.before, counted1, run.taktRund);
    // The second piece is booked as if timed right after the first, starting from before plus the
    // first's booking.
    const std::int32_t booked2 =
        bookedByRule(int32::add(run.before, booked1), counted2, run.taktRund);

    Chain chain(now);
    chain.cancel(run);
    chain.add(HistoryKind::Correction, withTimes(run, run.begin, breakFrom), counted1, booked1);
    chain.add(HistoryKind::Correction, withTimes(run, breakTo, run.end), counted2, booked2);
    return chain.done();
}

Correction setRunNote(const HistoryLine &run, const ProjectNow &now, const std::string &note)
{
    checkNote(note);
    Chain chain(now);
    // checkNote runs first, so an invalid note throws even when it equals the run's note.
    if (note == run.note)
        return chain.done();
    HistoryLine noted = run;
    noted.note = note;
    chain.cancel(run);
    // Same count, and the booking is the run's own after − before, so the row ends where it
    // started.
    chain.add(HistoryKind::Correction, noted, run.counted, int32::sub(run.after, run.before));
    return chain.done();
}

Correction undoCorrection(const std::vector<HistoryLine> &lines, const ProjectNow &now)
{
    Chain chain(now);
    // Walking last-first reverses the correction's lines in reverse order, each chained from the
    // row's minutes now.
    for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
        if (isCorrectionKind(l->kind) && addsRun(l->kind)) // "Korrektur", "Nachtrag": cancelled
            chain.cancel(*l);
        else if (l->kind == HistoryKind::Cancellation)
            chain.add(HistoryKind::Correction, *l, int32::sub(0, l->counted),
                      int32::sub(l->before, l->after));
    }
    return chain.done();
}

TimingRun startMovedBack(const TimingRun &run, std::int32_t minutes)
{
    if (minutes < 0)
        throw TaktomatError("Der Beginn kann nur vorverlegt werden.");
    TimingRun moved = run;
    moved.minzaehler = int32::add(run.minzaehler, minutes);
    // The counter grows by the minutes, and the start moves back by 60 units for each of them,
    // keeping the two in step.
    moved.startTime = run.startTime - std::int64_t(minutes) * 60;
    return moved;
}

std::optional<std::string> longRunQuestion(const LocalDateTime &begin, const LocalDateTime &end)
{
    constexpr std::int64_t longestDay = 12 * 60;
    const std::int64_t minutes = end.minuteNumber() - begin.minuteNumber();
    // No question when the run is at most 720 minutes and crosses at most one midnight; for
    // example, 22:00 to 06:00 the next day passes.
    if (minutes <= longestDay && end.date.dayNumber() - begin.date.dayNumber() <= 1)
        return std::nullopt;
    // Minutes are padded to two digits, so 1543 minutes reads "25:43".
    const std::string rest = std::to_string(minutes % 60);
    return "Die Zeitnahme dauert " + std::to_string(minutes / 60) + ":" +
           (rest.size() < 2 ? "0" + rest : rest) + " Stunden. Trotzdem \xFC" + "bernehmen?";
}

std::vector<std::size_t> overlappingRuns(const RunList &list, const LocalDateTime &begin,
                                         const LocalDateTime &end,
                                         const std::vector<std::size_t> &leaving)
{
    // A span of no minutes counts as the minute it stands on.
    const auto minutes = [](const LocalDateTime &b, const LocalDateTime &e) {
        const std::int64_t from = b.minuteNumber();
        // A zero-length span becomes the half-open minute [from, from + 1).
        return std::make_pair(from, std::max(e.minuteNumber(), from + 1));
    };
    const auto [from, to] = minutes(begin, end);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < list.runs.size(); ++i) {
        if (std::find(leaving.begin(), leaving.end(), i) != leaving.end())
            continue;
        const auto [runFrom, runTo] = minutes(list.runs[i].line.begin, list.runs[i].line.end);
        // This is a half-open overlap test: runs that only meet share nothing, while a zero-length
        // run at 10:00 does overlap a run covering 10:00–10:01.
        if (from < runTo && runFrom < to)
            found.push_back(i);
    }
    return found;
}
