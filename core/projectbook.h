#pragma once

#include "projekt.h"
#include "projecttable.h"

#include <cstdint>

class MainWindowView;

// The project book: the project table, the project count, the current project
// and the minute counter, with the operations that keep and time projects.
// Program-wide state lives here, in one object that tests create fresh.
//
// It does not save anything: the table file and the settings file are written
// by the save point, which books a running run first.
class ProjectBook
{
public:
    ProjectTable PTabelle;
    std::int32_t panzahl = 0;
    projekt AktP;
    std::int32_t minzaehler = 0;

    // --- project table ---

    // Writes AktP into row AktP.PNr, columns 0..4; touches nothing else.
    void AktPInTabelle();
    // Refills ListBox1 with the names of rows 1..panzahl; no item selected.
    void listboxfuellen(MainWindowView &view) const;
    // Deletes the selected project after asking. With no selected entry, or
    // no projects, it does nothing at all.
    void BDeleteClick(MainWindowView &view);
    // panzahl 1 and the sample project in row 1.
    void musteranlegen();

    // --- time accounting ---

    // Starts a timing run for the selected list entry.
    void BWeiterClick(MainWindowView &view);
    // One minute of a running run.
    void Timer1Timer(MainWindowView &view);
    // Timer off; books a running run into its row (rounded up to whole work
    // units); counter to 0.
    void minutenbuchen(MainWindowView &view);

    bool runActive() const { return m_runActive; }

private:
    void showClock(MainWindowView &view) const;

    bool m_runActive = false;
};
