#pragma once

#include "awaytime.h"
#include "billingguard.h"
#include "historykeeper.h"
#include "historyplace.h"
#include "othermachineruns.h"
#include "runcorrections.h"
#include "runlist.h"
#include "savepoint.h"
#include "timingrun.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Clock;
class DocumentOpener;
class MainWindowView;
class ProjectBook;
struct MonitorTexts;
struct Settings;

// What the main window does at start-up, on every command and on closing:
// the start-up, the commands and view modes, the one save point with the
// history keeper and the journal of the history's lines due, and the run
// journal. Every public handler may raise TaktomatError; the window runs each
// one inside its single error guard. The control never touches a widget: it
// talks to the window through MainWindowView only, and it is the one place
// that shows what the project book and the settings file hand back.
//
// The corrections of the "Verlauf" window (RunCorrections) and the away time
// (AwayTime) are classes of their own; each is handed this control as the
// save point it may call, and nothing else of it.
class WindowControl : public SavePoint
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

    // Writes the table file, the history's lines due, the settings file and
    // the run journal; see the steps in windowcontrol.cpp. Before start-up it
    // does nothing: no table is loaded yet.
    void savePoint(Booking booking) override;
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

    // --- commands and view modes (commands.cpp) ---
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

    // --- evaluation report (commands.cpp) ---
    void BGetValuesClick();

    // --- away time (awaytime.h) ---
    // The option, the idle source, the sleep watch and the question on return.
    AwayTime &awayTime() { return m_away; }
    // "Abwesenheit erkennen" in the OnTop menu.
    void MAbwesenheitClick() { m_away.MAbwesenheitClick(); }
    // The answer to the question on return; "Nicht zählen und beenden" then
    // does what BREAK does.
    void absenceAnswered(AbsenceAnswer answer);

    // File places, built afresh on every use.
    std::string iniPath() const;
    std::string gridPath() const;
    std::string reportPath() const;
    std::string helpPath() const;
    std::string journalPath() const;
    std::string historyPath() const;

    // --- the "Verlauf" window ---
    // The corrections of runs (runcorrections.h).
    RunCorrections &corrections() { return m_corrections; }
    // The running run, if any (shown in the window, marked as running).
    const std::optional<TimingRun> &runningRun() const;
    // The control clock's local time: now, and of a moment (the running run's start).
    LocalDateTime localTime(std::int64_t seconds) const;
    LocalDateTime localNow() const;
    // "Projektwerte ändern" shows a project: the window's actions wait.
    bool correctionsWait() const { return m_valuesShown; }

    // The journal of the history's lines due (duelines.cpp).
    std::string dueJournalPath() const;

    // The history as the save point keeps it; the lines of the run history
    // not yet written (for the tests too).
    const HistoryKeeper &history() const override { return m_history; }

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
    // --- the save point's side for the corrections and the away time ---
    void completeHistory() override;
    void runChanged() override;
    void correctionLinesDue(const std::vector<HistoryLine> &lines) override;
    void absenceSettled(const AbsenceDecision &decision) override;
    // The one place the run journal "taktomat.lauf" is written: `run`'s bytes.
    void writeJournal(const TimingRun &run);
    // The running run's journal, written afresh; where it cannot be, the
    // user learns it once per run and timing goes on.
    void journalRunningRun();
    // The book's table loaded from the table file; a load that fails leaves
    // the book with what it read, as the load always has.
    void loadTable();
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

    AwayTime m_away;
    RunCorrections m_corrections;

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

    // "Projektwerte ändern" shows a project's values.
    bool m_valuesShown = false;
};
