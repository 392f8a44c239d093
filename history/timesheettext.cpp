/*
 * Builds the plain-text time sheet from a TimeSheet. It starts with a header giving the requested
 * date range and, when one project was asked for, that project's name converted from Windows-1252
 * to UTF-8. Then it writes a block per project: one line per day with worked and booked time, the
 * project's sums and its billing time. The grand totals come last. Two early returns, for a
 * missing history and for a range with no runs, mean the column header is printed only when there
 * are figures to show.
 */
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"

// The plain-text form for standard output: one block per project, its days,
// its sum and its billing time, then the totals.

namespace
{

std::string padLeft(const std::string &text, std::size_t width)
{
    // Text at or past the width comes back whole, never cut, so an oversized figure pushes the
    // later columns right instead of losing digits.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "  1:07   1,12 h": hours:minutes and decimal hours in fixed columns.
std::string figure(std::int64_t minutes)
{
    // Each figure takes 19 characters (8 for hours:minutes, 9 for decimal hours, then " h"), which
    // keeps day, sum and total lines in step.
    return padLeft(hoursMinutes(minutes), 8) + padLeft(decimalHours(minutes), 9) + " h";
}

} // namespace

std::string timeSheetRange(const TimeSheet &sheet)
{
    return sheet.request.from.german() + " bis " + sheet.request.to.german();
}

std::string timeSheetText(const TimeSheet &sheet)
{
    std::string out = "Zeitnachweis " + timeSheetRange(sheet) + "\n";
    if (sheet.request.oneProject)
        out += "Projekt: " + cp1252ToUtf8(sheet.request.project) + "\n";
    out += "\n";
    if (!sheet.historyExists)
        return out + "Noch kein Verlauf: taktomat-verlauf.csv gibt es noch nicht.\n";
    if (sheet.projects.empty())
        return out + "Keine Zeitnahmen in diesem Zeitraum.\n";

    const std::string columns = "Datum              gearbeitet             gebucht\n";
    for (const ProjectSheet &p : sheet.projects) {
        out += cp1252ToUtf8(p.name) + "\n";
        out += columns;
        for (const auto &[day, figures] : p.days)
            out += CivilDate::fromDayNumber(day).german() + figure(figures.worked) +
                   figure(figures.booked) + "\n";
        out += "Summe     " + figure(p.worked) + figure(p.booked) + "\n";
        out += "Abrechnungszeit                    " +
               (p.billingKnown ? figure(p.billing) : std::string("  nicht berechenbar")) +
               " (Arbeitseinheit " + std::to_string(p.taktRund) + ", Summenrundung " +
               std::to_string(p.sumRund) + ")\n\n";
    }
    out += "Gesamt    " + figure(sheet.worked) + figure(sheet.booked) + "\n";
    out += "Abrechnungszeit gesamt             " + figure(sheet.billing) + "\n";
    return out;
}
