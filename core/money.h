#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Euro amounts of the time sheet, in whole cents and integer arithmetic only:
// the rate a project is billed at, its amount, the net sum, the tax and the
// gross sum. Every form of the sheet and the billing dialog go through these
// functions. It knows nothing of files or projects.

// A rate or a percentage as the user writes it: digits, optionally a decimal
// comma (or point) and one or two digits; blanks around it are ignored.
// "85,00" → 8500, "85,5" → 8550, "60" → 6000, "0" → 0. Nothing for anything
// else: "-5", "85,555", "1.234,50", "85 €", "", and more than nine digits
// before the comma.
std::optional<std::int64_t> parseCents(const std::string &text);

// Cents the way the billing file and its dialog write a rate: 8550 → "85,50".
std::string centsText(std::int64_t cents);

// Cents as a German reader expects an amount: 123450 → "1.234,50 €",
// -5 → "-0,05 €".
std::string euroText(std::int64_t cents);

// The amount of a project: billing minutes × rate in cents ÷ 60, rounded half
// up once. 7 min at 85,00 €: 7 × 8500 / 60 = 991.67 → 992 cents; 3 min at
// 0,10 €: 30 / 60 = 0.5 → 1 cent.
std::int64_t amountCents(std::int64_t billingMinutes, std::int64_t rateCents);

// The value-added tax on a net sum, `percent` in hundredths of a percent
// (19 % is 1900), rounded half up once: 19 % of 1.234,50 € is 234,555 →
// 234,56 €.
std::int64_t taxCents(std::int64_t netCents, std::int64_t percent);

// Hundredths of a percent as the sheet shows them: 1900 → "19 %", 750 → "7,5 %".
std::string percentText(std::int64_t percent);

// What a small business (§ 19 UStG) writes in place of the tax.
extern const char *const smallBusinessSentence;

// The totals under the projects' amounts.
struct InvoiceTotals {
    std::int64_t net = 0;
    std::int64_t tax = 0; // 0 for a small business
    std::int64_t gross = 0;
};
InvoiceTotals invoiceTotals(std::int64_t netCents, std::int64_t percent, bool smallBusiness);
