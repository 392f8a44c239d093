#include "csvfield.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"
#include "timesheetamounts.h"

#include <algorithm>

// The CSV form, with the history's conventions (byte-order mark, ";", CRLF,
// quotes where a field needs them). The first column says what a row is:
// "Tag" for a project's day, "Summe" for a project with its billing time,
// unit, step and earlier names, "von Hand geändert" for the minutes it was
// given by hand in the range (in a column of their own), "Gesamt" for all
// projects; with the Einzelnachweis "Zeitnahme" for each run after its
// project's sum, with four more columns: Wochentag, Beginn, Ende (as the
// history writes them, "2026-11-02 11:31") and Notiz. A run's minutes are
// those of its days in the range, so a run across the month's end counts in
// each month with that month's share (its note says so). The last two
// columns, "Stundensatz" and "Betrag", are filled on a "Summe" row of a
// project with a rate; after "Gesamt" the rows "Summe netto", "Umsatzsteuer"
// (its rate, or the small business' sentence, in the second column) and
// "Summe brutto" carry the totals in "Betrag", where a project has a rate.
// With the Einzelnachweis a "Woche" row follows a project's runs for each
// calendar week: its first day in the range as Datum, "KW 45
// (02.11.–08.11.)" as Notiz.
// Euros are written like hours: "1234,50". A spreadsheet that sums a column
// over the rows of one kind (a filter on "Zeile", or SUMMEWENN) counts each
// minute once. Minutes as whole numbers and hours with a decimal comma, so a
// German spreadsheet reads both as numbers; the days' hours add up to their
// "Summe" row's; dates in ISO form.

namespace
{

// "ölwerk, Oelwerk": the earlier names, without the label of the other forms.
std::string earlierNames(const ProjectSheet &p)
{
    std::string out;
    for (const std::string &name : p.earlierNames)
        out += (out.empty() ? "" : ", ") + cp1252ToUtf8(name);
    return out;
}

// A record, with the Einzelnachweis' four columns (empty but for a run),
// then the rate and the amount, and with the runs of several machines
// "Rechner".
struct Layout {
    bool eachRun = false;
    bool byMachine = false;
};

std::string record(const Layout &layout, std::vector<std::string> fields,
                   const std::string &rate = "", const std::string &amount = "",
                   const std::string &machine = "")
{
    fields.resize(layout.eachRun ? 17 : 13);
    fields.push_back(rate);
    fields.push_back(amount);
    if (layout.byMachine)
        fields.push_back(machine);
    return csvRecord(fields);
}

} // namespace

std::string timeSheetCsv(const TimeSheet &sheet)
{
    const bool eachRun = sheet.request.eachRun;
    const Layout layout{eachRun, eachRun && sheet.byMachine};
    // The client's copy leaves the unit, the step and the changes by hand out.
    const bool internal = !sheet.request.clientCopy;
    std::string out = utf8Bom;
    std::vector<std::string> header{"Zeile",
                                    "Projekt",
                                    "Datum",
                                    "gearbeitet (Minuten)",
                                    "gearbeitet (Stunden)",
                                    "gebucht (Minuten)",
                                    "gebucht (Stunden)",
                                    "Abrechnungszeit (Minuten)",
                                    "Abrechnungszeit (Stunden)",
                                    "Arbeitseinheit",
                                    "Summenrundung",
                                    "von Hand ge\xC3\xA4ndert (Minuten)",
                                    "fr\xC3\xBCher"};
    if (eachRun)
        header.insert(header.end(), {"Wochentag", "Beginn", "Ende", "Notiz"});
    header.insert(header.end(), {"Stundensatz", "Betrag"});
    if (layout.byMachine)
        header.push_back("Rechner");
    if (sheet.historyUnreadable)
        out += csvRecord({"Hinweis", unreadableHistoryText()});
    if (sheet.refused())
        return out + csvRecord({"Hinweis", refusedHistoryText(sheet)});
    for (const std::string &problem : billingProblems(sheet))
        out += csvRecord({"Hinweis", problem});
    out += csvRecord(header);
    for (const ProjectSheet &p : sheet.projects) {
        const std::string name = cp1252ToUtf8(projectLabel(p));
        const DayHours hours = dayHours(p);
        std::size_t i = 0;
        for (const auto &[day, f] : p.days) {
            out +=
                record(layout, {"Tag", name, CivilDate::fromDayNumber(day).iso(),
                                std::to_string(f.worked), hours.worked[i], std::to_string(f.booked),
                                hours.booked[i], "", "", "", "", "", ""});
            ++i;
        }
        out += record(layout,
                      {"Summe", name, "", std::to_string(p.worked), hundredthsText(p.workedShown),
                       std::to_string(p.booked), hundredthsText(p.bookedShown),
                       p.billingKnown ? std::to_string(p.billing) : "",
                       p.billingKnown ? hundredthsText(p.billingShown) : "",
                       internal ? std::to_string(p.taktRund) : "",
                       internal ? std::to_string(p.sumRund) : "", "", earlierNames(p)},
                      p.hasRate ? centsText(p.rate) : "", p.hasRate ? centsText(p.amount) : "");
        if (p.handChanged != 0 && internal)
            out += record(layout, {"von Hand ge\xC3\xA4ndert", name, "", "", "", "", "", "", "", "",
                                   "", std::to_string(p.handChanged), ""});
        for (std::size_t r = 0; r < p.runs.size(); ++r) {
            const HistoryLine &run = p.runs[r];
            const RunShare &share = p.runShares[r];
            const std::string mark = runShareMark(run, share);
            out += record(layout,
                          {"Zeitnahme", name, run.begin.date.iso(), std::to_string(share.worked),
                           decimalHours(share.worked), std::to_string(share.booked),
                           decimalHours(share.booked), "", "", "", "", "", "",
                           runDayText(run).substr(0, 2), run.begin.iso(), run.end.iso(),
                           withMark(run.note, mark)},
                          "", "", layout.byMachine ? p.runMachines[r] : "");
        }
        if (eachRun)
            for (const WeekFigures &w : weekFigures(p, sheet.request))
                out += record(layout,
                              {"Woche", name, CivilDate::fromDayNumber(w.firstDay).iso(),
                               std::to_string(w.worked), decimalHours(w.worked),
                               std::to_string(w.booked), decimalHours(w.booked), "", "", "", "", "",
                               "", "", "", "", weekText(w) + " (" + weekDaysText(w) + ")"});
    }
    if (sheet.projects.empty())
        return out;
    out += record(layout, {"Gesamt", "", "", std::to_string(sheet.worked),
                           hundredthsText(sheet.workedShown), std::to_string(sheet.booked),
                           hundredthsText(sheet.bookedShown), std::to_string(sheet.billing),
                           hundredthsText(sheet.billingShown), "", "", "", ""});
    if (sheet.withAmounts) {
        const bool small = sheet.billingData.smallBusiness;
        out += record(
            layout, {"Summe netto", sheet.someWithoutRate ? "ohne Projekte ohne Stundensatz" : ""},
            "", centsText(sheet.totals.net));
        out += record(
            layout, {"Umsatzsteuer", small ? smallBusinessSentence : percentText(sheet.taxPercent)},
            "", centsText(sheet.totals.tax));
        out += record(layout, {"Summe brutto"}, "", centsText(sheet.totals.gross));
    }
    return out;
}
