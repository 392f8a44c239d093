#include "windowcontrol.h"

#include "atomicfile.h"
#include "documentopener.h"
#include "evaluationreport.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "regularfile.h"
#include "taktomaterror.h"
#include "viewmodes.h"

// The window's commands: its menus, the buttons of its panels, the view
// modes they switch between, the help page and the evaluation report.

using MenuItem = MainWindowView::MenuItem;
using Edit = MainWindowView::Edit;

// "starten", "auswerten", "löschen": the selection panel with the command's
// own button; the selected project stays selected.
void WindowControl::MenuStartClick()
{
    shutdown();
    showMode(m_view, ViewMode::Starten);
}

void WindowControl::MValuesClick()
{
    shutdown();
    showMode(m_view, ViewMode::Auswerten);
}

void WindowControl::MdeleteClick()
{
    shutdown();
    showMode(m_view, ViewMode::Loeschen);
}

void WindowControl::MneuClick()
{
    shutdown();
    showModePanels(m_view, ViewMode::Neu);
    m_view.setEditText(Edit::EditPName, " hier eintragen");
    m_view.setEditText(Edit::EditTaktRund, " 10");
    m_view.setEditText(Edit::EditSumRund, " 30");
    m_view.setEditText(Edit::EditBegMin, "  1");
    m_view.focusEdit(Edit::EditPName); // its panel is shown by now
    showModeButtons(m_view, ViewMode::Neu);
}

void WindowControl::MaendernClick()
{
    shutdown();
    showMode(m_view, ViewMode::Aendern);
}

void WindowControl::BNeuOKClick()
{
    // A project entered into a table never loaded would be saved over it.
    requireTable();
    // All three numbers are converted before the count moves, so a typing
    // error leaves no empty project behind: "abc" in the work unit reports
    // "'abc' is not a valid integer value" and the table stays as it was.
    const std::string name = m_view.editText(Edit::EditPName);
    const std::int32_t taktRund = strToInt(m_view.editText(Edit::EditTaktRund));
    const std::int32_t sumRund = strToInt(m_view.editText(Edit::EditSumRund));
    const std::int32_t minuten = strToInt(m_view.editText(Edit::EditBegMin));

    projekt entered{name, minuten, taktRund, sumRund, 0};
    entered.PNr = m_book.addProject(entered);
    m_history.projectNew(entered);
    m_view.fillList(m_book.listboxfuellen());
    m_view.setListSelectedIndex(entered.PNr - 1);
    startRun();
}

void WindowControl::BChangeClick()
{
    showMode(m_view, ViewMode::ProjektwerteAendern);
    m_valuesShown = true;

    m_changeRow = 0;
    const auto &table = m_book.table();
    const std::int32_t r = m_book.chooseProjectOf(m_view.listSelectedIndex());
    m_view.setEditText(Edit::EditPName, table.cell(Column::PName, r));
    m_view.setEditText(Edit::EditTaktRund, table.cell(Column::TaktRund, r));
    m_view.setEditText(Edit::EditSumRund, table.cell(Column::SumRund, r));
    m_view.setEditText(Edit::EditBegMin, table.cell(Column::PMinuten, r));
    m_view.focusEdit(Edit::EditBegMin);
    if (m_book.holdsProject(r))
        m_changeRow = r;
}

void WindowControl::BChRunClick()
{
    // The edits hold no project's values when loading them failed: nothing
    // is written into whatever row AktP.PNr still names. The panel stays open
    // with what was typed, and the user learns why nothing changed.
    if (m_changeRow == 0 || m_changeRow != m_book.currentProject().PNr) {
        m_view.showInformation("Taktomat",
                               "Die \xC4nderungen wurden nicht \xFC"
                               "bernommen: \"Projektwerte \xE4ndern\" konnte kein Projekt laden, "
                               "daher geh\xF6ren diese Werte zu keinem Projekt.\n"
                               "Bitte ein Projekt in der Liste w\xE4hlen und \"Projektwerte "
                               "\xE4ndern\" noch einmal ausf\xFChren.");
        return;
    }
    projekt p = m_book.currentProject();
    p.PName = m_view.editText(Edit::EditPName);
    p.TaktRund = strToInt(m_view.editText(Edit::EditTaktRund));
    p.SumRund = strToInt(m_view.editText(Edit::EditSumRund));
    p.PMinuten = strToInt(m_view.editText(Edit::EditBegMin));
    const auto before = HistoryKeeper::rowOf(m_book, p.PNr);
    const std::string oldName = m_book.table().cell(Column::PName, p.PNr);
    m_book.changeProject(p);
    m_history.projectChanged(before, p);
    m_view.fillList(m_book.listboxfuellen());
    m_view.setListSelectedIndex(p.PNr - 1);
    showMode(m_view, ViewMode::AenderungUebernehmen);
    m_valuesShown = false;
    // Last: a billing file that cannot be written leaves the change made.
    m_billing.projectRenamed(oldName, p.PName);
}

