/*
 * Keeps the other machines' histories in the shared folder read as RunLists and answers for one
 * day at a time. follow sets the folder and this machine's name. look lists the histories with
 * their size and modification time without reading them, and changed compares that listing with
 * the one last read. day rereads only the histories whose entry differs, reuses the lists of the
 * others, then collects the runs touching the day and the week's minutes.
 */
#include "othermachineruns.h"

#include "regularfile.h"
#include "taktomaterror.h"
#include "timesheet.h"

#include <algorithm>

void OtherMachineRuns::follow(const std::string &folder, const std::string &thisMachine)
{
    // The same folder and machine keep what was read; any change drops it so nothing from another
    // folder is reused.
    if (folder == m_folder && thisMachine == m_machine)
        return;
    m_folder = folder;
    m_machine = thisMachine;
    m_read = {};
    m_everRead = false;
    m_lists.clear();
    m_errors.clear();
}

OtherMachineRuns::Listing OtherMachineRuns::look() const
{
    Listing listing;
    if (m_folder.empty())
        return listing;
    SharedHistories found;
    try {
        found = sharedHistories(m_folder);
    } catch (const TaktomatError &e) {
        listing.notRead.push_back(m_folder + ": " + e.message());
        return listing;
    }
    for (const MachineHistory &h : found.machines) {
        if (h.machine == m_machine)
            continue;
        // A file that cannot be stamped gets a zero stamp, which compares like any other.
        listing.histories.push_back({h.machine, h.path, fileStamp(h.path).value_or(FileStamp())});
    }
    listing.notRead = std::move(found.notRead);
    return listing;
}

bool OtherMachineRuns::changed() const
{
    return !m_folder.empty() && (!m_everRead || !(look() == m_read));
}

OtherMachinesDay OtherMachineRuns::day(const CivilDate &day)
{
    OtherMachinesDay result;
    if (m_folder.empty())
        return result;
    Listing now = look();
    if (!m_everRead || !(now == m_read)) {
        // A history read before and unchanged is kept as it was read.
        std::vector<RunList> lists;
        std::vector<std::string> errors;
        for (const Seen &seen : now.histories) {
            // A history is reused only when machine, path and stamp all match. i indexes m_lists
            // because they stay in the order of m_read.histories.
            const auto before = std::find(m_read.histories.begin(), m_read.histories.end(), seen);
            if (m_everRead && before != m_read.histories.end()) {
                const auto i = static_cast<std::size_t>(before - m_read.histories.begin());
                lists.push_back(std::move(m_lists[i]));
                errors.push_back(std::move(m_errors[i]));
                continue;
            }
            try {
                lists.push_back(readRunList(seen.path));
                errors.emplace_back();
            } catch (const TaktomatError &e) {
                lists.emplace_back();
                errors.push_back(e.message());
            }
        }
        m_lists = std::move(lists);
        m_errors = std::move(errors);
        m_read = std::move(now);
        m_everRead = true;
    }

    for (std::size_t m = 0; m < m_lists.size(); ++m) {
        const RunList &list = m_lists[m];
        const std::string &machine = m_read.histories[m].machine;
        if (!m_errors[m].empty())
            result.notRead.push_back(m_errors[m]);
        for (const std::size_t i : list.touchingDay(day)) {
            const Run &run = list.runs[i];
            result.runs.push_back(
                {machine, list.trail.label(run.project), run.line, run.projectDeleted});
        }
        // The week's minutes are summed over all other machines, counted per history by
        // weekOfRuns.
        const WeekFigures week = weekOfRuns(list, day);
        result.weekWorked += week.worked;
        result.weekBooked += week.booked;
    }
    for (const std::string &name : m_read.notRead)
        result.notRead.push_back(name);
    return result;
}
