#include "projectbook.h"

#include "billing.h"
#include "int32.h"
#include "mainwindowview.h"
#include "numbertext.h"

#include <vector>

using View = MainWindowView;

void ProjectBook::AktPInTabelle()
{
    const std::int32_t r = AktP.PNr;
    PTabelle.setCell(0, r, intToStr(AktP.PNr));
    PTabelle.setCell(1, r, AktP.PName);
    PTabelle.setCell(2, r, intToStr(AktP.TaktRund));
    PTabelle.setCell(3, r, intToStr(AktP.SumRund));
    PTabelle.setCell(4, r, intToStr(AktP.PMinuten));
}

void ProjectBook::listboxfuellen(MainWindowView &view) const
{
    std::vector<std::string> names;
    if (panzahl > 0) {
        names.reserve(static_cast<std::size_t>(panzahl));
        for (std::int32_t r = 1; r <= panzahl; ++r)
            names.emplace_back(PTabelle.cellView(1, r));
    }
    view.fillList(std::move(names));
}

void ProjectBook::BDeleteClick(MainWindowView &view)
{
    const int r = view.listSelectedIndex() + 1;
    // Nothing selected (r 0) or a selection past the projects: nothing to
    // delete, so no question either. No project ever moves into row 0.
    if (r < 1 || r > panzahl)
        return;

    const std::string question = "Projekt \"" + PTabelle.cell(1, r) + "\" l\xF6schen?";
    if (!view.askOkCancel("Anfrage", question))
        return;

    for (std::int32_t k = r; k <= panzahl - 1; ++k)
        PTabelle.takeOverRow(k, k + 1);
    PTabelle.clearRow(panzahl);
    --panzahl;
    for (std::int32_t k = 1; k <= panzahl; ++k)
        PTabelle.setCell(0, k, intToStr(k));
    listboxfuellen(view);
}

void ProjectBook::musteranlegen()
{
    panzahl = 1;
    PTabelle.setCell(0, 1, "1");
    PTabelle.setCell(1, 1, "Muster Projekt");
    PTabelle.setCell(2, 1, "5");
    PTabelle.setCell(3, 1, "15");
    PTabelle.setCell(4, 1, "1");
}

void ProjectBook::showClock(MainWindowView &view) const
{
    view.setLabelText(View::Label::Uhrzeit, view.clockText().substr(0, 5));
}

void ProjectBook::BWeiterClick(MainWindowView &view)
{
    const std::int32_t r = view.listSelectedIndex() + 1;
    AktP.PName = PTabelle.cell(1, r);
    AktP.TaktRund = strToInt(PTabelle.cell(2, r));
    AktP.SumRund = strToInt(PTabelle.cell(3, r));
    AktP.PMinuten = strToInt(PTabelle.cell(4, r));
    AktP.PNr = r;

    view.setLabelText(View::Label::LPName, AktP.PName);
    view.setLabelText(View::Label::bisher, intToStr(AktP.PMinuten));
    view.setLabelText(View::Label::Takte, intToStr(AktP.TaktRund));
    view.setLabelText(View::Label::LSumRund, intToStr(AktP.SumRund));
    view.setLabelText(View::Label::ActTime, "1");

    // The minute in which the run starts counts in full. The billing time is
    // computed before the counter moves, so a work unit or step of 0 stops the
    // start with "Division by zero" and leaves nothing to be booked later.
    const std::int32_t started = int32::add(AktP.PMinuten, 1);
    const std::int32_t billing = billingTime(started, AktP.TaktRund, AktP.SumRund);
    AktP.PMinuten = started;
    minzaehler = started;

    view.setLabelText(View::Label::SumTime, intToStr(billing));
    showClock(view);
    view.setTimerEnabled(true);
    m_runActive = true;
    view.setPanelVisible(View::Panel::GNeuGroup, false);
    view.setPanelVisible(View::Panel::GMonitor, true);
    view.setPanelVisible(View::Panel::GAuswGroup, false);
}

void ProjectBook::Timer1Timer(MainWindowView &view)
{
    // A tick with no run going (a timer left on) counts nothing.
    if (!m_runActive)
        return;
    minzaehler = int32::add(minzaehler, 1);
    showClock(view);
    // ActTime is the number of ticks so far: it reads 1 during the first
    // minute and still 1 after the first tick, then 2, 3, ...
    view.setLabelText(View::Label::ActTime, intToStr(int32::sub(minzaehler, AktP.PMinuten)));
    view.setLabelText(View::Label::SumTime,
                      intToStr(billingTime(minzaehler, AktP.TaktRund, AktP.SumRund)));
}

void ProjectBook::minutenbuchen(MainWindowView &view)
{
    view.setTimerEnabled(false);
    m_runActive = false;
    // Booked 7, work unit 5: the counter starts at 8 and a stop before the
    // first tick books up(8, 5) = 10.
    if (minzaehler > 0) {
        AktP.PMinuten = up(minzaehler, AktP.TaktRund);
        AktPInTabelle();
    }
    minzaehler = 0;
}
