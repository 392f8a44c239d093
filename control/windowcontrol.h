#pragma once

#include "absence.h"
#include "billingguard.h"
#include "historykeeper.h"
#include "historyplace.h"
#include "idlesource.h"
#include "othermachineruns.h"
#include "runlist.h"
#include "sleepwatch.h"
#include "timingrun.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Clock;
class DocumentOpener;
class MainWindowView;
class ProjectBook;
struct Correction;
struct MonitorTexts;
struct Settings;

// What the main window does at start-up, on every command and on closing.
// Every public handler may raise TaktomatError; the window runs each one
// inside its single error guard. The control never touches a widget: it talks
// to the window through MainWindowView only, and it is the one place that
// shows what the project book and the settings file hand back.
class WindowControl
{
public:
    // programFolder: the program file's folder, ending in "/" (the settings
    // file and the evaluation report live there). workFolder: where the table
    // file and the help page are looked up; empty means the current working
    // directory, as the program itself runs. The clock dates the timing runs.
    WindowControl(ProjectBook &book, MainWindowView &view, DocumentOpener &opener,
                  const Clock &clock, std::string programFolder,
                  std::string workFolder = std::string());

    // --- start-up, saving and closing ---
    void FormActivate(); // the start-up sequence; runs only the first time
    // What start-up leaves until the window is shown: the history's lines
    // that bring it in step with the table (for a table of 100,000 projects
    // meeting the history for the first time, as many opening lines). The
    // window calls it once, right after its first showing; a save point
    // before it does it first.
    void afterShown();

    // What a save point does with a running run.
    enum class Booking {
        BookRun,     // books it and ends it: every command's and the closing's save
        KeepRunning, // the run goes on: a correction, the time sheet, an answer on away time
        SessionSave  // the desktop session's save request (a log-out may follow): the run
                     // goes on, an open absence is taken out and its question closed
    };
    // Writes the table file, the history's lines due, the settings file and
    // the run journal; see the steps in windowcontrol.cpp. Before start-up it
    // does nothing: no table is loaded yet.
    void savePoint(Booking booking);
    // The save point of every command and of the closing.
    void shutdown()
    {
        m_valuesShown = false; // every command's save point leaves "Projektwerte ändern"
        savePoint(Booking::BookRun);
    }
    void MEndeClick(); // shutdown, then the window's close request
    // The window's close request. Returns whether the window may close.
    bool FormClose();
    // "Zeitnachweis…" reads the history: first the save point that does not
    // book, so every line due is in the file. True when a run is going; its
    // minutes reach the sheet only once it is booked.
    bool prepareTimeSheet();

    // --- commands and view modes ---
    void MenuStartClick();
    void MValuesClick();
    void MneuClick();
    void MaendernClick();
    void MdeleteClick();
    void BNeuOKClick();
    void BChangeClick();
    void BChRunClick();
    void BBreakClick();
    void StayonTopClick();
    void MHilfeClick();

    // --- the panel buttons and the tick of the project book ---
    void BWeiterClick();
    void BDeleteClick();
    void Timer1Timer();

    // --- the shared folder of several machines ---
    // "Gemeinsamer Ordner…": this machine's history moves into `folder` as
    // "taktomat-verlauf-MACHINE.csv" (the window asks for both); first the
    // save point that does not book, so the file is whole when it moves.
    void chooseSharedFolder(const std::string &folder, const std::string &machine);
    // "Keinen gemeinsamen Ordner": the history moves back.
    void leaveSharedFolder();
    // The shared folder that applies, or empty; this machine's name there.
    const std::string &sharedFolder() const { return m_place.folder(); }
    const std::string &machineName() const { return m_place.machine(); }
    // "Projekte der anderen Rechner übernehmen" (shown while a shared folder
    // is set; takeover.cpp): the projects the other machines keep and this
    // table lacks (otherprojects.h) are listed in a question, then added
    // with 0 minutes, each with its "Neu" line; then the save point that
    // does not book.
    void MUebernehmenClick();
    // The other machines' runs that touch `day`, for the "Verlauf" window,
    // read where their files changed; none without a shared folder.
    OtherMachinesDay otherMachinesOn(const CivilDate &day);
    // Whether another machine's history changed since they were last read:
    // a look at the folder, no read.
    bool otherMachinesChanged() const { return m_others.changed(); }

    // --- evaluation report ---
    void BGetValuesClick();

