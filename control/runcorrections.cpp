// WindowControl's corrections of runs, for the "Verlauf" window.

#include "windowcontrol.h"

#include "clock.h"
#include "int32.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "runcorrection.h"
#include "taktomaterror.h"
#include "textcodec.h"

using Label = MainWindowView::Label;

namespace
{

std::int32_t minutesIn(const ProjectBook &book, std::int32_t row)
{
    return tryStrToInt(book.PTabelle.cell(Column::PMinuten, row)).value_or(0);
}

// The project in table row `row` as the correction's lines chain from it.
ProjectNow projectNow(const ProjectBook &book, std::int32_t row)
{
    if (!book.holdsProject(row))
        throw TaktomatError("Das Projekt steht nicht mehr in der Tabelle.");
    const auto values = HistoryKeeper::rowOf(book, row);
    return {row, values.name, values.minutes, values.taktRund, values.sumRund};
}

} // namespace

LocalDateTime WindowControl::localTime(std::int64_t seconds) const
{
    return m_history.localTime(seconds);
}

LocalDateTime WindowControl::localNow() const
{
    return localTime(m_clock.now());
}

std::vector<std::string> WindowControl::projectLabels(const ProjectTrail &trail) const
{
    return trail.rowLabels(m_book.listboxfuellen());
}

std::vector<std::string> WindowControl::projectLabels()
{
    try {
        return projectLabels(readRunList(historyPath()).trail);
    } catch (const TaktomatError &) {
        // The sheet itself says what is wrong with the history.
        return m_book.listboxfuellen();
    }
}

const std::optional<TimingRun> &WindowControl::runningRun() const
{
    return m_book.run();
}

RunList WindowControl::runs()
{
    if (!m_history.due().empty() || m_reconcileDue)
        savePoint(Booking::KeepRunning);
    return readRunList(historyPath());
}

// The row a run of the list stands in now: its project followed through the
// history. The list is the one runs() gave after the last change of the
// table, so the history and the table agree on the rows and names.
std::int32_t WindowControl::rowOfRun(const RunList &list, std::size_t index) const
{
    if (index >= list.runs.size())
        throw TaktomatError("Diese Zeitnahme gibt es nicht mehr.");
    const Run &run = list.runs[index];
    if (run.projectDeleted)
        throw TaktomatError("Zeitnahmen eines gel\xF6schten Projekts k\xF6nnen nicht ge\xE4ndert "
                            "werden.");
    const std::int32_t row = list.trail.rowOf(run.project);
    if (!m_book.holdsProject(row) ||
        m_book.PTabelle.cell(Column::PName, row) != list.trail.projects()[run.project].newestName())
        throw TaktomatError("Der Verlauf passt nicht zur Projekttabelle: bitte die Ansicht neu "
                            "laden.");
    return row;
}

void WindowControl::changeRun(const RunList &list, std::size_t index, const LocalDateTime &begin,
                              const LocalDateTime &end)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::changeRunTimes(list.runs[index].line, projectNow(m_book, row), begin, end),
                    row, true);
}

void WindowControl::deleteRun(const RunList &list, std::size_t index)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::deleteRun(list.runs[index].line, projectNow(m_book, row)), row, true);
}

void WindowControl::addRun(std::int32_t row, const LocalDateTime &begin, const LocalDateTime &end,
                           const std::string &note)
{
    applyCorrection(::addRun(projectNow(m_book, row), begin, end, note), row, true);
}

void WindowControl::splitRun(const RunList &list, std::size_t index, const LocalDateTime &breakFrom,
                             const LocalDateTime &breakTo)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::splitRun(list.runs[index].line, projectNow(m_book, row), breakFrom, breakTo),
                    row, true);
}

void WindowControl::setRunNote(const RunList &list, std::size_t index, const std::string &note)
{
    const std::int32_t row = rowOfRun(list, index);
    applyCorrection(::setRunNote(list.runs[index].line, projectNow(m_book, row), note), row, true);
}

void WindowControl::undoCorrection()
{
    if (m_undo.empty())
        return;
    const DoneCorrection &last = m_undo.back();
    const Correction inverse = ::undoCorrection(last.lines, projectNow(m_book, last.row));
    const std::int32_t row = last.row;
    applyCorrection(inverse, row, false);
    m_undo.pop_back();
}

void WindowControl::correctionsRowDeleted(std::int32_t row)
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
void WindowControl::applyCorrection(const Correction &correction, std::int32_t row, bool undoable)
{
    if (correction.lines.empty())
        return;
    const std::int32_t before = minutesIn(m_book, row);
    m_history.correctionMade(correction.lines);
    journalDueLines();

    m_book.PTabelle.setCell(Column::PMinuten, row, intToStr(correction.minutes));
    const std::int64_t shift = std::int64_t(correction.minutes) - before;
    const std::optional<TimingRun> &running = m_book.run();
    if (running && running->row == row && shift != 0) {
        TimingRun run = *running;
        run.bisher = int32::clamp(run.bisher + shift);
        run.minzaehler = int32::clamp(run.minzaehler + shift);
        if (run.absence)
            run.absence->counterAtBegin = int32::clamp(run.absence->counterAtBegin + shift);
        m_book.correctRun(run);
        m_view.setLabelText(Label::bisher, intToStr(run.bisher));
        m_view.setLabelText(Label::SumTime, intToStr(run.billingTime()));
        writeJournal();
    }
    if (undoable)
        m_undo.push_back({row, correction.lines});
    savePoint(Booking::KeepRunning);
}

void WindowControl::moveRunStartBack(std::int32_t minutes)
{
    const std::optional<TimingRun> &running = m_book.run();
    if (!running)
        throw TaktomatError("Es l\xE4uft keine Zeitnahme.");
    const TimingRun moved = startMovedBack(*running, minutes);
    m_book.correctRun(moved);
    m_view.setLabelText(Label::ActTime, intToStr(moved.ticks()));
    m_view.setLabelText(Label::SumTime, intToStr(moved.billingTime()));
    writeJournal();
}

void WindowControl::setRunningNote(const std::string &note)
{
    const std::optional<TimingRun> &running = m_book.run();
    if (!running)
        throw TaktomatError("Es l\xE4uft keine Zeitnahme.");
    if (!isValidUtf8(note))
        throw TaktomatError("Die Notiz ist kein g\xFCltiger Text.");
    if (!isValidNote(note))
        throw TaktomatError("Die Notiz darf h\xF6"
                            "chstens 500 Zeichen lang sein.");
    TimingRun run = *running;
    run.note = note;
    m_book.correctRun(run);
    writeJournal();
}
