#pragma once

#include "absence.h"
#include "fixedclock.h"
#include "historykeeper.h"
#include "projectbook.h"
#include "savepoint.h"

#include <QStringList>

// A book of one project "Alpha" (work unit and sum step 15) with `minutes`
// booked, its run going since `start`.
inline void startAlpha(ProjectBook &book, const char *minutes, std::int64_t start)
{
    ProjectTable table;
    const char *cells[] = {"1", "Alpha", "15", "15", minutes};
    for (int c = 0; c < 5; ++c)
        table.setCell(c, 1, cells[c]);
    book.loadTable(table, 1);
    book.takeProject(0);
    book.startRun(start);
}

// The save point as the corrections and the away time see it, recording each
// call with what the book held then: "lines 360" (the lines due, and the
// row's minutes), "run 240/251" (the running run's bisher and counter),
// "absence", "save". It writes nothing: what reaches the disk, and in which
// order, is the calls' order.
class RecordingSavePoint : public SavePoint
{
public:
    explicit RecordingSavePoint(const ProjectBook &book) : m_book(book) {}

    QStringList calls;

    void savePoint(Booking booking) override
    {
        calls << (booking == Booking::KeepRunning ? "save" : "save booking");
    }
    void completeHistory() override { calls << "complete"; }
    void runChanged() override
    {
        const auto &run = m_book.run();
        calls << (run ? QString("run %1/%2").arg(run->bisher).arg(run->minzaehler)
                      : QString("run none"));
    }
    void correctionLinesDue(const std::vector<HistoryLine> &lines) override
    {
        calls << QString("lines %1 %2").arg(lines.size()).arg(m_book.rowMinutes(1));
    }
    void absenceSettled(const AbsenceDecision &decision) override
    {
        calls << (decision.ends ? "absence ends" : "absence");
    }
    const HistoryKeeper &history() const override { return m_history; }

private:
    const ProjectBook &m_book;
    FixedClock m_clock;
    // No history file: the corrections name the projects as the table does.
    HistoryKeeper m_history{m_clock, "/nonexistent/taktomat-verlauf.csv"};
};
