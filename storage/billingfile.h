#pragma once

#include <map>
#include <string>

// The billing file "taktomat-abrechnung.ini" (UTF-8) in the working folder:
// who bills ("[absender]"), the value-added tax ("[umsatzsteuer]") and, per
// project, its hourly rate and its client ("[projekt LABEL]", the label as
// the time sheet heads the project, "Müller & Söhne (2)"). Project sections
// are told apart byte for byte; a section of a project that no longer exists
// stays for its old months.
//
// It reads and writes the values as text and does not judge them: whether a
// rate is a number is the sheet's and the dialog's business (money.h).
// Lines it does not own (comments, keys and sections of a newer version, a
// user's notes) are kept on every write.

struct ProjectBilling {
    std::string rate;        // "stundensatz", as written ("85,00"); "" for none
    std::string client;      // "kunde": name and address, " | " between lines
    std::string billedUntil; // "abgerechnet_bis": "2026-11", the last month billed
    // "nach_abrechnung_geaendert": the billed months whose runs were corrected
    // after the client's copy was made, "2026-10,2026-11".
    std::string changedAfterBilling;
};

struct BillingData {
    std::string senderName;    // "[absender]" name
    std::string senderAddress; // anschrift, " | " between lines
    std::string taxNumber;     // steuernummer
    std::string vatId;         // ustid
    std::string bank;
    std::string taxRate = "19";                     // "[umsatzsteuer]" satz, in percent
    bool smallBusiness = false;                     // kleinunternehmer
    std::map<std::string, ProjectBilling> projects; // by label (UTF-8)
};

// "taktomat-abrechnung.ini"
extern const char *const billingFileName;

// The billing file beside the run history at `historyPath` (both live in the
// working folder).
std::string billingFilePath(const std::string &historyPath);

// The file's values, each with its default where the file or the key is
// missing. A file that exists but cannot be read raises TaktomatError.
BillingData readBillingFile(const std::string &path);

// Writes every value of `data` into the file, keeping its other lines; a
// project's section only where it has a value or was there already. A key
// the file did not have and whose value is empty is not added. Raises
// TaktomatError "Unable to write to <path>" and leaves the file as it was.
void writeBillingFile(const BillingData &data, const std::string &path);

// The client's copy of `month` ("2026-11") was made: "abgerechnet_bis" is
// set to it unless a later month is billed already, and the month is no
// longer marked as changed after billing.
void noteBilledMonth(const std::string &path, const std::string &label, const std::string &month);

// Whether `month` of the project is billed: at or before "abgerechnet_bis".
bool isBilled(const BillingData &data, const std::string &label, const std::string &month);

// A run of a billed month was corrected: the month is marked, so the next
// sheet of it says so.
void noteChangedAfterBilling(const std::string &path, const std::string &label,
                             const std::string &month);

// Whether the project's `month` is marked as changed after billing.
bool isChangedAfterBilling(const BillingData &data, const std::string &label,
                           const std::string &month);

// A project renamed: its section takes the new label. Nothing is written
// where the file or the section does not exist, or a section of the new label
// is there already (the older one is not overwritten). True when written.
bool renameBillingProject(const std::string &path, const std::string &fromLabel,
                          const std::string &toLabel);
