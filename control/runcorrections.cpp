#include "runcorrections.h"

#include "billingguard.h"
#include "historykeeper.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "runcorrection.h"
#include "savepoint.h"
#include "taktomaterror.h"

#include <utility>

using Label = MainWindowView::Label;

namespace
{

// The project in table row `row` as the correction's lines chain from it.
ProjectNow projectNow(const ProjectBook &book, std::int32_t row)
{
    if (!book.holdsProject(row))
        throw TaktomatError("Das Projekt steht nicht mehr in der Tabelle.");
    const auto values = HistoryKeeper::rowOf(book, row);
    return {row, values.name, values.minutes, values.taktRund, values.sumRund};
}

} // namespace

RunCorrections::RunCorrections(ProjectBook &book, MainWindowView &view, BillingGuard &billing,
                               SavePoint &savePoint)
    : m_book(book), m_view(view), m_billing(billing), m_savePoint(savePoint)
{
}

std::vector<std::string> RunCorrections::projectLabels(const ProjectTrail &trail) const
{
    return trail.rowLabels(m_book.listboxfuellen());
}

std::vector<std::string> RunCorrections::projectLabels()
{
    try {
        return projectLabels(readRunList(m_savePoint.history().path()).trail);
    } catch (const TaktomatError &) {
        // The sheet itself says what is wrong with the history.
        return m_book.listboxfuellen();
    }
}

RunList RunCorrections::runs()
{
    m_savePoint.completeHistory();
    return readRunList(m_savePoint.history().path());
}

// The row a run of the list stands in now: its project followed through the
// history. The list is the one runs() gave after the last change of the
// table, so the history and the table agree on the rows and names.
std::int32_t RunCorrections::rowOfRun(const RunList &list, std::size_t index) const
{
    if (index >= list.runs.size())
        throw TaktomatError("Diese Zeitnahme gibt es nicht mehr.");
    const Run &run = list.runs[index];
    if (run.projectDeleted)
        throw TaktomatError("Zeitnahmen eines gel\xF6schten Projekts k\xF6nnen nicht ge\xE4ndert "
                            "werden.");
    const std::int32_t row = list.trail.rowOf(run.project);
    if (!m_book.holdsProject(row) ||
        m_book.table().cell(Column::PName, row) != list.trail.projects()[run.project].newestName())
        throw TaktomatError("Der Verlauf passt nicht zur Projekttabelle: bitte die Ansicht neu "
                            "laden.");
    return row;
}

void RunCorrections::changeRun(const RunList &list, std::size_t index, const LocalDateTime &begin,
                               const LocalDateTime &end)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::changeRunTimes(list.runs[index].line, projectNow(m_book, row), begin, end),
                    row, true);
}

void RunCorrections::deleteRun(const RunList &list, std::size_t index)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::deleteRun(list.runs[index].line, projectNow(m_book, row)), row, true);
}

void RunCorrections::addRun(std::int32_t row, const LocalDateTime &begin, const LocalDateTime &end,
                            const std::string &note)
{
    applyCorrection(::addRun(projectNow(m_book, row), begin, end, note), row, true);
}

void RunCorrections::splitRun(const RunList &list, std::size_t index,
                              const LocalDateTime &breakFrom, const LocalDateTime &breakTo)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::splitRun(list.runs[index].line, projectNow(m_book, row), breakFrom, breakTo),
                    row, true);
}

void RunCorrections::setRunNote(const RunList &list, std::size_t index, const std::string &note)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::setRunNote(list.runs[index].line, projectNow(m_book, row), note), row, true);
}

void RunCorrections::undoCorrection()
{
    if (m_undo.empty())
        return;
    const DoneCorrection &last = m_undo.back();
    const Correction inverse = ::undoCorrection(last.lines, projectNow(m_book, last.row));
    const std::int32_t row = last.row;
    applyCorrection(inverse, row, false);
    m_undo.pop_back();
}

