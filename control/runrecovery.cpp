#include "windowcontrol.h"

#include "absence.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "regularfile.h"
#include "runjournal.h"
#include "taktomaterror.h"

// A run that a crash left in its journal "taktomat.lauf": booked at the
// start as the tick before the end would have booked it, or kept aside.

void WindowControl::keepJournalAside(const std::string &why)
{
    const std::string aside = journalPath() + ".bak";
    try {
        renameFile(journalPath(), aside);
    } catch (const TaktomatError &) {
        // Left where it is: the next run's journal replaces it.
    }
    const std::string before =
        "Eine unterbrochene Zeitnahme wurde nicht gebucht: " + why + "\nSie liegt in ";
    m_view.showInformation("Taktomat", before + aside + ".", {before.size(), aside.size()});
}

// A journal left behind by a run that never reached a save point: the run is
// booked into its row as the minute tick before the end would have booked it.
bool WindowControl::recoverRun(std::int32_t savedCount)
{
    std::optional<std::string> bytes;
    try {
        bytes = readRegularFile(journalPath());
    } catch (const TaktomatError &e) {
        // Not a file this program wrote (a folder, a pipe, a device) or one it
        // cannot read: reported, and left where it is.
        const std::string before =
            "Die Datei einer unterbrochenen Zeitnahme kann nicht gelesen werden:\n";
        m_view.showInformation("Taktomat", before + journalPath() + ": " + e.message(),
                               {before.size(), journalPath().size()});
        return false;
    }
    if (!bytes)
        return false;
    const auto j = parseRunJournal(*bytes);
    if (!j || j->TaktRund == 0 || j->SumRund == 0) {
        keepJournalAside("die Datei ist besch\xE4"
                         "digt.");
        return false;
    }
    // A run that held an absence is booked as "Nicht zählen" books it, at
    // its last tick: a crash during an absence never bills it.
    std::optional<AbsenceDecision> settled;
    if (j->absence)
        settled = settleAtBooking(*j, m_away.rules(), j->lastTick * 1000);
    TimingRun booked = settled ? settled->run : runAtItsEnd(*j, j->lastTick, m_away.rules());
    const auto recordInHistory = [&] {
        if (settled)
            m_history.absenceSettled(*settled, HistoryKind::Recovery);
        else
            m_history.runBooked(booked, HistoryKind::Recovery);
    };
    // A project entered with "neu" and timed at once reaches the table file
    // only at the next save point: a crash before it leaves its run in the
    // journal, with all the project's values.
    // Without saved projects the sample project stands in row 1 and gives
    // way to it.
    if (j->row >= 1 && j->row == savedCount + 1) {
        m_book.setProjectCount(savedCount);
        recreateProject(*j);
    } else {
        if (!m_book.holdsProject(j->row) || m_book.table().cell(Column::PName, j->row) != j->name) {
            keepJournalAside("das Projekt \"" + j->name + "\" steht nicht mehr in Zeile " +
                             intToStr(j->row) + ".");
            return false;
        }
        const std::string &minutes = m_book.table().cell(Column::PMinuten, j->row);
        const auto bookedText = [](const TimingRun &r) {
            return intToStr(r.minutesToBook().value_or(r.bisher));
        };
        // The save that booked it ended it after its last tick, where a part
        // after an absence may have held a minute it does not hold here.
        if (!settled && minutes != bookedText(booked) && minutes == bookedText(*j))
            booked = *j;
        if (minutes == bookedText(booked)) {
            // Already in the table file: the save that booked it was cut
            // short before it could remove the journal. Its history line is
            // due if the same crash kept it from the history.
            if (!m_history.holdsRun(booked))
                recordInHistory();
            m_journalOwned = true;
            return false;
        }
        if (minutes != intToStr(j->bisher)) {
            keepJournalAside("die Minuten des Projekts \"" + j->name +
                             "\" wurden inzwischen ge\xE4ndert.");
            return false;
        }
    }
    m_book.bookRun(booked);
    recordInHistory();
    m_journalOwned = true;
    // The minutes the recovery adds, not the row's new total: 24 booked
    // before the run and 68 now, it says 44. A run whose counter never
    // reached 1 books nothing and adds 0.
    const std::int64_t added = booked.bookedMinutes();
    m_view.showInformation("Taktomat", "Die Zeitnahme f\xFCr das Projekt \"" + j->name +
                                           "\" wurde unterbrochen und jetzt nachgebucht: " +
                                           std::to_string(added) + " Minuten.");
    return true;
}

// The project goes into the row after the saved ones with the minutes it
// was entered with; the caller books its run into it.
void WindowControl::recreateProject(const TimingRun &run)
{
    projekt p{run.name, run.bisher, run.TaktRund, run.SumRund, 0};
    p.PNr = m_book.addProject(p);
    // The current project, as "neu" leaves it before its run starts.
    m_book.takeProject(p.PNr - 1);
    m_history.projectNew(p);
}
