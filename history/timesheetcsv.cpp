#include "csvfield.h"
#include "textcodec.h"
#include "timeformat.h"
#include "timesheet.h"

// The CSV form, with the history's conventions (byte-order mark, ";", CRLF):
// one row per project and day, a "Summe" row per project with its billing
// time, unit and step, and a "Gesamt" row. Minutes as whole numbers and
// hours with a decimal comma, so a German spreadsheet reads both as numbers;
// dates in ISO form.

std::string timeSheetCsv(const TimeSheet &sheet)
{
    std::string out = utf8Bom;
    out += csvRecord({"Projekt", "Datum", "gearbeitet (Minuten)", "gearbeitet (Stunden)",
                      "gebucht (Minuten)", "gebucht (Stunden)", "Abrechnungszeit (Minuten)",
                      "Abrechnungszeit (Stunden)", "Arbeitseinheit", "Summenrundung"});
    for (const ProjectSheet &p : sheet.projects) {
        const std::string name = cp1252ToUtf8(p.name);
        for (const auto &[day, f] : p.days)
            out += csvRecord({name, CivilDate::fromDayNumber(day).iso(), std::to_string(f.worked),
                              decimalHours(f.worked), std::to_string(f.booked),
                              decimalHours(f.booked), "", "", "", ""});
        out += csvRecord({name, "Summe", std::to_string(p.worked), decimalHours(p.worked),
                          std::to_string(p.booked), decimalHours(p.booked),
                          p.billingKnown ? std::to_string(p.billing) : "",
                          p.billingKnown ? decimalHours(p.billing) : "", std::to_string(p.taktRund),
                          std::to_string(p.sumRund)});
    }
    if (!sheet.projects.empty())
        out += csvRecord({"", "Gesamt", std::to_string(sheet.worked), decimalHours(sheet.worked),
                          std::to_string(sheet.booked), decimalHours(sheet.booked),
                          std::to_string(sheet.billing), decimalHours(sheet.billing), "", ""});
    return out;
}