void RunCorrections::rowDeleted(std::int32_t row)
{
    // A deleted project's corrections cannot be undone; the rows below it
    // move up by one, as the table's do.
    std::vector<DoneCorrection> kept;
    for (DoneCorrection &c : m_undo) {
        if (c.row == row)
            continue;
        if (c.row > row)
            --c.row;
        kept.push_back(std::move(c));
    }
    m_undo = std::move(kept);
}

// The steps of a correction:
//  1. its lines due, and the journal of lines due written with them, so a
//     kill after the table save still gets them into the history at the
//     next start, and a kill before it finds the running run's journal
//     shifted by a correction the table never got (see settleDueJournal);
//  2. in memory: the row's minutes, and a run going on the row shifted by
//     the booked change: bisher and the counter by the same minutes, so the
//     run's own count stays and BREAK books it on top of the corrected
//     minutes. Example, unit 15: the row holds 360, a run goes from bisher
//     360 with the counter at 371; an earlier run shortened from 255 booked
//     minutes to 135 takes the row to 240: bisher 240, counter 251, and
//     BREAK books up(251) = 255, not up(371) = 375, which would undo the
//     correction;
//  3. the run journal at once, so a crash recovery finds the table's minutes;
//  4. the save point that does not book: table, history, settings; the
//     journal of lines due goes once its lines are in the history.
void RunCorrections::applyCorrection(const Correction &correction, std::int32_t row, bool undoable)
{
    if (correction.lines.empty())
        return;
    // A month whose client's copy is made: the user confirms, and the next
    // sheet of it says that it changed after billing.
    // The project's section in the billing file is named by its label
    // ("Müller & Söhne (2)" for the second of that name).
    const std::vector<std::string> labels = projectLabels();
    const std::string name = row >= 1 && static_cast<std::size_t>(row) <= labels.size()
                                 ? labels[static_cast<std::size_t>(row - 1)]
                                 : m_book.table().cell(Column::PName, row);
    const std::vector<std::string> billed = m_billing.billedMonths(correction.lines, name);
    for (const std::string &month : billed)
        if (!m_view.askOkCancel("Taktomat", BillingGuard::question(month, name),
                                MainWindowView::DefaultAnswer::Cancel))
            return;
    const std::int32_t before = m_book.rowMinutes(row);
    m_savePoint.correctionLinesDue(correction.lines);

    m_book.setRowMinutes(row, correction.minutes);
    const std::int64_t shift = std::int64_t(correction.minutes) - before;
    const std::optional<TimingRun> &running = m_book.run();
    if (running && running->row == row && shift != 0) {
        m_book.shiftRunningRun(shift);
        m_view.setLabelText(Label::bisher, intToStr(running->bisher));
        m_view.setLabelText(Label::SumTime, intToStr(running->billingTime()));
        m_savePoint.runChanged();
    }
    if (undoable)
        m_undo.push_back({row, correction.lines});
    m_savePoint.savePoint(SavePoint::Booking::KeepRunning);
    m_billing.changedAfterBilling(billed, name);
}

void RunCorrections::moveRunStartBack(std::int32_t minutes)
{
    const std::optional<TimingRun> &running = m_book.run();
    if (!running)
        throw TaktomatError("Es l\xE4uft keine Zeitnahme.");
    const TimingRun moved = startMovedBack(*running, minutes);
    m_book.replaceRun(moved);
    m_view.setLabelText(Label::ActTime, intToStr(moved.ticks()));
    m_view.setLabelText(Label::SumTime, intToStr(moved.billingTime()));
    m_savePoint.runChanged();
}

void RunCorrections::setRunningNote(const std::string &note)
{
    const std::optional<TimingRun> &running = m_book.run();
    if (!running)
        throw TaktomatError("Es l\xE4uft keine Zeitnahme.");
    checkNote(note);
    TimingRun run = *running;
    run.note = note;
    m_book.replaceRun(run);
    m_savePoint.runChanged();
}
