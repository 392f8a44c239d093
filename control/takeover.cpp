// WindowControl and the other machines of a shared folder: their runs for
// the "Verlauf" window, and their projects taken over into this table.

#include "windowcontrol.h"

#include "mainwindowview.h"
#include "numbertext.h"
#include "otherprojects.h"
#include "projectbook.h"

#include <algorithm>

namespace
{

const char *const takeOverCaption = "Projekte der anderen Rechner \xFC"
                                    "bernehmen";
// A question lists this many projects, and how many more there are.
constexpr std::size_t listedInQuestion = 25;

// "Ölwerk (Arbeitseinheit 15, Summenrundung 60; von Laptop)"
std::string describe(const OtherProject &p)
{
    return p.name + " (Arbeitseinheit " + intToStr(p.taktRund) + ", Summenrundung " +
           intToStr(p.sumRund) + "; von " + p.machine + ")";
}

} // namespace

OtherMachinesDay WindowControl::otherMachinesOn(const CivilDate &day)
{
    return m_others.day(day);
}

void WindowControl::MUebernehmenClick()
{
    if (!m_place.shared())
        return;
    // Projects added to a table never loaded would be saved over it.
    requireTable();

    // What this machine knows: the table's names, and every name its
    // standing projects had in its history (a save point first where lines
    // wait, so the history and the table agree).
    completeHistory();
    const RunList own = readRunList(historyPath());
    std::vector<std::string> known = m_book.listboxfuellen();
    for (const TrailProject &p : own.trail.projects())
        if (!p.deleted)
            known.insert(known.end(), p.names.begin(), p.names.end());
    std::vector<MachineHistory> others = sharedHistories(m_place.folder()).machines;
    others.erase(
        std::remove_if(others.begin(), others.end(),
                       [this](const MachineHistory &h) { return h.machine == m_place.machine(); }),
        others.end());
    const std::vector<OtherProject> found = projectsToTakeOver(others, known);
    if (found.empty()) {
        m_view.showInformation(takeOverCaption,
                               "Die anderen Rechner kennen kein Projekt, das in der "
                               "Projekttabelle fehlt.");
        return;
    }

    std::string question = found.size() == 1
                               ? std::string("Dieses Projekt der anderen Rechner fehlt hier und "
                                             "wird mit 0 Minuten \xFC"
                                             "bernommen:\n")
                               : "Diese " + std::to_string(found.size()) +
                                     " Projekte der anderen Rechner fehlen hier und werden mit "
                                     "0 Minuten \xFC"
                                     "bernommen:\n";
    for (std::size_t i = 0; i < found.size() && i < listedInQuestion; ++i)
        question += "  " + describe(found[i]) + "\n";
    if (found.size() > listedInQuestion)
        question += "  \x85 und " + std::to_string(found.size() - listedInQuestion) + " weitere\n";
    question += "\xDC"
                "bernehmen?";
    if (!m_view.askOkCancel(takeOverCaption, question))
        return;

    // Each goes into the row after the last, as "neu" adds one; the current
    // project (a running run's, or the one "Projektwerte ändern" shows)
    // stays what it was.
    const int selected = m_view.listSelectedIndex();
    for (const OtherProject &p : found) {
        projekt added{p.name, 0, p.taktRund, p.sumRund, 0};
        added.PNr = m_book.addProject(added);
        m_history.projectNew(added);
    }
    m_view.fillList(m_book.listboxfuellen());
    m_view.setListSelectedIndex(selected);
    savePoint(Booking::KeepRunning);
}
