/*
 * Reads and writes the billing INI file through IniFile while keeping the lines it does not own.
 * Every write first reads the whole file again (iniToWrite), changes only its own keys with put or
 * setValue, and saves the text through AtomicFile. A failed read or write therefore leaves the
 * file unchanged and raises a single "Unable to write to" TaktomatError. The month marks are read
 * into BillingData and edited as comma lists (months, joined). writeProject then writes back only
 * that project's section, so other sections stay as the file holds them.
 */
#include "billingfile.h"

#include "atomicfile.h"
#include "inifile.h"
#include "regularfile.h"
#include "taktomaterror.h"

#include <algorithm>
#include <vector>

namespace
{

const char *const sender = "absender";
const char *const tax = "umsatzsteuer";
const std::string projectPrefix = "projekt ";
const char *const changedKey = "nach_abrechnung_geaendert";

// "2026-10,2026-11" as a list, and back.
std::vector<std::string> months(const std::string &list)
{
    // Pieces are split at ',', trimmed of spaces, and dropped when empty: " 2026-10, ,2026-11"
    // gives {"2026-10", "2026-11"}.
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < list.size()) {
        std::size_t to = list.find(',', from);
        if (to == std::string::npos)
            to = list.size();
        std::string m = list.substr(from, to - from);
        // A piece of spaces only is emptied here, and find_last_not_of then returns npos, whose +1
        // wraps to 0, so the next erase removes nothing.
        m.erase(0, m.find_first_not_of(' '));
        m.erase(m.find_last_not_of(' ') + 1);
        if (!m.empty())
            out.push_back(m);
        from = to + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string> &list)
{
    std::string out;
    for (const std::string &m : list)
        out += (out.empty() ? "" : ",") + m;
    return out;
}

IniFile readIni(const std::string &path)
{
    // A missing file reads as an empty INI, so reading and writing both start from nothing instead
    // of failing.
    return IniFile(readRegularFile(path).value_or(std::string()), IniFile::SectionNames::Exact);
}

// Sets the key where it is there or where there is something to say.
void put(IniFile &ini, const std::string &section, const char *key, const std::string &value)
{
    // An empty value only overwrites a key that exists, so clearing a field empties it, but a
    // field never set adds no empty key.
    if (!value.empty() || ini.value(section, key))
        ini.setValue(section, key, value);
}

std::string get(const IniFile &ini, const std::string &section, const char *key)
{
    return ini.value(section, key).value_or(std::string());
}

// The lines it does not own are kept, so a file that cannot be read is not
// written either.
IniFile iniToWrite(const std::string &path)
{
    try {
        return readIni(path);
    } catch (const TaktomatError &) {
        // A file that exists but cannot be read is not written, since its foreign lines would be
        // lost; the read error is reported as a write error.
        throw TaktomatError("Unable to write to ", path);
    }
}

void putProject(IniFile &ini, const std::string &label, const ProjectBilling &p)
{
    const std::string section = projectPrefix + label;
    put(ini, section, "stundensatz", p.rate);
    put(ini, section, "kunde", p.client);
    put(ini, section, "abgerechnet_bis", p.billedUntil);
    put(ini, section, changedKey, p.changedAfterBilling);
}

void save(const IniFile &ini, const std::string &path)
{
    try {
        AtomicFile::write(path, ini.text());
    } catch (const TaktomatError &) {
        throw TaktomatError("Unable to write to ", path);
    }
}

// One project's keys written, every other line as it was.
void writeProject(const std::string &path, const std::string &label, const ProjectBilling &p)
{
    IniFile ini = iniToWrite(path);
    putProject(ini, label, p);
    save(ini, path);
}

} // namespace

const char *const billingFileName = "taktomat-abrechnung.ini";

std::string billingFilePath(const std::string &historyPath)
{
    return folderOf(historyPath) + "/" + billingFileName;
}

