#include "billingfile.h"

#include "atomicfile.h"
#include "inifile.h"
#include "regularfile.h"
#include "taktomaterror.h"

namespace
{

const char *const sender = "absender";
const char *const tax = "umsatzsteuer";
const std::string projectPrefix = "projekt ";

IniFile readIni(const std::string &path)
{
    return IniFile(readRegularFile(path).value_or(std::string()), IniFile::SectionNames::Exact);
}

// Sets the key where it is there or where there is something to say.
void put(IniFile &ini, const std::string &section, const char *key, const std::string &value)
{
    if (!value.empty() || ini.value(section, key))
        ini.setValue(section, key, value);
}

std::string get(const IniFile &ini, const std::string &section, const char *key)
{
    return ini.value(section, key).value_or(std::string());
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
    data.taxRate = ini.value(tax, "satz").value_or(data.taxRate);
    data.smallBusiness = get(ini, tax, "kleinunternehmer") == "1";
    for (const std::string &section : ini.sections()) {
        if (section.compare(0, projectPrefix.size(), projectPrefix) != 0)
            continue;
        ProjectBilling &p = data.projects[section.substr(projectPrefix.size())];
        p.rate = get(ini, section, "stundensatz");
        p.client = get(ini, section, "kunde");
        p.billedUntil = get(ini, section, "abgerechnet_bis");
    }
    return data;
}

void writeBillingFile(const BillingData &data, const std::string &path)
{
    IniFile ini;
    try {
        ini = readIni(path);
    } catch (const TaktomatError &) {
        // The lines it does not own cannot be kept: nothing is written.
        throw TaktomatError("Unable to write to ", path);
    }
    put(ini, sender, "name", data.senderName);
    put(ini, sender, "anschrift", data.senderAddress);
    put(ini, sender, "steuernummer", data.taxNumber);
    put(ini, sender, "ustid", data.vatId);
    put(ini, sender, "bank", data.bank);
    ini.setValue(tax, "satz", data.taxRate);
    ini.setValue(tax, "kleinunternehmer", data.smallBusiness ? "1" : "0");
    for (const auto &[label, p] : data.projects) {
        const std::string section = projectPrefix + label;
        put(ini, section, "stundensatz", p.rate);
        put(ini, section, "kunde", p.client);
        put(ini, section, "abgerechnet_bis", p.billedUntil);
    }
    try {
        AtomicFile::write(path, ini.text());
    } catch (const TaktomatError &) {
        throw TaktomatError("Unable to write to ", path);
    }
}

bool renameBillingProject(const std::string &path, const std::string &fromLabel,
                          const std::string &toLabel)
{
    const auto text = readRegularFile(path);
    if (!text || fromLabel == toLabel)
        return false;
    IniFile ini(*text, IniFile::SectionNames::Exact);
    if (ini.hasSection(projectPrefix + toLabel) ||
        !ini.renameSection(projectPrefix + fromLabel, projectPrefix + toLabel))
        return false;
    try {
        AtomicFile::write(path, ini.text());
    } catch (const TaktomatError &) {
        throw TaktomatError("Unable to write to ", path);
    }
    return true;
}
