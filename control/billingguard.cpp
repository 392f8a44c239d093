/*
 * Turns the table's project names into the billing file's labels and hands them, with the file's
 * path, to the billing file's functions. A label comes from a project sheet that holds only the
 * name. billedMonths reads the file once and keeps the months of the given lines that are billed
 * for that label; question words the confirmation, and changedAfterBilling marks each month it is
 * given.
 */
#include "billingguard.h"

#include "billingfile.h"
#include "timesheetamounts.h"

#include <algorithm>

namespace
{

// The file's label of a project of the table: the sheet's one rule.
std::string labelOf(const std::string &name)
{
    ProjectSheet project;
    project.name = name;
    return billingLabel(project);
}

// "November 2026" (Windows-1252) of "2026-11".
std::string monthText(const std::string &isoMonth)
{
    static const char *const names[] = {"Januar",    "Februar", "M\xE4rz",  "April",
                                        "Mai",       "Juni",    "Juli",     "August",
                                        "September", "Oktober", "November", "Dezember"};
    // The month number is characters 5 and 6 of "YYYY-MM": "2026-11" gives 11, so names[10],
    // "November", followed by "2026".
    const int month = std::stoi(isoMonth.substr(5, 2));
    return std::string(names[month - 1]) + " " + isoMonth.substr(0, 4);
}

} // namespace

void BillingGuard::projectRenamed(const std::string &oldName, const std::string &newName) const
{
    if (oldName != newName)
        renameBillingProject(m_path, labelOf(oldName), labelOf(newName));
}

std::vector<std::string> BillingGuard::billedMonths(const std::vector<HistoryLine> &lines,
                                                    const std::string &name) const
{
    const BillingData data = readBillingFile(m_path);
    std::vector<std::string> months;
    for (const HistoryLine &line : lines) {
        // A line books in the month its run ends: an end date "2026-11-30" gives "2026-11".
        const std::string month = line.end.date.iso().substr(0, 7);
        if (isBilled(data, labelOf(name), month) &&
            std::find(months.begin(), months.end(), month) == months.end())
            months.push_back(month);
    }
    return months;
}

std::string BillingGuard::question(const std::string &month, const std::string &name)
{
    return monthText(month) + " ist f\xFCr " + name + " schon abgerechnet. Trotzdem \xE4ndern?";
}

void BillingGuard::changedAfterBilling(const std::vector<std::string> &months,
                                       const std::string &name) const
{
    for (const std::string &month : months)
        noteChangedAfterBilling(m_path, labelOf(name), month);
}
