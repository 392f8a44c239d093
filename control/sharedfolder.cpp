/*
 * Moves this machine's history file between the working folder and a shared folder, and keeps the
 * OnTop menu in step. chooseSharedFolder and leaveSharedFolder each run a save point first and
 * refuse to move while lines are still due. They then change the place, writing the settings
 * through its callback, follow the new place, and run a second save point with reconciliation due.
 */
#include "windowcontrol.h"

#include "mainwindowview.h"
#include "settingsfile.h"
#include "taktomaterror.h"

// The shared folder of several machines: where this machine's history lives
// (historyplace.h), chosen and left in the OnTop menu.

using MenuItem = MainWindowView::MenuItem;

void WindowControl::followHistoryPlace()
{
    // Moves the history only when its path or its permission to make the file differs, so
    // following an unchanged place leaves the history where it is.
    if (m_history.path() != m_place.path() || m_history.mayMake() != m_place.mayMake())
        m_history.moveTo(m_place.path(), m_place.mayMake());
    m_view.setToolTip(MenuItem::MGemeinsam, m_place.shared()
                                                ? "Verlauf dieses Rechners: " + m_place.path()
                                                : "Kein gemeinsamer Ordner: der Verlauf liegt im "
                                                  "Arbeitsordner.");
    m_view.setEnabled(MenuItem::MKeinGemeinsam, m_place.shared());
    m_view.setMenuItemVisible(MenuItem::MUebernehmen, m_place.shared());
    m_others.follow(m_place.folder(), m_place.machine());
}

void WindowControl::chooseSharedFolder(const std::string &folder, const std::string &machine)
{
    // The save point writes the lines due first. A line still due after it would stay behind at
    // the old place, so the move is refused with the history's path.
    savePoint(Booking::KeepRunning);
    if (!m_history.due().empty())
        throw TaktomatError("Der Verlauf wird erst verschoben, wenn seine wartenden Zeilen "
                            "geschrieben sind: ",
                            m_history.path());
    m_place.choose(folder, machine, [this] { inischreiben(currentSettings(), iniPath()); });
    followHistoryPlace();
    // A machine without a history yet begins its file there now.
    m_reconcileDue = true;
    // This save point runs after the move, so it writes at the new place.
    savePoint(Booking::KeepRunning);
}

void WindowControl::leaveSharedFolder()
{
    // Nothing to leave while no folder is shared: no question and no save point.
    if (!m_place.shared())
        return;
    // Cancel is the default answer, and cancelling changes nothing.
    if (!m_view.askOkCancel("Keinen gemeinsamen Ordner",
                            "Der Verlauf dieses Rechners kommt aus dem gemeinsamen Ordner zur\xFC"
                            "ck in den Arbeitsordner. Die anderen Rechner sehen seine "
                            "Zeitnahmen dann nicht mehr.",
                            MainWindowView::DefaultAnswer::Cancel))
        return;
    savePoint(Booking::KeepRunning);
    if (!m_history.due().empty())
        throw TaktomatError("Der Verlauf wird erst verschoben, wenn seine wartenden Zeilen "
                            "geschrieben sind: ",
                            m_history.path());
    m_place.leave([this] { inischreiben(currentSettings(), iniPath()); });
    followHistoryPlace();
    m_reconcileDue = true;
    savePoint(Booking::KeepRunning);
}