BillingData readBillingFile(const std::string &path)
{
    const IniFile ini = readIni(path);
    BillingData data;
    data.senderName = get(ini, sender, "name");
    data.senderAddress = get(ini, sender, "anschrift");
    data.taxNumber = get(ini, sender, "steuernummer");
    data.vatId = get(ini, sender, "ustid");
    data.bank = get(ini, sender, "bank");
    // A missing "satz" keeps the default "19" from BillingData.
    data.taxRate = ini.value(tax, "satz").value_or(data.taxRate);
    // Only the exact text "1" counts as true; a missing key or "0" is false.
    data.smallBusiness = get(ini, tax, "kleinunternehmer") == "1";
    for (const std::string &section : ini.sections()) {
        if (section.compare(0, projectPrefix.size(), projectPrefix) != 0)
            continue;
        // The label is the section name after "projekt ", byte for byte.
        ProjectBilling &p = data.projects[section.substr(projectPrefix.size())];
        p.rate = get(ini, section, "stundensatz");
        p.client = get(ini, section, "kunde");
        p.billedUntil = get(ini, section, "abgerechnet_bis");
        p.changedAfterBilling = get(ini, section, changedKey);
    }
    return data;
}

void writeBillingFile(const BillingData &data, const std::string &path)
{
    IniFile ini = iniToWrite(path);
    put(ini, sender, "name", data.senderName);
    put(ini, sender, "anschrift", data.senderAddress);
    put(ini, sender, "steuernummer", data.taxNumber);
    put(ini, sender, "ustid", data.vatId);
    put(ini, sender, "bank", data.bank);
    // Unlike put, both tax keys are always written, "0" included.
    ini.setValue(tax, "satz", data.taxRate);
    ini.setValue(tax, "kleinunternehmer", data.smallBusiness ? "1" : "0");
    for (const auto &[label, p] : data.projects)
        putProject(ini, label, p);
    save(ini, path);
}

bool renameBillingProject(const std::string &path, const std::string &fromLabel,
                          const std::string &toLabel)
{
    const auto text = readRegularFile(path);
    // A missing file or identical labels write nothing and return false.
    if (!text || fromLabel == toLabel)
        return false;
    IniFile ini(*text, IniFile::SectionNames::Exact);
    // An existing section of the new label is refused so its values survive, and renameSection
    // fails when the old section is missing.
    if (ini.hasSection(projectPrefix + toLabel) ||
        !ini.renameSection(projectPrefix + fromLabel, projectPrefix + toLabel))
        return false;
    save(ini, path);
    return true;
}

void noteBilledMonth(const std::string &path, const std::string &label, const std::string &month)
{
    BillingData data = readBillingFile(path);
    // An unknown label creates an empty entry here, so writeProject adds its section.
    ProjectBilling &p = data.projects[label];
    // "2026-11" and "2026-12" compare as text in the calendar's order.
    if (p.billedUntil < month)
        p.billedUntil = month;
    std::vector<std::string> changed = months(p.changedAfterBilling);
    // Every copy of the month is removed, so duplicates typed by hand go as well.
    changed.erase(std::remove(changed.begin(), changed.end(), month), changed.end());
    p.changedAfterBilling = joined(changed);
    writeProject(path, label, p);
}

bool isBilled(const BillingData &data, const std::string &label, const std::string &month)
{
    const auto found = data.projects.find(label);
    // A project never billed has an empty billedUntil and counts as unbilled; without this check
    // an empty month would compare as billed.
    return found != data.projects.end() && !found->second.billedUntil.empty() &&
           month <= found->second.billedUntil;
}

void noteChangedAfterBilling(const std::string &path, const std::string &label,
                             const std::string &month)
{
    BillingData data = readBillingFile(path);
    ProjectBilling &p = data.projects[label];
    std::vector<std::string> changed = months(p.changedAfterBilling);
    // A month already marked returns before writeProject, so the file is not rewritten.
    if (std::find(changed.begin(), changed.end(), month) != changed.end())
        return;
    changed.push_back(month);
    p.changedAfterBilling = joined(changed);
    writeProject(path, label, p);
}

bool isChangedAfterBilling(const BillingData &data, const std::string &label,
                           const std::string &month)
{
    const auto found = data.projects.find(label);
    if (found == data.projects.end())
        return false;
    const std::vector<std::string> changed = months(found->second.changedAfterBilling);
    return std::find(changed.begin(), changed.end(), month) != changed.end();
}
