/*
 * Turns a host name into a machine name and sorts the files of a shared folder into machine
 * histories and others. A machine name holds only ASCII letters, digits, "_" and "-", has 1 to 64
 * bytes, and does not contain "conflict" or "konflikt" in any case. sharedHistories takes each
 * file whose name begins with the prefix; a name of the form "taktomat-verlauf-<machine>.csv" with
 * a valid machine goes to machines with its path, and anything else with the prefix,
 * "taktomat-verlauf.csv" too, goes to notRead. Both lists come back sorted.
 */
#include "machinehistories.h"

#include "regularfile.h"

#include <algorithm>

namespace
{

constexpr std::string_view prefix = "taktomat-verlauf";
constexpr std::string_view machinePrefix = "taktomat-verlauf-";
constexpr std::string_view extension = ".csv";
constexpr std::size_t longestMachineName = 64;

bool machineByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// A sync tool's word for a conflict copy, in any case: a name that holds it
// names no machine.
bool namesConflict(std::string_view machine)
{
    std::string lower(machine);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find("conflict") != std::string::npos ||
           lower.find("konflikt") != std::string::npos;
}

} // namespace

std::string machineNameOf(std::string_view hostName)
{
    const auto dot = hostName.find('.');
    // With no dot, find gives npos and the whole host name is kept: "laptop.local" gives "laptop",
    // and "mein rechner" becomes "mein-rechner" below.
    std::string name(hostName.substr(0, dot));
    for (char &c : name)
        if (!machineByte(c))
            c = '-';
    if (name.size() > longestMachineName)
        name.resize(longestMachineName);
    // An empty name (a host name beginning with a dot) or one naming a conflict falls back to
    // "Rechner".
    return isMachineName(name) ? name : std::string("Rechner");
}

bool isMachineName(std::string_view machine)
{
    return !machine.empty() && machine.size() <= longestMachineName &&
           std::all_of(machine.begin(), machine.end(), machineByte) && !namesConflict(machine);
}

std::string machineHistoryName(std::string_view machine)
{
    std::string name(machinePrefix);
    name += machine;
    name += extension;
    return name;
}

SharedHistories sharedHistories(const std::string &folder)
{
    SharedHistories found;
    for (const std::string &name : namesInFolder(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue; // the sync tool's own files, anything else
        // The strict ">" leaves at least one byte between the prefix and ".csv", so
        // "taktomat-verlauf-.csv" goes to notRead.
        const bool machineFile =
            name.size() > machinePrefix.size() + extension.size() &&
            name.compare(0, machinePrefix.size(), machinePrefix) == 0 &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
        const std::string_view machine =
            machineFile
                ? std::string_view(name).substr(
                      machinePrefix.size(), name.size() - machinePrefix.size() - extension.size())
                : std::string_view();
        if (machineFile && isMachineName(machine))
            found.machines.push_back({std::string(machine), folder + "/" + name});
        else
            found.notRead.push_back(name);
    }
    std::sort(
        found.machines.begin(), found.machines.end(),
        [](const MachineHistory &a, const MachineHistory &b) { return a.machine < b.machine; });
    std::sort(found.notRead.begin(), found.notRead.end());
    return found;
}
