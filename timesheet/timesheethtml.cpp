/*
 * Builds the HTML time sheet as one string: a fixed style sheet, a head with sender and client,
 * notices, a stacked bar chart, an overview table with totals, and one section per project with
 * its days and, on request, its runs and weeks. timeSheetHtml sets this order and returns early on
 * a refused history, a missing history or a range without projects. Each helper returns a finished
 * fragment. The cells the table helpers write must match the header columns that timeSheetHtml
 * adds for the internal copy and for amounts. timeSheetFileName builds the matching file name from
 * the same request.
 */
#include "historyfile.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"
#include "timesheetamounts.h"
#include "timesheetchart.h"
#include "timesheetnames.h"

#include <algorithm>
#include <vector>

// The HTML form: one self-contained page (inline style sheet, inline SVG
// chart, no script, nothing fetched), printable on A4. Every name from the
// history is escaped; numbers are written without the locale, so the page is
// the same bytes wherever it is made.

namespace
{

// Works byte by byte. No byte of a multibyte UTF-8 letter equals one of the five replaced
// characters, so such letters pass through unchanged. Every name and text from the history or the
// billing file goes through here before it enters markup.
std::string escape(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string nameOf(const ProjectSheet &p)
{
    return escape(cp1252ToUtf8(projectLabel(p)));
}

// The name, and its earlier names in the range beside it.
std::string namesOf(const ProjectSheet &p)
{
    const std::string earlier = earlierNamesText(p);
    if (earlier.empty())
        return nameOf(p);
    return nameOf(p) + " <span class=\"frueher\">(" + escape(earlier) + ")</span>";
}

// Tenths as SVG coordinates: 1234 → "123.4".
std::string tenths(std::int64_t v)
{
    // The sign is split off first, so the remainder is taken of a positive value. For example, -5
    // gives "-0.5" and 1230 gives "123".
    const std::string sign = v < 0 ? "-" : "";
    const std::int64_t a = v < 0 ? -v : v;
    return sign + std::to_string(a / 10) + (a % 10 ? "." + std::to_string(a % 10) : "");
}

const char *const style = R"(<style>
body { font-family: "Liberation Sans", Arial, sans-serif; color: #222; margin: 2em; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #999; }
p.zeitraum { margin-top: 0; color: #444; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { padding: 0.2em 0.6em; border-bottom: 1px solid #ddd; text-align: right; }
td { white-space: nowrap; }
th:first-child, td:first-child { text-align: left; }
th { background: #eef1f5; }
tr.summe td { font-weight: bold; border-top: 2px solid #555; }
.hinweis { background: #fff6dc; border: 1px solid #e2b84f; padding: 0.5em 0.8em; }
.leer { font-style: italic; }
.frueher { font-weight: normal; color: #555; }
tr.hand td { color: #555; font-style: italic; }
svg { width: 100%; max-width: 60em; height: auto; }
svg text { font-size: 11px; fill: #333; }
.legende span { display: inline-block; margin-right: 1.2em; }
.legende i { display: inline-block; width: 0.9em; height: 0.9em; margin-right: 0.3em; vertical-align: -0.1em; }
.kopf { display: flex; justify-content: space-between; gap: 2em; }
.kopf p { margin: 0 0 1em; }
@media print {
  @page { size: A4; margin: 15mm; }
  body { margin: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  table, figure { break-inside: avoid; }
  th { background: none; }
  .legende i, svg rect { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
</style>
)";

// Builds five cells: the label, then the first value as hours and minutes and as decimal hours,
// then the same for the second value. cls marks a row such as the project's Summe row.
std::string row(const std::string &first, std::int64_t a, const std::string &aHours, std::int64_t b,
                const std::string &bHours, const char *cls = nullptr)
{
    std::string out = cls ? "<tr class=\"" + std::string(cls) + "\">" : "<tr>";
    out += "<td>" + first + "</td><td>" + hoursMinutes(a) + "</td><td>" + aHours + " h</td><td>" +
           hoursMinutes(b) + "</td><td>" + bHours + " h</td></tr>\n";
    return out;
}

std::string billingCells(const ProjectSheet &p)
{
    // An unknown billing time fills both billing columns with one cell, so the row keeps its
    // column count.
    if (!p.billingKnown)
        return "<td colspan=\"2\">nicht berechenbar</td>";
    return "<td>" + hoursMinutes(p.billing) + "</td><td>" + hundredthsText(p.billingShown) +
           " h</td>";
}

std::string rateCells(const TimeSheet &sheet, const ProjectSheet &p)
{
    // This is empty when no project has an amount, matching the header, which then leaves out
    // Stundensatz and Betrag. A project without a rate says whether its value was missing or did
    // not parse.
    if (!sheet.withAmounts)
        return std::string();
    if (!p.hasRate)
        return "<td colspan=\"2\">" +
               std::string(p.badRate.empty() ? "kein Stundensatz" : "Stundensatz ung&uuml;ltig") +
               "</td>";
    return "<td>" + escape(euroText(p.rate)) + "</td><td>" + escape(euroText(p.amount)) + "</td>";
}

// Lines of the billing file as a block: "A<br>B".
std::string block(const std::vector<std::string> &lines, const char *cls)
{
    if (lines.empty())
        return std::string();
    std::string out = "<p class=\"" + std::string(cls) + "\">";
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? "<br>" : "") + escape(lines[i]);
    return out + "</p>\n";
}

// The sender's and the client's blocks and the day the sheet was made; a
// sheet without billing data has no head (it is no invoice's attachment).
std::string head(const TimeSheet &sheet)
{
    const std::string sender = block(senderLines(sheet), "absender");
    const std::string client = block(clientLines(sheet), "kunde");
    // There is no head when neither the sender nor the client has a line. The creation day is
    // shown only when the sheet has one.
    if (sender.empty() && client.empty())
        return std::string();
    // The client comes first, so in the flex row it sits left of the sender.
    std::string out = "<div class=\"kopf\">\n" + client + sender;
    if (sheet.createdOn)
        out += "<p class=\"erstellt\">erstellt am " + sheet.createdOn->german() + "</p>\n";
    return out + "</div>\n";
}

std::string totals(const TimeSheet &sheet)
{
    // cls is appended right after "<tr", so it must be empty or start with a space, as "
    // class=\"summe\"" does.
    const auto line = [](const std::string &label, std::int64_t cents, const char *cls) {
        return "<tr" + std::string(cls) + "><td>" + escape(label) + "</td><td>" +
               escape(euroText(cents)) + "</td></tr>\n";
    };
    std::string out =
        "<table class=\"betraege\">\n" + line(netSumLabel(sheet), sheet.totals.net, "");
    // A small business gets its sentence in place of the tax row and the gross row.
    if (sheet.billingData.smallBusiness)
        out += "<tr><td colspan=\"2\">" + escape(smallBusinessSentence) + "</td></tr>\n";
    else
        out += line(taxLabel(sheet), sheet.totals.tax, "") +
               line("Summe brutto", sheet.totals.gross, " class=\"summe\"");
    return out + "</table>\n";
}

std::string legendName(const ChartLegend::Entry &entry)
{
    return entry.others ? "&Uuml;brige" : escape(entry.name);
}

// Booked minutes per day as stacked bars, one colour per legend entry.
std::string chart(const TimeSheet &sheet)
{
    const std::int64_t firstDay = sheet.request.from.dayNumber();
    // Both ends of the range are inclusive: a range from one day to the same day has dayCount 1.
    const std::int64_t dayCount = sheet.request.to.dayNumber() - firstDay + 1;
    const ChartAxis axis = chartAxis(sheet);
    const std::int64_t hours = axis.hours;
    const std::int64_t step = axis.step;
    const std::int64_t top = hours * 60;

    // In tenths of a pixel: plot 50..890 wide, 20..240 high.
    const std::int64_t left = 500, width = 8400, base = 2400, height = 2200;
    // Each day gets an equal slot. For 30 days, 8400/30 = 280 tenths gives a 28-pixel slot holding
    // a 19.6-pixel bar centred in it. The bar is never narrower than one tenth.
    const std::int64_t slot = width / dayCount;
    const std::int64_t bar = std::max<std::int64_t>(slot * 7 / 10, 1);

    std::string out = "<figure>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 900 270\" "
                      "role=\"img\" aria-label=\"Gebuchte Zeit je Tag\">\n";
    for (std::int64_t h = 0; h <= hours; h += step) {
        // y = base - height * minutes / top. On a 12-hour axis, 6 h gives 2400 - 2200*360/720 =
        // 1300, which is y 130. Each label is set 4 pixels below its line.
        const std::string y = tenths(base - height * h * 60 / top);
        out += "<line x1=\"50\" x2=\"890\" y1=\"" + y + "\" y2=\"" + y +
               "\" stroke=\"#ccc\" stroke-width=\"1\"/>\n";
        out += "<text x=\"44\" y=\"" + tenths(base - height * h * 60 / top + 40) +
               "\" text-anchor=\"end\">" + std::to_string(h) + " h</text>\n";
    }
    const ChartLegend legend = chartLegend(sheet);
    const auto bars = chartBars(sheet, legend);
    std::map<std::int64_t, std::int64_t> stacked;
    // Entries are stacked in legend order, so the grey entry ends up on top. stacked holds each
    // day's height so far, so every rect starts where the previous entry's rect ended.
    for (std::size_t e = 0; e < bars.size(); ++e) {
        for (const auto &[day, booked] : bars[e]) {
            const std::int64_t below = stacked[day];
            stacked[day] += booked;
            const std::int64_t y0 = base - height * below / top;
            const std::int64_t y1 = base - height * (below + booked) / top;
            const std::int64_t x = left + (day - firstDay) * slot + (slot - bar) / 2;
            out += "<rect x=\"" + tenths(x) + "\" y=\"" + tenths(y1) + "\" width=\"" + tenths(bar) +
                   "\" height=\"" + tenths(y0 - y1) + "\" fill=\"" + legend.entries[e].colour +
                   "\"><title>" + legendName(legend.entries[e]) + ", " +
                   CivilDate::fromDayNumber(day).german() + ": " + hoursMinutes(booked) +
                   "</title></rect>\n";
        }
    }
    // Day numbers under the bars: every day in a month, else each 1st.
    for (std::int64_t d = 0; d < dayCount; ++d) {
        const CivilDate date = CivilDate::fromDayNumber(firstDay + d);
        // A range over 31 days labels only the first of each month, with day and month, so the
        // labels do not crowd together.
        if (dayCount > 31 && date.day != 1)
            continue;
        const std::string label = dayCount > 31 ? date.dayMonth() : std::to_string(date.day);
        out += "<text x=\"" + tenths(left + d * slot + slot / 2) +
               "\" y=\"258\" text-anchor=\"middle\">" + label + "</text>\n";
    }
    out += "</svg>\n<p class=\"legende\">";
    // The legend repeats the entries in the same order and colours as the bars.
    for (const ChartLegend::Entry &entry : legend.entries)
        out += "<span><i style=\"background:" + std::string(entry.colour) + "\"></i>" +
               legendName(entry) + "</span>";
    out += "</p>\n</figure>\n";
    return out;
}

// The Einzelnachweis' tables, on its pages only (the others keep their bytes):
// as wide as the page, the note wrapped where the page ends and on its own
// line breaks; a long table runs on over printed pages, a run kept whole.
const char *const runStyle = R"(<style>
h3 { font-size: 1em; margin: 1em 0 0; }
table.einzeln { width: 100%; max-width: 60em; }
table.einzeln .notiz { text-align: left; white-space: pre-line; width: 100%; }
@media print {
  h3 { break-after: avoid; }
  table.einzeln { break-inside: auto; }
  table.einzeln tr { break-inside: avoid; }
}
</style>
)";

// The Einzelnachweis of a project: a run a row, its note as written (its
// line breaks kept); the head row again on each printed page.
// With the runs of several machines, each run's machine before its note.
std::string runTable(const ProjectSheet &p, bool byMachine)
{
    std::string out = "<h3>Einzelnachweis</h3>\n<table class=\"einzeln\">\n<thead><tr><th>Tag</th>"
                      "<th>Beginn&ndash;Ende</th><th>gez&auml;hlt</th><th>gebucht</th>" +
                      std::string(byMachine ? "<th>Rechner</th>" : "") +
                      "<th class=\"notiz\">Notiz</th></tr></thead>\n<tbody>\n";
    for (std::size_t r = 0; r < p.runs.size(); ++r) {
        const HistoryLine &run = p.runs[r];
        const RunShare &share = p.runShares[r];
        const std::string mark = runShareMark(run, share);
        std::string note = escape(withMark(run.note, mark));
        // Carriage returns are dropped, leaving only line feeds to break the note under the note
        // cell's pre-line style.
        note.erase(std::remove(note.begin(), note.end(), '\r'), note.end());
        // The machine cell is present exactly when the header has its Rechner column.
        out += "<tr><td>" + runDayText(run) + "</td><td>" + runTimesText(run) + "</td><td>" +
               hoursMinutes(share.worked) + "</td><td>" + hoursMinutes(share.booked) + "</td>" +
               (byMachine ? "<td>" + escape(p.runMachines[r]) + "</td>" : "") +
               "<td class=\"notiz\">" + note + "</td></tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

// The project's calendar weeks, under its runs.
std::string weekTable(const ProjectSheet &p, const TimeSheetRequest &range)
{
    std::string out = "<h3>Wochen</h3>\n<table class=\"wochen\">\n<tr><th>Woche</th><th>Tage</th>"
                      "<th colspan=\"2\">gearbeitet</th><th colspan=\"2\">gebucht</th></tr>\n";
    // The weeks come from weekFigures for the same request range as the rest of the sheet.
    for (const WeekFigures &w : weekFigures(p, range))
        out += "<tr><td>" + weekText(w) + "</td><td>" + weekDaysText(w) + "</td><td>" +
               hoursMinutes(w.worked) + "</td><td>" + decimalHours(w.worked) + " h</td><td>" +
               hoursMinutes(w.booked) + "</td><td>" + decimalHours(w.booked) + " h</td></tr>\n";
    return out + "</table>\n";
}

} // namespace

std::string timeSheetHtml(const TimeSheet &sheet)
{
    // The range text is used in both the title and the line under the heading.
    const std::string range = timeSheetRange(sheet);
    std::string out = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>Zeitnachweis " +
                      range + "</title>\n" + style + (sheet.request.eachRun ? runStyle : "") +
                      "</head>\n<body>\n" + head(sheet) + "<h1>Zeitnachweis</h1>\n";
    out += "<p class=\"zeitraum\">" + range;
    if (sheet.request.oneProject)
        out += " &middot; Projekt " + escape(cp1252ToUtf8(sheet.request.project));
    if (sheet.request.eachRun)
        out += " &middot; mit Einzelnachweis";
    out += "</p>\n";
    for (const std::string &name : sheet.notRead)
        out += "<p class=\"hinweis\">" + escape(notReadText(name)) + "</p>\n";
    if (sheet.historyUnreadable)
        out += "<p class=\"hinweis\">" + escape(unreadableHistoryText()) + "</p>\n";
    for (const std::string &problem : billingProblems(sheet))
        out += "<p class=\"hinweis\">Achtung: " + escape(problem) + "</p>\n";

    const bool internal = !sheet.request.clientCopy;
    // The damaged-line note appears only on the internal copy, and only when the history had
    // damaged lines.
    if (sheet.linesDamaged > 0 && internal) {
        out += "<p class=\"hinweis\">Hinweis: " + std::to_string(sheet.linesDamaged) +
               (sheet.linesDamaged == 1 ? " besch&auml;digte Zeile" : " besch&auml;digte Zeilen") +
               " im Verlauf &uuml;bersprungen (Zeile ";
        for (std::size_t i = 0; i < sheet.damagedLines.size(); ++i)
            out += (i ? ", " : "") + std::to_string(sheet.damagedLines[i]);
        // damagedLines can hold fewer numbers than linesDamaged counts; the rest are given as a
        // count. For example, 5 damaged lines with 3 listed end in "und 2 weitere".
        if (sheet.linesDamaged > sheet.damagedLines.size())
            out += " und " + std::to_string(sheet.linesDamaged - sheet.damagedLines.size()) +
                   " weitere";
        out += ").</p>\n";
    }
    // These checks are ordered: refused first, then a missing history, then a range with no
    // projects. Each one closes body and html itself before returning.
    if (sheet.refused()) {
        out += "<p class=\"hinweis\">" + escape(refusedHistoryText(sheet)) +
               "</p>\n</body>\n</html>\n";
        return out;
    }
    if (!sheet.historyExists) {
        out += "<p class=\"leer\">" + escape(noHistoryText()) + "</p>\n</body>\n</html>\n";
        return out;
    }
    if (sheet.projects.empty()) {
        out += "<p class=\"leer\">Keine Zeitnahmen in diesem Zeitraum.</p>\n</body>\n</html>\n";
        return out;
    }

    out += "<h2>Gebuchte Zeit je Tag</h2>\n" + chart(sheet);

    // The optional headers follow the same rule as the row cells below: the internal copy adds two
    // columns, and amounts add two more.
    out += "<h2>&Uuml;bersicht</h2>\n<table>\n<tr><th>Projekt</th><th colspan=\"2\">gearbeitet</th>"
           "<th colspan=\"2\">gebucht</th><th colspan=\"2\">Abrechnungszeit</th>" +
           std::string(internal ? "<th>Arbeits&shy;einheit</th><th>Summen&shy;rundung</th>" : "") +
           std::string(sheet.withAmounts ? "<th>Stundensatz</th><th>Betrag</th>" : "") + "</tr>\n";
    for (const ProjectSheet &p : sheet.projects)
        out += "<tr><td>" + namesOf(p) + "</td><td>" + hoursMinutes(p.worked) + "</td><td>" +
               hundredthsText(p.workedShown) + " h</td><td>" + hoursMinutes(p.booked) +
               "</td><td>" + hundredthsText(p.bookedShown) + " h</td>" + billingCells(p) +
               (internal ? "<td>" + std::to_string(p.taktRund) + "</td><td>" +
                               std::to_string(p.sumRund) + "</td>"
                         : std::string()) +
               rateCells(sheet, p) + "</tr>\n";
    // The Gesamt row fills the internal columns with empty cells and puts the net sum under
    // Betrag, leaving Stundensatz empty.
    out += "<tr class=\"summe\"><td>Gesamt</td><td>" + hoursMinutes(sheet.worked) + "</td><td>" +
           hundredthsText(sheet.workedShown) + " h</td><td>" + hoursMinutes(sheet.booked) +
           "</td><td>" + hundredthsText(sheet.bookedShown) + " h</td><td>" +
           hoursMinutes(sheet.billing) + "</td><td>" + hundredthsText(sheet.billingShown) +
           " h</td>" + (internal ? "<td></td><td></td>" : "") +
           (sheet.withAmounts ? "<td></td><td>" + escape(euroText(sheet.totals.net)) + "</td>"
                              : std::string()) +
           "</tr>\n</table>\n";
    if (sheet.withAmounts)
        out += totals(sheet);

    // One section per project, in the sheet's order: heading, overlap notes, the day table, then
    // runs and weeks on request.
    for (const ProjectSheet &p : sheet.projects) {
        out += "<h2>" + namesOf(p) +
               (p.changedAfterBilling
                    ? std::string(" <span class=\"frueher\">&ndash; nach der Abrechnung "
                                  "ge&auml;ndert</span>")
                    : std::string()) +
               "</h2>\n";
        for (const RunOverlap &overlap : p.overlaps)
            out += "<p class=\"hinweis\">" + escape(overlapText(overlap)) + "</p>\n";
        out += "<table>\n<tr><th>Datum</th><th>gearbeitet</th>"
               "<th></th><th>gebucht</th><th></th></tr>\n";
        const DayHours hours = dayHours(p);
        std::size_t i = 0;
        for (const auto &[day, f] : p.days) {
            out += row(CivilDate::fromDayNumber(day).german(), f.worked, hours.worked[i], f.booked,
                       hours.booked[i]);
            ++i;
        }
        out += row("Summe", p.worked, hundredthsText(p.workedShown), p.booked,
                   hundredthsText(p.bookedShown), "summe");
        out += "<tr><td>Abrechnungszeit</td><td colspan=\"2\"></td>" + billingCells(p) + "</tr>\n";
        // With a rate, the row shows it per hour and the amount. Without one, rateCells gives the
        // spanning note; it is never empty here, because withAmounts holds.
        if (sheet.withAmounts)
            out += "<tr><td>Betrag</td><td colspan=\"2\"></td>" +
                   (p.hasRate ? "<td>" + escape(euroText(p.rate)) + "/h</td><td>" +
                                    escape(euroText(p.amount)) + "</td>"
                              : rateCells(sheet, p)) +
                   "</tr>\n";
        // Changes made by hand are shown only on the internal copy.
        if (p.handChanged != 0 && internal)
            out += "<tr class=\"hand\"><td colspan=\"5\">" + escape(handChangedText(p)) +
                   "</td></tr>\n";
        out += "</table>\n";
        // The run table and the week table are each left out for a project with nothing to list.
        if (sheet.request.eachRun && !p.runs.empty())
            out += runTable(p, sheet.byMachine);
        if (sheet.request.eachRun && !p.days.empty())
            out += weekTable(p, sheet.request);
    }
    // The client copy ends without the source line and the note on how billing time is rounded.
    if (!internal)
        return out + "</body>\n</html>\n";
    std::string source;
    for (const std::string &name : sheet.sources)
        source += (source.empty() ? "" : ", ") + name;
    // With no sources named, the history file's own name is shown.
    out += "<p>Quelle: " + escape(source.empty() ? HistoryFile::fileName : source) +
           ". Abrechnungszeit je Projekt: gebuchte Minuten "
           "aufgerundet auf die Arbeitseinheit, dann auf die Summenrundung.</p>\n"
           "</body>\n</html>\n";
    return out;
}

std::string timeSheetFileName(const TimeSheetRequest &r, std::string_view project,
                              std::string_view extension)
{
    // The range counts as a whole month when it starts on the first and ends on the last day of
    // the same month.
    const bool wholeMonth = r.from.day == 1 && r.to.year == r.from.year &&
                            r.to.month == r.from.month &&
                            r.to.day == daysInMonth(r.from.year, r.from.month);
    // A whole month gives "zeitnachweis-YYYY-MM"; any other range gives both ISO dates joined by
    // "-bis-". The suffixes follow in a fixed order: project, "-einzeln", "-kunde".
    std::string name = "zeitnachweis-" + (wholeMonth ? r.from.iso().substr(0, 7)
                                                     : r.from.iso() + "-bis-" + r.to.iso());
    if (r.oneProject)
        name += "-" + fileNamePart(project);
    if (r.eachRun)
        name += "-einzeln";
    if (r.clientCopy)
        name += "-kunde";
    return name.append(extension);
}

std::string timeSheetFileName(const TimeSheet &sheet, std::string_view extension)
{
    // The label of the one found project is used; otherwise the project name from the request is
    // used.
    const bool found = sheet.projects.size() == 1;
    return timeSheetFileName(sheet.request,
                             found ? projectLabel(sheet.projects.front()) : sheet.request.project,
                             extension);
}
