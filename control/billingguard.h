#pragma once

#include "historyline.h"

#include <string>
#include <vector>

// The billing file as the window's commands meet it: a project renamed in the
// table takes its section along (its rate and client stay its own), and a
// correction of a run in a month whose client's copy is made is asked about
// first and then marked, so the next sheet of that month says it changed
// after billing. Project names are the table's (Windows-1252); the labels in
// the file are the sheet's (billingLabel). It writes only a file that exists
// or a section the user billed, never makes one on its own.
class BillingGuard
{
public:
    explicit BillingGuard(std::string billingPath) : m_path(std::move(billingPath)) {}

    void projectRenamed(const std::string &oldName, const std::string &newName) const;

    // The billed months ("2026-11") among those the lines book in (a run
    // books in the month it ends), each once.
    std::vector<std::string> billedMonths(const std::vector<HistoryLine> &lines,
                                          const std::string &name) const;

    // "November 2026 ist für Ölwerk schon abgerechnet. Trotzdem ändern?"
    // (Windows-1252).
    static std::string question(const std::string &month, const std::string &name);

    void changedAfterBilling(const std::vector<std::string> &months, const std::string &name) const;

private:
    std::string m_path;
};
