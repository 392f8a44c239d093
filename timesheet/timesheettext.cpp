/*
 * Renders a computed TimeSheet as the plain text written to standard output, in German and in
 * UTF-8, with names converted from Windows-1252 on the way. timeSheetText walks the sheet from top
 * to bottom. It writes the heading and warnings first. Then each project gets its day table, sum
 * and billing time, and optionally its amount, Einzelnachweis and weeks. The totals come last.
 * Columns are padded to fixed widths so the figures line up: a 16-column label and two 19-column
 * figures make 54 columns, and the money lines end at the same place.
 */
#include "daytext.h"
#include "historyfile.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"
#include "timesheetamounts.h"

#include <algorithm>

// The plain-text form for standard output: one block per project, its days,
// its sum and its billing time (and with the Einzelnachweis its runs), then
// the totals.

namespace
{

// Pads in bytes, so it suits only ASCII text; text already as long as the width or longer is
// returned whole, never cut.
std::string padLeft(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "      1:07   1,12 h": hours:minutes and decimal hours in fixed columns.
std::string figure(std::int64_t minutes, const std::string &decimal)
{
    // 10 + 7 + 2 = 19 columns, the width the column headings in timeSheetText are padded to.
    return padLeft(hoursMinutes(minutes), 10) + padLeft(decimal, 7) + " h";
}

std::string padRight(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A line of the table: a label of 16 columns, then worked, then booked.
std::string tableLine(const std::string &label, std::int64_t worked, std::int64_t workedShown,
                      std::int64_t booked, std::int64_t bookedShown)
{
    return padRight(label, 16) + figure(worked, hundredthsText(workedShown)) +
           figure(booked, hundredthsText(bookedShown)) + "\n";
}

// Made when a sheet is written, not when the program starts: a constant
// built at start-up would run the text code of every start of the window too.
std::string billingTimeLabel()
{
    // The 16 label columns plus the 19 of the worked figure are left blank, so the billing time
    // stands under the booked column.
    return padRight("Abrechnungszeit", 16) + std::string(19, ' ');
}

// Characters, not bytes: "–" and "ä" take one column each.
std::size_t columns(const std::string &utf8)
{
    std::size_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx): "Beginn–Ende" is 13 bytes
    // but 11 columns.
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::string padRightColumns(const std::string &utf8, std::size_t width)
{
    const std::size_t n = columns(utf8);
    // Text as wide as the column or wider still gets one space, so neighbouring columns never run
    // together.
    return n >= width ? utf8 + " " : utf8 + std::string(width - n, ' ');
}

std::string padLeftColumns(const std::string &utf8, std::size_t width)
{
    const std::size_t n = columns(utf8);
    return n >= width ? " " + utf8 : std::string(width - n, ' ') + utf8;
}

// The Einzelnachweis of a project: a run a line, a note's further lines
// under its first.
//   Tag             Beginn–Ende         gezählt  gebucht  Notiz
//   Mo 02.11.2026   11:31–13:35            2:05     2:15  Angebot
// With the runs of several machines, "Rechner" stands before the note:
//   Tag             Beginn–Ende         gezählt  gebucht  Rechner  Notiz
std::string runLines(const ProjectSheet &p, bool byMachine)
{
    // The machine column is as wide as the longest machine name or "Rechner" (7), measured in
    // bytes, plus 2 for the gap in front of it.
    std::size_t machineWidth = 0;
    if (byMachine) {
        machineWidth = std::string("Rechner").size();
        for (const std::string &machine : p.runMachines)
            machineWidth = std::max(machineWidth, machine.size());
        machineWidth += 2;
    }
    // Where a note's later lines start: day 16, times 20, counted 8, booked 9, gap 2, then the
    // machine column. That gives 55 without machines and 64 with machine names of at most 7 bytes.
    const std::size_t noteColumn = 16 + 20 + 8 + 9 + 2 + machineWidth;
    // The literal is split after the escape because "E" is a hex digit and would otherwise be read
    // into the \x escape; the "\xC3\xBC" "ber" and "\xC3\xA4" "digt" literals below are split for
    // the same reason.
    std::string out = "Einzelnachweis\n" + padRight("Tag", 16) +
                      padRightColumns("Beginn\xE2\x80\x93"
                                      "Ende",
                                      20) +
                      padLeftColumns("gez\xC3\xA4hlt", 8) + padLeft("gebucht", 9) +
                      (byMachine ? "  " + padRight("Rechner", machineWidth - 2) : "") + "  Notiz\n";
    // runShares, and runMachines when byMachine is set, hold one entry per run, matched to the run
    // by the index r.
    for (std::size_t r = 0; r < p.runs.size(); ++r) {
        const HistoryLine &run = p.runs[r];
        const RunShare &share = p.runShares[r];
        std::string line = padRight(runDayText(run), 16) + padRightColumns(runTimesText(run), 20) +
                           padLeft(hoursMinutes(share.worked), 8) +
                           padLeft(hoursMinutes(share.booked), 9);
        const std::string mark = runShareMark(run, share);
        const std::string note = withMark(run.note, mark);
        // Without a note the machine name stays unpadded, so the line ends without trailing
        // spaces.
        if (byMachine)
            line += "  " + (note.empty() ? p.runMachines[r]
                                         : padRight(p.runMachines[r], machineWidth - 2));
        // A note's line breaks (CRLF or LF) start lines of their own.
        std::size_t from = 0;
        bool first = true;
        // Each part up to a '\n' is one line, with a trailing '\r' dropped. A note ending in a
        // line break adds no empty last line, because the loop stops once from reaches the end.
        while (from < note.size()) {
            std::size_t to = note.find('\n', from);
            if (to == std::string::npos)
                to = note.size();
            std::string part = note.substr(from, to - from);
            if (!part.empty() && part.back() == '\r')
                part.pop_back();
            // The first part follows two spaces; each later part starts a new line indented to
            // noteColumn.
            line += (first ? std::string("  ") : "\n" + std::string(noteColumn, ' ')) + part;
            first = false;
            from = to + 1;
        }
        out += line + "\n";
    }
    return out;
}

// The project's calendar weeks, under its runs:
//   KW 45                 4:05   4,08 h      4:15   4,25 h  02.11.–08.11.
std::string weekLines(const ProjectSheet &p, const TimeSheetRequest &range)
{
    std::string out = "Wochen\n";
    // The decimal hours come from decimalHours of the week's own minutes, not from separately
    // computed shown values as in the day and sum lines.
    for (const WeekFigures &w : weekFigures(p, range))
        out += padRight(weekText(w), 16) + figure(w.worked, decimalHours(w.worked)) +
               figure(w.booked, decimalHours(w.booked)) + "  " + weekDaysText(w) + "\n";
    return out;
}

// A line of money: a label of 20 columns, the amount ending where the
// booked hours end.
std::string moneyLine(const std::string &label, std::int64_t cents)
{
    // 20 + 34 = 54 columns, the same as the 16 + 19 + 19 of a table line.
    return padRightColumns(label, 20) + padLeftColumns(euroText(cents), 34);
}

// "Betrag                                598,50 €  (7,00 h zu 85,50 €/h)"
std::string amountLine(const ProjectSheet &p)
{
    // Without a usable rate no amount is shown: an empty badRate gives "kein Stundensatz",
    // anything else "Stundensatz ungültig".
    if (!p.hasRate)
        return padRight("Betrag", 20) +
               (p.badRate.empty() ? "kein Stundensatz" : "Stundensatz ung\xC3\xBCltig") + "\n";
    return moneyLine("Betrag", p.amount) + "  (" + hundredthsText(p.billingShown) + " h zu " +
           euroText(p.rate) + "/h)\n";
}

std::string totalLines(const TimeSheet &sheet)
{
    const auto line = [](const std::string &label, std::int64_t cents) {
        return moneyLine(label, cents) + "\n";
    };
    std::string out = "\n" + line("Summe netto", sheet.totals.net);
    if (sheet.someWithoutRate)
        out += "(ohne Projekte ohne Stundensatz)\n";
    // With smallBusiness set, the fixed sentence replaces the tax and gross lines.
    if (sheet.billingData.smallBusiness)
        return out + smallBusinessSentence + "\n";
    return out + line(taxLabel(sheet), sheet.totals.tax) + line("Summe brutto", sheet.totals.gross);
}

} // namespace

std::string runDayText(const HistoryLine &run)
{
    return weekdayName(run.begin.date.dayNumber()) + " " + run.begin.date.german();
}

std::string runTimesText(const HistoryLine &run)
{
    return run.begin.hourMinute() + "\xE2\x80\x93" + run.end.textOn(run.begin.date);
}

std::string runShareMark(const HistoryLine &run, const RunShare &share)
{
    if (!share.partial)
        return std::string();
    // Only a run marked partial gets a mark. It counts as across months when month or year of
    // begin and end differ, as in 30.11. 23:00 to 01.12. 01:00; otherwise it reaches beyond the
    // period. The run's whole counted time is appended.
    const bool acrossMonths =
        run.begin.date.month != run.end.date.month || run.begin.date.year != run.end.date.year;
    return std::string(acrossMonths ? "\xC3\xBC"
                                      "ber den Monatswechsel"
                                    : "\xC3\xBC"
                                      "ber den Zeitraum hinaus") +
           ", insgesamt " + hoursMinutes(run.counted);
}

std::string withMark(const std::string &note, const std::string &mark)
{
    if (mark.empty())
        return note;
    // The mark goes first, in parentheses: "(mark) Angebot", or just "(mark)" when there is no
    // note.
    return "(" + mark + ")" + (note.empty() ? "" : " " + note);
}

std::string noHistoryText()
{
    return std::string("Noch kein Verlauf: ") + HistoryFile::fileName + " gibt es noch nicht.";
}

std::string unreadableHistoryText()
{
    return std::string("Achtung: ") + HistoryFile::fileName +
           " ist kein lesbarer Taktomat-Verlauf (keine bekannte Kopfzeile, oder mehr als die "
           "H\xC3\xA4lfte der ersten 100 Zeilen besch\xC3\xA4"
           "digt).";
}

std::string refusedHistoryText(const TimeSheet &sheet)
{
    return outOfOrderText(sheet.outOfOrder, HistoryFile::fileName) +
           " Der Zeitnachweis zeigt keine Zahlen aus dieser Datei.";
}

std::string earlierNamesText(const ProjectSheet &project)
{
    std::string out;
    for (const std::string &name : project.earlierNames)
        out += (out.empty() ? "fr\xC3\xBCher: " : ", ") + cp1252ToUtf8(name);
    return out;
}

std::string overlapText(const RunOverlap &overlap)
{
    return "\xC3\xBC"
           "berschneidet sich: " +
           spanText(overlap.from, overlap.to) + ", " + overlap.firstMachine + " und " +
           overlap.secondMachine;
}

std::string notReadText(const std::string &fileName)
{
    return "nicht gelesen: " + fileName;
}

std::string handChangedText(const ProjectSheet &project)
{
    const std::int64_t m = project.handChanged;
    const std::string sign = m < 0 ? "\xE2\x88\x92" : m > 0 ? "+" : "";
    // The size is taken in unsigned arithmetic, so even the smallest int64 negates without
    // overflow; −15 gives "−15 min" with the Unicode minus sign, and 0 gives no sign.
    const std::uint64_t size =
        m < 0 ? 0 - static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m);
    return "von Hand ge\xC3\xA4ndert: " + sign + std::to_string(size) + " min";
}

std::string timeSheetRange(const TimeSheet &sheet)
{
    return sheet.request.from.german() + " bis " + sheet.request.to.german();
}

std::string timeSheetText(const TimeSheet &sheet)
{
    std::string out = "Zeitnachweis " + timeSheetRange(sheet) + "\n";
    if (sheet.request.oneProject)
        out += "Projekt: " + cp1252ToUtf8(sheet.request.project) + "\n";
    for (const std::string &name : sheet.notRead)
        out += notReadText(name) + "\n";
    if (sheet.historyUnreadable)
        out += unreadableHistoryText() + "\n";
    // A refused history ends the text after the warnings, so no figure from that file appears.
    if (sheet.refused())
        return out + "\n" + refusedHistoryText(sheet) + "\n";
    for (const std::string &problem : billingProblems(sheet))
        out += "Achtung: " + problem + "\n";
    out += "\n";
    // A missing history, and after it an empty period, each end the text before any table.
    if (!sheet.historyExists)
        return out + noHistoryText() + "\n";
    if (sheet.projects.empty())
        return out + "Keine Zeitnahmen in diesem Zeitraum.\n";

    const std::string columns =
        padRight("Datum", 16) + padLeft("gearbeitet", 19) + padLeft("gebucht", 19) + "\n";
    for (const ProjectSheet &p : sheet.projects) {
        out += projectHeading(p) + "\n";
        for (const RunOverlap &overlap : p.overlaps)
            out += overlapText(overlap) + "\n";
        out += columns;
        const DayHours hours = dayHours(p);
        // i walks the lists of dayHours in step with p.days, so the i-th day takes its decimal
        // texts from entry i.
        std::size_t i = 0;
        for (const auto &[day, f] : p.days) {
            // day is a day number, turned back into a date for its German form.
            out += padRight(CivilDate::fromDayNumber(day).german(), 16) +
                   figure(f.worked, hours.worked[i]) + figure(f.booked, hours.booked[i]) + "\n";
            ++i;
        }
        out += tableLine("Summe", p.worked, p.workedShown, p.booked, p.bookedShown);
        // The client copy leaves out the rounding settings here and the hand-change line below.
        out +=
            billingTimeLabel() +
            (p.billingKnown ? figure(p.billing, hundredthsText(p.billingShown))
                            : std::string(" nicht berechenbar")) +
            (sheet.request.clientCopy ? std::string()
                                      : "  (Arbeitseinheit " + std::to_string(p.taktRund) +
                                            ", Summenrundung " + std::to_string(p.sumRund) + ")") +
            "\n";
        if (p.handChanged != 0 && !sheet.request.clientCopy)
            out += handChangedText(p) + "\n";
        if (sheet.withAmounts)
            out += amountLine(p);
        // Runs and weeks appear only with eachRun, and each part is skipped when it has nothing to
        // list.
        if (sheet.request.eachRun && !p.runs.empty())
            out += "\n" + runLines(p, sheet.byMachine);
        if (sheet.request.eachRun && !p.days.empty())
            out += "\n" + weekLines(p, sheet.request);
        out += "\n";
    }
    out += tableLine("Gesamt", sheet.worked, sheet.workedShown, sheet.booked, sheet.bookedShown);
    out += billingTimeLabel() + figure(sheet.billing, hundredthsText(sheet.billingShown)) + "\n";
    if (sheet.withAmounts)
        out += totalLines(sheet);
    return out;
}
