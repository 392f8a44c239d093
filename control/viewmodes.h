#pragma once

class MainWindowView;

// The view modes of the main window. There is no mode variable: a mode is
// what the controls show, and each command that changes the view sets the
// controls its row of the table in viewmodes.cpp names, leaving the rest as
// they are.
enum class ViewMode {
    StartUp,              // the end of start-up
    Starten,              // "starten"
    Auswerten,            // "auswerten"
    Neu,                  // "neu"
    Aendern,              // "ändern"
    Loeschen,             // "löschen"
    ProjektwerteAendern,  // "Projektwerte ändern"
    AenderungUebernehmen, // "Änderung(en) übernehmen"
    ZeitnahmeStarten,     // "Zeitnahme starten", also through "übernehmen u. starten"
    Break                 // "BREAK"
};

// The first steps of a mode: the three panels, then the caption of GNeuGroup.
void showModePanels(MainWindowView &view, ViewMode mode);

// The last steps of a mode: the buttons, then the check marks of the five mode
// items of the "Projekt" menu.
void showModeButtons(MainWindowView &view, ViewMode mode);

// A whole mode: its panels and caption, then its buttons and check marks.
// ("neu" fills its edits between the two.)
void showMode(MainWindowView &view, ViewMode mode);
