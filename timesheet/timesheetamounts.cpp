/*
 * Turns the billing file's data into money on the time sheet, and into the lines that the sheet's
 * forms print around it. addAmounts must run first. It stores the billing data on the sheet and
 * sets each project's rate, amount and flags, and the other functions here only read what it left.
 * Projects are matched to the file's sections through billingLabel, so every lookup by project
 * depends on that one label.
 */
#include "timesheetamounts.h"

#include "textcodec.h"

namespace
{

// „text“ (UTF-8).
std::string quoted(const std::string &text)
{
    return "\xE2\x80\x9E" + text + "\xE2\x80\x9C";
}

// The shared end of both problem sentences in billingProblems, so a bad hourly rate and a bad tax
// rate are rejected in the same words.
const char *const notARate = " ist keine Zahl \xE2\x89\xA5 0 mit h\xC3\xB6"
                             "chstens zwei Nachkommastellen.";

} // namespace

std::string billingLabel(const ProjectSheet &project)
{
    return cp1252ToUtf8(projectLabel(project));
}

void addAmounts(TimeSheet &sheet, const BillingData &billing)
{
    sheet.billingData = billing;
    // Both values are reset before parsing, so a second call on the same sheet starts clean. 1900
    // is in the hundredths that parseCents yields, meaning 19.00 %, and it stays whenever the
    // file's value does not parse.
    sheet.badTaxRate.clear();
    sheet.taxPercent = 1900;
    // A small business' unparsable tax rate is not recorded, so billingProblems stays silent about
    // it.
    if (const auto percent = parseCents(billing.taxRate))
        sheet.taxPercent = *percent;
    else if (!billing.smallBusiness)
        sheet.badTaxRate = billing.taxRate;
    // These are reset before the loop, because the loop only ever sets them to true.
    std::int64_t net = 0;
    sheet.withAmounts = false;
    sheet.someWithoutRate = false;
    for (ProjectSheet &p : sheet.projects) {
        p.hasRate = false;
        p.amount = 0;
        p.badRate.clear();
        const auto found = billing.projects.find(billingLabel(p));
        // A month's sheet: the mark of a correction after its billing.
        const std::string month = sheet.request.from.iso().substr(0, 7);
        // Only a sheet whose from and to share the same "YYYY-MM" prefix can carry the mark, so a
        // range across months never does.
        p.changedAfterBilling = sheet.request.to.iso().substr(0, 7) == month &&
                                isChangedAfterBilling(billing, billingLabel(p), month);
        // A project without a section in the file gets an empty rate. It then has no badRate and
        // no amount.
        const std::string rate = found == billing.projects.end() ? "" : found->second.rate;
        const auto cents = parseCents(rate);
        // A non-empty value that does not parse is kept verbatim, so billingProblems can quote it
        // back.
        if (!rate.empty() && !cents)
            p.badRate = rate;
        // A billing time that cannot be worked out has no amount either.
        if (cents && p.billingKnown) {
            p.hasRate = true;
            p.rate = *cents;
            p.amount = amountCents(p.billing, p.rate);
            net += p.amount;
            sheet.withAmounts = true;
        } else {
            // This is set for every project left without an amount, including one whose rate
            // parses but whose billing time is unknown. The net sum's label then says that
            // projects are left out.
            sheet.someWithoutRate = true;
        }
    }
    // net holds only the amounts of projects with a rate. invoiceTotals gets the tax rate in
    // hundredths of a percent and the small-business flag.
    sheet.totals = invoiceTotals(net, sheet.taxPercent, billing.smallBusiness);
}

std::vector<std::string> billingProblems(const TimeSheet &sheet)
{
    std::vector<std::string> problems;
    for (const ProjectSheet &p : sheet.projects)
        if (!p.badRate.empty())
            problems.push_back("Stundensatz " + quoted(p.badRate) + " f\xC3\xBCr " +
                               quoted(billingLabel(p)) + " in " + billingFileName + notARate);
    // The tax rate is reported only when some amount exists, because the forms show totals only
    // then.
    if (!sheet.badTaxRate.empty() && sheet.withAmounts)
        problems.push_back("Umsatzsteuersatz " + quoted(sheet.badTaxRate) + " in " +
                           billingFileName + notARate + " Gerechnet wird mit 19 %.");
    return problems;
}

std::string projectHeading(const ProjectSheet &project)
{
    std::string out = billingLabel(project);
    const std::string earlier = earlierNamesText(project);
    if (!earlier.empty())
        out += "  (" + earlier + ")";
    if (project.changedAfterBilling)
        out += "  \xE2\x80\x93 nach der Abrechnung ge\xC3\xA4ndert";
    return out;
}

std::string netSumLabel(const TimeSheet &sheet)
{
    return sheet.someWithoutRate ? "Summe netto (ohne Projekte ohne Stundensatz)" : "Summe netto";
}

std::string taxLabel(const TimeSheet &sheet)
{
    return "Umsatzsteuer " + percentText(sheet.taxPercent);
}

std::vector<std::string> splitLines(const std::string &value)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Each '|' ends a piece, and the text after the last one is a piece too. Spaces around a piece
    // are trimmed, and empty or all-space pieces are dropped. Trace of "A | B": to=2, b=0, e=0
    // gives "A"; then from=3, to=5, b=4, e=4 gives "B"; from=6 ends the loop. An empty value
    // yields nothing.
    while (from <= value.size()) {
        std::size_t to = value.find('|', from);
        if (to == std::string::npos)
            to = value.size();
        std::size_t b = value.find_first_not_of(' ', from);
        std::size_t e = value.find_last_not_of(' ', to == 0 ? 0 : to - 1);
        // b < to also rejects the case to == 0, where the search for e would look at the '|'
        // itself.
        if (b != std::string::npos && b < to && e != std::string::npos && e >= b)
            lines.push_back(value.substr(b, e - b + 1));
        from = to + 1;
    }
    return lines;
}

std::vector<std::string> clientLines(const TimeSheet &sheet)
{
    // Only a sheet requested for one project that found exactly one project has client lines; in
    // every other case the result is empty.
    if (!sheet.request.oneProject || sheet.projects.size() != 1)
        return {};
    const auto found = sheet.billingData.projects.find(billingLabel(sheet.projects.front()));
    if (found == sheet.billingData.projects.end())
        return {};
    return splitLines(found->second.client);
}

std::vector<std::string> senderLines(const TimeSheet &sheet)
{
    const BillingData &b = sheet.billingData;
    std::vector<std::string> lines;
    // The order is name, address lines, tax number, VAT id, bank, and each empty value is left
    // out.
    if (!b.senderName.empty())
        lines.push_back(b.senderName);
    for (std::string &line : splitLines(b.senderAddress))
        lines.push_back(std::move(line));
    if (!b.taxNumber.empty())
        lines.push_back("Steuernummer " + b.taxNumber);
    if (!b.vatId.empty())
        lines.push_back("USt-IdNr. " + b.vatId);
    if (!b.bank.empty())
        lines.push_back(b.bank);
    return lines;
}