    // --- away time (awaytime.cpp) ---
    // The idle source of this desktop, asked for once, after the window is
    // shown and only while the option is on. None: whyNone says why, for
    // the menu item's tool tip (Windows-1252).
    using IdleSourceFactory = std::function<std::unique_ptr<IdleSource>(std::string *whyNone)>;
    // Before start-up: the minute the ticks count (the fast-tick test build
    // shortens it, and the threshold with it) and the idle source's maker.
    void setAwayTime(std::int64_t minuteMs, IdleSourceFactory factory);
    // "Abwesenheit erkennen" in the OnTop menu.
    void MAbwesenheitClick();
    // The answer to the question on return.
    void absenceAnswered(AbsenceAnswer answer);
    // What the idle source reports (wall clock, milliseconds since 1970).
    void idleSince(std::int64_t sinceMs);
    void activeAt(std::int64_t atMs);

    // File places, built afresh on every use.
    std::string iniPath() const;
    std::string gridPath() const;
    std::string reportPath() const;
    std::string helpPath() const;
    std::string journalPath() const;
    std::string historyPath() const;

    // --- the "Verlauf" window: corrections of runs (runcorrections.cpp) ---
    // Each correction appends its lines (runcorrection.h) and is a save point
    // that does not book the running run: the table with the row's new
    // minutes, then the history, then the settings. The runs the window
    // names come from runs(); a run of a deleted project is refused.

    // The runs as the history holds them, after the save point that does not
    // book when lines are due (so every line is in the file).
    RunList runs();
    // The running run, if any (shown in the window, marked as running).
    const std::optional<TimingRun> &runningRun() const;
    // The control clock's local time: now, and of a moment (the running run's start).
    LocalDateTime localTime(std::int64_t seconds) const;
    LocalDateTime localNow() const;
    // The labels of the table's projects, row 1 first (ProjectTrail::
    // rowLabels: "Müller & Söhne (2)" where two share a name), for a
    // forgotten run and the time sheet. Without a trail the history is read;
    // one that cannot be read gives the names as they are.
    std::vector<std::string> projectLabels(const ProjectTrail &trail) const;
    std::vector<std::string> projectLabels();
    // "Projektwerte ändern" shows a project: the window's actions wait.
    bool correctionsWait() const { return m_valuesShown; }
    void changeRun(const RunList &list, std::size_t index, const LocalDateTime &begin,
                   const LocalDateTime &end);
    void deleteRun(const RunList &list, std::size_t index);
    // A forgotten run of the project in table row `row`.
    void addRun(std::int32_t row, const LocalDateTime &begin, const LocalDateTime &end,
                const std::string &note);
    void splitRun(const RunList &list, std::size_t index, const LocalDateTime &breakFrom,
                  const LocalDateTime &breakTo);
    void setRunNote(const RunList &list, std::size_t index, const std::string &note);
    // The running run: its start `minutes` earlier, its count as many
    // minutes higher; its note. The run journal is written at once.
    void moveRunStartBack(std::int32_t minutes);
    void setRunningNote(const std::string &note);
    // Undo of this session's last correction not yet undone: its inverse
    // lines. Undone corrections are not redone.
    bool canUndo() const { return !m_undo.empty(); }
    void undoCorrection();

    // The journal of the history's lines due (duelines.cpp).
    std::string dueJournalPath() const;

    // The lines of the run history not yet written (for the tests).
    const HistoryKeeper &history() const { return m_history; }

    bool started() const { return m_started; }

private:
    void applySettings(const Settings &settings);
    Settings currentSettings() const;
    void showMonitor(const MonitorTexts &texts);
    void showClock();
    void keepUnreadableTableAside();
    // Start-up once the table is loaded (FormActivate, or the save point
    // that loads a table refused at start-up): the lines a journal kept, a
    // crashed run, the list. savedCount: the projects the table file held
    // (0 when the sample project was seeded).
    void startWithTable(std::int32_t savedCount);
    // A table file start-up could not open for access is loaded again; while
    // it still cannot be, TaktomatError: nothing may be saved over it.
    void requireTable();
    void startRun();
    void writeJournal();
    // True when a run was booked from its journal. savedCount: the projects
    // the table file held (0 when the sample project was seeded).
    bool recoverRun(std::int32_t savedCount);
    void keepJournalAside(const std::string &why);
    void reportNotOpened(const std::string &what, const std::string &path);
    void recreateProject(const TimingRun &run);
    // The history brought in step with the table as start-up left it, once.
    void reconcileHistory();
    // After a table save: the history's lines due, reported once if they
    // cannot be written.
    void appendHistory();

