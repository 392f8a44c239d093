// The whole way from bytes to the time sheet: any bytes as the run history,
// under a header of one of the forms the reader knows (the first byte picks
// it, the month, the Einzelnachweis and one project), through the reader,
// the projects' trail, the run list and the sheet in its three forms. Beyond
// the sanitizers it checks that
// - each project's days add up to its sums, in minutes and in the decimal
//   hours shown for them, and the projects' sums to the totals;
// - text, CSV and HTML name the same figures: every project's and the
//   totals' decimal hours, and its billing time where it has one;
// - a history out of order prints no figures in any form and names its line,
//   and its run list is refused; one in order lists its runs.
#include "historyline.h"
#include "runlist.h"
#include "taktomaterror.h"
#include "timeformat.h"
#include "timesheet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace
{

// The header rows the first byte picks from (the body follows it).
const char *const headers[] = {
    "",
    "\xEF\xBB\xBF"
    "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;vorher;nachher;Arbeitseinheit;"
    "Summenrundung;Notiz\r\n",
    "Beginn,Ende,Art,Zeile,Projekt,Minuten gez\xC3\xA4hlt,vorher,nachher,Arbeitseinheit,"
    "Summenrundung,Notiz\n",
    "Beginn\tEnde\tArt\tZeile\tProjekt\tMinuten gez\xC3\xA4hlt\tvorher\tnachher\tArbeitseinheit\t"
    "Summenrundung\tNotiz\r\n",
    "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xE4hlt;vorher;nachher;Arbeitseinheit;"
    "Summenrundung;Notiz\r\n",
    "Beginn,Ende,Art,Zeile,Projekt,Minuten gez\xC3\xA4hlt,vorher,nachher,Arbeitseinheit,"
    "Summenrundung,Notiz,Betrag\n",
    "\xEF\xBB\xBF"
    "Beginn;Ende;Art;Zeile;Projekt;Minuten gez\xC3\xA4hlt;vorher;nachher;Arbeitseinheit;"
    "Summenrundung\r\n",
    "Projekt;Betrag;Beginn;Ende;Art;Zeile;Minuten gez\xC3\xA4hlt;vorher;nachher;"
    "Arbeitseinheit;Summenrundung\r\n",
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// "-12,34" as hundredths.
std::int64_t hundredths(const std::string &text)
{
    const bool negative = !text.empty() && text[0] == '-';
    std::int64_t value = 0;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    return negative ? -value : value;
}

// One file for the process, written anew for each input.
const std::string &historyPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_timesheet.XXXXXX";
        const int fd = ::mkstemp(name);
        check(fd >= 0);
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

void writeHistory(const std::string &bytes)
{
    FILE *f = std::fopen(historyPath().c_str(), "wb");
    check(f != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    check(std::fclose(f) == 0);
}

void checkFigures(const TimeSheet &sheet, const std::string &text, const std::string &csv,
                  const std::string &html)
{
    std::int64_t worked = 0, booked = 0, billing = 0;
    std::int64_t shownSums[3] = {0, 0, 0};
    for (const ProjectSheet &p : sheet.projects) {
        std::int64_t dayWorked = 0, dayBooked = 0;
        for (const auto &[day, f] : p.days) {
            dayWorked += f.worked;
            dayBooked += f.booked;
        }
        check(dayWorked == p.worked && dayBooked == p.booked);
        const DayHours hours = dayHours(p);
        check(hours.worked.size() == p.days.size() && hours.booked.size() == p.days.size());
        std::int64_t shownWorked = 0, shownBooked = 0;
        for (std::size_t i = 0; i < p.days.size(); ++i) {
            shownWorked += hundredths(hours.worked[i]);
            shownBooked += hundredths(hours.booked[i]);
        }
        // The days' hours add up to the project's sum as the forms show it,
        // and that sum is its minutes rounded, or one hundredth off where
        // the projects' sums are brought to add up to "Gesamt".
        check(shownWorked == p.workedShown && shownBooked == p.bookedShown);
        check(std::abs(p.workedShown - roundedHundredths(p.worked)) <= 1 &&
              std::abs(p.bookedShown - roundedHundredths(p.booked)) <= 1);
        worked += p.worked;
        booked += p.booked;
        if (p.billingKnown)
            billing += p.billing;
        shownSums[0] += p.workedShown;
        shownSums[1] += p.bookedShown;
        if (p.billingKnown)
            shownSums[2] += p.billingShown;
        std::vector<std::string> figures{hundredthsText(p.workedShown),
                                         hundredthsText(p.bookedShown)};
        if (p.billingKnown)
            figures.push_back(hundredthsText(p.billingShown));
        for (const std::string &figure : figures)
            check(contains(text, figure) && contains(csv, figure) && contains(html, figure));
    }
    check(worked == sheet.worked && booked == sheet.booked && billing == sheet.billing);
    check(shownSums[0] == sheet.workedShown && shownSums[1] == sheet.bookedShown &&
          shownSums[2] == sheet.billingShown);
    if (!sheet.projects.empty())
        for (const std::int64_t total :
             {sheet.workedShown, sheet.bookedShown, sheet.billingShown}) {
            const std::string figure = hundredthsText(total);
            check(contains(text, figure) && contains(csv, figure) && contains(html, figure));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t options = data[0];
    const std::string_view body(reinterpret_cast<const char *>(data + 1), size - 1);
    writeHistory(headers[options & 7] + std::string(body));

    TimeSheetRequest request;
    // A month from June 2026 to January 2027: the seeds' months among them.
    const int month = 6 + (options >> 5);
    request.from = {month > 12 ? 2027 : 2026, (month - 1) % 12 + 1, 1};
    request.to = request.from;
    request.to.day = daysInMonth(request.to.year, request.to.month);
    request.eachRun = (options & 8) != 0;
    if ((options & 16) != 0) {
        request.oneProject = true;
        request.project = "A";
    }

    TimeSheet sheet;
    try {
        sheet = computeTimeSheet(historyPath(), request);
    } catch (const TaktomatError &) {
        return 0; // cannot be read: nothing to check
    }
    const std::string text = timeSheetText(sheet);
    const std::string csv = timeSheetCsv(sheet);
    const std::string html = timeSheetHtml(sheet);

    if (sheet.refused()) {
        check(sheet.projects.empty() && sheet.worked == 0 && sheet.booked == 0 &&
              sheet.billing == 0);
        const std::string line = "Zeile " + std::to_string(sheet.outOfOrder.line) + " (";
        for (const std::string *form : {&text, &csv, &html})
            check(contains(*form, line) && !contains(*form, "Summe") &&
                  !contains(*form, "Gesamt") && !contains(*form, " h<"));
        bool listed = true;
        try {
            readRunList(historyPath());
        } catch (const TaktomatError &) {
            listed = false;
        }
        check(!listed);
        return 0;
    }
    checkFigures(sheet, text, csv, html);
    readRunList(historyPath());
    return 0;
}
