#include "csvfield.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"

#include <algorithm>

// The CSV form, with the history's conventions (byte-order mark, ";", CRLF,
// quotes where a field needs them). The first column says what a row is:
// "Tag" for a project's day, "Summe" for a project with its billing time,
// unit, step and earlier names, "von Hand geändert" for the minutes it was
// given by hand in the range (in a column of their own), "Gesamt" for all
// projects; with the Einzelnachweis "Zeitnahme" for each run after its
// project's sum, with four more columns: Wochentag, Beginn, Ende (as the
// history writes them, "2026-11-02 11:31") and Notiz. A run's minutes are its
// own, all of them, so a run across the range's first or last midnight has
// more than its days hold. A spreadsheet that sums a column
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
// and with the runs of several machines a fifth, "Rechner".
std::string record(std::size_t width, std::vector<std::string> fields)
{
    fields.resize(std::max(fields.size(), width));
    return csvRecord(fields);
}

} // namespace

std::string timeSheetCsv(const TimeSheet &sheet)
{
    const bool eachRun = sheet.request.eachRun;
    const bool byMachine = eachRun && sheet.byMachine;
    const std::size_t width = byMachine ? 18 : eachRun ? 17 : 13;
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
    if (byMachine)
        header.push_back("Rechner");
    if (sheet.historyUnreadable)
        out += csvRecord({"Hinweis", unreadableHistoryText()});
    if (sheet.refused())
        return out + csvRecord({"Hinweis", refusedHistoryText(sheet)});
    out += csvRecord(header);
    for (const ProjectSheet &p : sheet.projects) {
        const std::string name = cp1252ToUtf8(projectLabel(p));
        const DayHours hours = dayHours(p);
        std::size_t i = 0;
        for (const auto &[day, f] : p.days) {
            out +=
                record(width, {"Tag", name, CivilDate::fromDayNumber(day).iso(),
                               std::to_string(f.worked), hours.worked[i], std::to_string(f.booked),
                               hours.booked[i], "", "", "", "", "", ""});
            ++i;
        }
        out += record(width,
                      {"Summe", name, "", std::to_string(p.worked), decimalHours(p.worked),
                       std::to_string(p.booked), decimalHours(p.booked),
                       p.billingKnown ? std::to_string(p.billing) : "",
                       p.billingKnown ? decimalHours(p.billing) : "", std::to_string(p.taktRund),
                       std::to_string(p.sumRund), "", earlierNames(p)});
        if (p.handChanged != 0)
            out += record(width, {"von Hand ge\xC3\xA4ndert", name, "", "", "", "", "", "", "", "",
                                  "", std::to_string(p.handChanged), ""});
        for (std::size_t r = 0; r < p.runs.size(); ++r) {
            const HistoryLine &run = p.runs[r];
            std::vector<std::string> fields{"Zeitnahme",
                                            name,
                                            run.begin.date.iso(),
                                            std::to_string(run.counted),
                                            decimalHours(run.counted),
                                            std::to_string(run.booked()),
                                            decimalHours(run.booked()),
                                            "",
                                            "",
                                            "",
                                            "",
                                            "",
                                            "",
                                            runDayText(run).substr(0, 2),
                                            run.begin.iso(),
                                            run.end.iso(),
                                            run.note};
            if (byMachine)
                fields.push_back(p.runMachines[r]);
            out += csvRecord(fields);
        }
    }
    if (!sheet.projects.empty())
        out += record(width,
                      {"Gesamt", "", "", std::to_string(sheet.worked), decimalHours(sheet.worked),
                       std::to_string(sheet.booked), decimalHours(sheet.booked),
                       std::to_string(sheet.billing), decimalHours(sheet.billing), "", "", "", ""});
    return out;
}