void WindowControl::BBreakClick()
{
    shutdown();
    showMode(m_view, ViewMode::Break);
    m_view.setListSelectedIndex(m_book.currentProject().PNr - 1);
}

void WindowControl::StayonTopClick()
{
    const bool onTop = !m_view.isChecked(MenuItem::StayonTop);
    m_view.setChecked(MenuItem::StayonTop, onTop);
    m_view.setStayOnTop(onTop);
}

namespace
{

// The path as the user can type it into a file manager: a relative one (the
// help page in the current working directory) is completed with that folder.
std::string absolutePath(const std::string &path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    const std::string folder = currentFolder();
    if (folder.empty())
        return path;
    return (folder.back() == '/' ? folder : folder + "/") + path;
}

} // namespace

// A desktop without a browser or text editor for the file, or a file the
// opener cannot show, opens nothing; the user gets the file's full path to
// open it by hand.
void WindowControl::reportNotOpened(const std::string &what, const std::string &path)
{
    const std::string before = what + " konnte nicht ge\xF6"
                                      "ffnet werden.\n"
                                      "Bitte die Datei von Hand \xF6"
                                      "ffnen:\n";
    const std::string file = absolutePath(path);
    m_view.showInformation("Taktomat", before + file, {before.size(), file.size()});
}

// Without a page in the working folder there is nothing to open: the
// desktop's opener would show nothing, or a message of its own in English.
void WindowControl::MHilfeClick()
{
    const PathKind kind = pathKind(helpPath());
    if (kind == PathKind::Folder || kind == PathKind::Nothing) {
        const std::string before = "Es gibt keine Hilfeseite: im Arbeitsordner liegt keine "
                                   "Datei taktomathilfe.html.\n"
                                   "Gesucht wurde:\n";
        const std::string file = absolutePath(helpPath());
        m_view.showInformation("Taktomat", before + file, {before.size(), file.size()});
        return;
    }
    if (!m_opener.open(helpPath()))
        reportNotOpened("Die Hilfeseite", helpPath());
}

// --- panel buttons ---

void WindowControl::BWeiterClick()
{
    startRun();
}

// Deletes the selected project after asking. With no selected entry, or a
// selection past the projects, there is nothing to delete and no question.
void WindowControl::BDeleteClick()
{
    const std::int32_t r = m_view.listSelectedIndex() + 1;
    if (!m_book.holdsProject(r))
        return;
    if (!m_view.askOkCancel("Anfrage", m_book.deleteQuestion(r)))
        return;
    // The comparison with the table counts rows as start-up loaded them: it
    // goes before a deletion moves them up.
    reconcileHistory();
    m_history.projectDeleted(m_book, r);
    m_corrections.rowDeleted(r);
    m_book.deleteProject(m_view.listSelectedIndex() + 1);
    m_view.fillList(m_book.listboxfuellen());
}

// --- evaluation report ---

void WindowControl::BGetValuesClick()
{
    const std::int32_t r = m_view.listSelectedIndex() + 1;
    const auto &table = m_book.table();
    AtomicFile::write(reportPath(), evaluationReport(table.cell(Column::PName, r),
                                                     table.cell(Column::TaktRund, r),
                                                     table.cell(Column::PMinuten, r)));
    // The notice comes first; the deletion offer follows all the same.
    if (!m_opener.open(reportPath()))
        reportNotOpened("Die Auswertung", reportPath());
    BDeleteClick();
}

// --- away time ---

void WindowControl::absenceAnswered(AbsenceAnswer answer)
{
    if (m_away.absenceAnswered(answer))
        BBreakClick();
}
