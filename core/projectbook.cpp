/*
 * Keeps the project table PTabelle, its row count panzahl, the current project AktP and an
 * optional running TimingRun m_run. Rows count from 1 and a project's number PNr is its row, so
 * AktPInTabelle writes AktP into the row its PNr names. takeProject reads a row into AktP,
 * startRun begins a run from AktP, Timer1Timer ticks it, and minutenbuchen writes its minutes back
 * into AktP and the table, then drops the run. The operations returning MonitorTexts set only the
 * labels they change.
 */
#include "projectbook.h"

#include "numbertext.h"

#include <utility>

void ProjectBook::AktPInTabelle()
{
    // The row comes from AktP.PNr, so PNr must name a row of the table.
    const std::int32_t r = AktP.PNr;
    PTabelle.setCell(Column::PNr, r, intToStr(AktP.PNr));
    PTabelle.setCell(Column::PName, r, AktP.PName);
    PTabelle.setCell(Column::TaktRund, r, intToStr(AktP.TaktRund));
    PTabelle.setCell(Column::SumRund, r, intToStr(AktP.SumRund));
    PTabelle.setCell(Column::PMinuten, r, intToStr(AktP.PMinuten));
}

std::int32_t ProjectBook::rowMinutes(std::int32_t r) const
{
    // A cell that holds no number, an empty one included, reads as 0 minutes.
    return tryStrToInt(PTabelle.cell(Column::PMinuten, r)).value_or(0);
}

void ProjectBook::loadTable(ProjectTable table, std::int32_t count)
{
    PTabelle = std::move(table);
    // The count is taken as given, not derived from the table, so it must match the rows filled.
    panzahl = count;
}

void ProjectBook::setProjectCount(std::int32_t count)
{
    panzahl = count;
}

std::int32_t ProjectBook::addProject(const projekt &p)
{
    // AktP is saved and put back because AktPInTabelle writes only AktP: the new row is written
    // while the current project stays. With 3 projects the new one goes to row 4 and 4 is
    // returned.
    const projekt current = AktP;
    ++panzahl;
    AktP = p;
    AktP.PNr = panzahl;
    AktPInTabelle();
    AktP = current;
    return panzahl;
}

std::int32_t ProjectBook::chooseProjectOf(std::int32_t selectedIndex)
{
    // The list index counts from 0 and the rows from 1; only PNr changes, and a cell that is not a
    // number throws from strToInt.
    AktP.PNr = strToInt(PTabelle.cell(Column::PNr, selectedIndex + 1));
    return AktP.PNr;
}

void ProjectBook::changeProject(const projekt &p)
{
    AktP = p;
    AktPInTabelle();
}

void ProjectBook::setRowMinutes(std::int32_t r, std::int32_t minutes)
{
    PTabelle.setCell(Column::PMinuten, r, intToStr(minutes));
}

std::vector<std::string> ProjectBook::listboxfuellen() const
{
    std::vector<std::string> names;
    // List entry i shows row i + 1, the row chooseProjectOf and takeProject read for index i.
    if (panzahl > 0) {
        names.reserve(static_cast<std::size_t>(panzahl));
        for (std::int32_t r = 1; r <= panzahl; ++r)
            names.emplace_back(PTabelle.cellView(Column::PName, r));
    }
    return names;
}

bool ProjectBook::holdsProject(std::int32_t r) const
{
    return r >= 1 && r <= panzahl;
}

std::string ProjectBook::deleteQuestion(std::int32_t r) const
{
    return "Projekt \"" + PTabelle.cell(Column::PName, r) + "\" l\xF6schen?";
}

void ProjectBook::deleteProject(std::int32_t r)
{
    // A row outside 1..panzahl leaves the table as it is.
    if (!holdsProject(r))
        return;
    // Deleting row 2 of 4 moves row 3 to 2 and row 4 to 3, clears row 4 and leaves panzahl at 3.
    for (std::int32_t k = r; k <= panzahl - 1; ++k)
        PTabelle.takeOverRow(k, k + 1);
    PTabelle.clearRow(panzahl);
    --panzahl;
    // From row 1, not from r: a hand-edited file may hold other numbers above.
    for (std::int32_t k = 1; k <= panzahl; ++k)
        PTabelle.setCell(Column::PNr, k, intToStr(k));
}

void ProjectBook::musteranlegen()
{
    // The count is reset to 1, whatever the table held before.
    panzahl = 1;
    PTabelle.setCell(Column::PNr, 1, "1");
    PTabelle.setCell(Column::PName, 1, "Muster Projekt");
    PTabelle.setCell(Column::TaktRund, 1, "5");
    PTabelle.setCell(Column::SumRund, 1, "15");
    PTabelle.setCell(Column::PMinuten, 1, "1");
}

MonitorTexts ProjectBook::takeProject(std::int32_t selectedIndex)
{
    // Each number cell goes through strToInt, which throws on text that is no number.
    const std::int32_t r = selectedIndex + 1;
    AktP.PName = PTabelle.cell(Column::PName, r);
    AktP.TaktRund = strToInt(PTabelle.cell(Column::TaktRund, r));
    AktP.SumRund = strToInt(PTabelle.cell(Column::SumRund, r));
    AktP.PMinuten = strToInt(PTabelle.cell(Column::PMinuten, r));
    AktP.PNr = r;

    MonitorTexts shown;
    shown.LPName = AktP.PName;
    shown.bisher = intToStr(AktP.PMinuten);
    shown.Takte = intToStr(AktP.TaktRund);
    shown.LSumRund = intToStr(AktP.SumRund);
    // ActTime goes back to "1" for the newly chosen project.
    shown.ActTime = "1";
    return shown;
}

MonitorTexts ProjectBook::startRun(std::int64_t now)
{
    // Any run already in m_run is replaced without being booked.
    m_run = TimingRun::start(AktP, now);
    MonitorTexts shown;
    shown.SumTime = intToStr(m_run->billingTime());
    return shown;
}

MonitorTexts ProjectBook::Timer1Timer(std::int64_t now)
{
    MonitorTexts shown;
    // Without a run nothing ticks and every label stays.
    if (!m_run)
        return shown;
    m_run->tick(now);
    // ActTime is the number of ticks so far: it reads 1 during the first
    // minute and still 1 after the first tick, then 2, 3, ...
    shown.ActTime = intToStr(m_run->ticks());
    shown.SumTime = intToStr(m_run->billingTime());
    return shown;
}

void ProjectBook::minutenbuchen()
{
    if (!m_run)
        return;
    // Booked 7, work unit 5: the counter starts at 8 and a stop before the
    // first tick books up(8, 5) = 10.
    if (const auto minutes = m_run->minutesToBook()) {
        // AktP is rebuilt from the run's own fields and the minutes to book before AktPInTabelle
        // writes it, so the booking goes to the run's row rather than to whatever AktP held
        // meanwhile.
        AktP = {m_run->name, *minutes, m_run->TaktRund, m_run->SumRund, m_run->row};
        AktPInTabelle();
    }
    // The run is dropped whether or not it had minutes to book, so later ticks do nothing.
    m_run.reset();
}

void ProjectBook::bookRun(const TimingRun &run)
{
    // The given run replaces any current one and is booked through the same path as a stop.
    m_run = run;
    minutenbuchen();
}
