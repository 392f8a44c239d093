#include "viewmodes.h"

#include "mainwindowview.h"

using Panel = MainWindowView::Panel;
using Button = MainWindowView::Button;
using MenuItem = MainWindowView::MenuItem;

namespace
{

// A control a mode shows, hides or leaves as it is.
enum Cell : char { Keep, Show, Hide };

// How a mode sets the check marks of the five mode items.
enum class Checks : char {
    Keep,  // all five as they are
    SetOn, // the mode's item set, the other four as they are
    Only   // the mode's item set, the other four cleared
};

struct ModeRow {
    ViewMode mode;
    Cell GNeuGroup, GAuswGroup, GMonitor;
    Cell BWeiter, BDelete, BChange, BValues, BNeuOK, BChRun;
    const char *caption; // of GNeuGroup; nullptr leaves it as it is
    Checks checks;
    MenuItem item;
};

// Each command's controls. The buttons of GAuswGroup and the caption and
// button of GNeuGroup remember the last mode command that set them: BREAK,
// "Änderung(en) übernehmen" and the start leave them, "neu" leaves those of
// GAuswGroup. The check marks move only with the five mode commands and
// start-up, which sets its own and leaves the others.
// clang-format off
const ModeRow modeTable[] = {
//   mode                            GNeu  GAusw GMon  BWeit BDel  BChg  BVal  BNeuOK BChRun caption                           check marks
    {ViewMode::StartUp,              Hide, Show, Hide, Keep, Keep, Keep, Keep, Keep,  Keep,  nullptr,                          Checks::SetOn, MenuItem::MenuStart},
    {ViewMode::Starten,              Hide, Show, Hide, Show, Hide, Hide, Hide, Keep,  Keep,  nullptr,                          Checks::Only,  MenuItem::MenuStart},
    {ViewMode::Auswerten,            Hide, Show, Hide, Hide, Hide, Hide, Show, Keep,  Keep,  nullptr,                          Checks::Only,  MenuItem::Mauswerten},
    {ViewMode::Neu,                  Show, Hide, Hide, Keep, Keep, Keep, Keep, Show,  Hide,  " neu ",                          Checks::Only,  MenuItem::Mneu},
    {ViewMode::Aendern,              Hide, Show, Hide, Hide, Hide, Show, Hide, Hide,  Show,  " Projektwerte \xE4ndern ",       Checks::Only,  MenuItem::Maendern},
    {ViewMode::Loeschen,             Hide, Show, Hide, Hide, Show, Hide, Hide, Keep,  Keep,  nullptr,                          Checks::Only,  MenuItem::Mdelete},
    {ViewMode::ProjektwerteAendern,  Show, Hide, Hide, Keep, Keep, Keep, Keep, Keep,  Keep,  nullptr,                          Checks::Keep,  MenuItem::MenuStart},
    {ViewMode::AenderungUebernehmen, Hide, Show, Hide, Keep, Keep, Keep, Keep, Keep,  Keep,  nullptr,                          Checks::Keep,  MenuItem::MenuStart},
    {ViewMode::ZeitnahmeStarten,     Hide, Hide, Show, Keep, Keep, Keep, Keep, Keep,  Keep,  nullptr,                          Checks::Keep,  MenuItem::MenuStart},
    {ViewMode::Break,                Hide, Show, Hide, Keep, Keep, Keep, Keep, Keep,  Keep,  nullptr,                          Checks::Keep,  MenuItem::MenuStart},
};
// clang-format on

const ModeRow &rowOf(ViewMode mode)
{
    for (const ModeRow &row : modeTable) {
        if (row.mode == mode)
            return row;
    }
    return modeTable[0]; // every mode has its row
}

void setPanel(MainWindowView &view, Panel panel, Cell cell)
{
    if (cell != Keep)
        view.setPanelVisible(panel, cell == Show);
}

void setButton(MainWindowView &view, Button button, Cell cell)
{
    if (cell != Keep)
        view.setButtonVisible(button, cell == Show);
}

} // namespace

void showModePanels(MainWindowView &view, ViewMode mode)
{
    const ModeRow &row = rowOf(mode);
    // GNeuGroup, GMonitor, GAuswGroup: the order every command switches them in.
    setPanel(view, Panel::GNeuGroup, row.GNeuGroup);
    setPanel(view, Panel::GMonitor, row.GMonitor);
    setPanel(view, Panel::GAuswGroup, row.GAuswGroup);
    if (row.caption)
        view.setNeuGroupCaption(row.caption);
}

void showModeButtons(MainWindowView &view, ViewMode mode)
{
    const ModeRow &row = rowOf(mode);
    // The order "ändern" and "neu" set them in: the four of GAuswGroup, then
    // the pair of GNeuGroup.
    setButton(view, Button::BDelete, row.BDelete);
    setButton(view, Button::BValues, row.BValues);
    setButton(view, Button::BWeiter, row.BWeiter);
    setButton(view, Button::BChange, row.BChange);
    setButton(view, Button::BChRun, row.BChRun);
    setButton(view, Button::BNeuOK, row.BNeuOK);

    if (row.checks == Checks::SetOn) {
        view.setChecked(row.item, true);
    } else if (row.checks == Checks::Only) {
        const MenuItem items[] = {MenuItem::MenuStart, MenuItem::Mauswerten, MenuItem::Mneu,
                                  MenuItem::Maendern, MenuItem::Mdelete};
        for (MenuItem item : items)
            view.setChecked(item, item == row.item);
    }
}

void showMode(MainWindowView &view, ViewMode mode)
{
    showModePanels(view, mode);
    showModeButtons(view, mode);
}
