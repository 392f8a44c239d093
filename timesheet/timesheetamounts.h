#pragma once

#include "billingfile.h"
#include "timesheet.h"

#include <string>
#include <vector>

// The money on the time sheet: each project's rate from the billing file,
// its amount from its billing time, and the totals under them (money.h holds
// the arithmetic). A project without a rate keeps its hours and gets no
// amount; the totals then say that they leave it out.

// The label a project is kept under in the billing file ("[projekt LABEL]",
// UTF-8): the one place that ties the file's sections to the sheet's
// projects.
std::string billingLabel(const ProjectSheet &project);

// Takes the rates, the tax and the sender and clients from `billing` into
// the sheet, and works out the amounts and the totals. A value in the file
// that is no number ≥ 0 with at most two decimals leaves its project without
// an amount (a bad tax rate: 19 %) and is named by billingProblems.
void addAmounts(TimeSheet &sheet, const BillingData &billing);

// What the billing file holds that the sheet could not use, one sentence
// each (UTF-8): "Stundensatz „85 Euro“ für „Ölwerk“ in taktomat-abrechnung.ini
// ist keine Zahl ≥ 0 mit höchstens zwei Nachkommastellen."
std::vector<std::string> billingProblems(const TimeSheet &sheet);

// A project's heading: "Ölwerk  (früher: ölwerk)", with " – nach der
// Abrechnung geändert" where a run of its billed month was corrected (UTF-8).
std::string projectHeading(const ProjectSheet &project);

// "Summe netto", with "(ohne Projekte ohne Stundensatz)" where a project of
// the sheet has no rate; "Umsatzsteuer 19 %".
std::string netSumLabel(const TimeSheet &sheet);
std::string taxLabel(const TimeSheet &sheet);

// The client of a sheet of one project ("kunde", its lines), or nothing.
std::vector<std::string> clientLines(const TimeSheet &sheet);
// The sender's lines: name, address lines, tax number or VAT id, bank.
std::vector<std::string> senderLines(const TimeSheet &sheet);
// " | " between lines in the billing file: "A | B" → {"A", "B"}.
std::vector<std::string> splitLines(const std::string &value);