    // --- away time (awaytime.cpp) ---
    AbsenceRules awayRules() const;
    std::int64_t nowMs() const;
    // The idle source watches while the option is on, the window has been
    // shown and a run is on; otherwise it is stopped and causes no wakeups.
    void updateIdleWatch();
    // A run starts, or the option is switched on during one: the sleep
    // watch begins afresh.
    void restartSleepWatch();
    // Before a tick counts its minute: a sleep since the last one.
    void noticeSleep();
    // The question shown with the run's absence, or closed without one.
    void showAbsenceQuestion();
    // The monitor's minutes after the count changed without a tick.
    void showRunMinutes();
    // A booking save point with an absence held in the run: the run booked
    // and ended as "Nicht zählen" would book it. Nothing for a run without.
    void bookRunWithAbsence();
    // The session save: an open absence taken out, the run goes on.
    void settleAbsenceKeepingRun();

    ProjectBook &m_book;
    MainWindowView &m_view;
    DocumentOpener &m_opener;
    const Clock &m_clock;
    std::string m_programFolder;
    std::string m_workFolder;
    bool m_started = false;
    // The table file failed to load for its content although it exists: it
    // is copied to "gridsave.txt.bak" before the first save overwrites it.
    bool m_keepTableAside = false;
    // The table file exists but could not be opened at start-up for access
    // (no permission, a read-only file system): the list is empty, and no
    // save point writes anything until it loads (requireTable).
    bool m_tableRefused = false;
    // The row whose values "Projektwerte ändern" loaded into the edits; 0 when
    // the last attempt failed, so "Änderung(en) übernehmen" writes nowhere.
    int m_changeRow = 0;
    // A run journal on disk that this program wrote or recovered; removed by
    // the next save point that completes.
    bool m_journalOwned = false;
    // The user has been told that this run's journal cannot be written.
    bool m_journalWarned = false;
    // Start-up loaded the table; the history has not been compared with it
    // yet. It must be before the first line of this session is appended, and
    // before a deletion moves rows.
    bool m_reconcileDue = false;
    HistoryPlace m_place;
    HistoryKeeper m_history;
    // The history keeper at the place's file; the menu items say where it is.
    void followHistoryPlace();
    BillingGuard m_billing;
    OtherMachineRuns m_others;

    // --- away time ---
    std::int64_t m_minuteMs = 60000;
    IdleSourceFactory m_idleSourceFactory;
    bool m_awayOn = false;
    std::int32_t m_awayMinutes = 10;
    // The settings file has the section, or the option was switched on:
    // the section is written.
    bool m_awaySection = false;
    bool m_shown = false;
    bool m_idleProbed = false;
    bool m_idleWatching = false;
    std::unique_ptr<IdleSource> m_idleSource;
    SleepWatch m_sleepWatch;
    std::string m_questionText; // the question's text while it is shown

    // --- corrections (runcorrections.cpp) ---
    // The correction's lines due and journaled, the row set, the running run of the
    // row shifted, then the save point. `undoable`: kept for "Rückgängig".
    void applyCorrection(const Correction &correction, std::int32_t row, bool undoable);
    std::int32_t rowOfRun(const RunList &list, std::size_t index) const;

    // --- the journal of lines due (duelines.cpp) ---
    std::string oldCorrectionJournalPath() const;
    // The lines due written to the journal, unless it holds them already;
    // a journal that cannot be written is no reason to stop saving.
    void journalDueLines();
    // The journal removed once no line waits.
    void dropDueJournal();
    // At start-up, before a crashed run is recovered: the lines a journal
    // kept. True when lines are due from it: a save point must follow.
    bool settleDueJournal();
    // A run journal shifted by corrections whose table save never happened.
    void shiftRunJournalBack(const std::vector<HistoryLine> &notSaved);
    // What the journal on disk holds (empty: no journal of ours).
    std::vector<HistoryLine> m_journaled;

    // A correction of this session: its row (moved up by deletions) and lines.
    struct DoneCorrection {
        std::int32_t row = 0;
        std::vector<HistoryLine> lines;
    };
    std::vector<DoneCorrection> m_undo;
    void correctionsRowDeleted(std::int32_t row);
    // "Projektwerte ändern" shows a project's values.
    bool m_valuesShown = false;
};
