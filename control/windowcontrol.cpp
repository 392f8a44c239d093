#include "windowcontrol.h"

#include "atomicfile.h"
#include "billingfile.h"
#include "clock.h"
#include "fileerror.h"
#include "historyfile.h"
#include "mainwindowview.h"
#include "numbertext.h"
#include "projectbook.h"
#include "regularfile.h"
#include "runjournal.h"
#include "settingsfile.h"
#include "tablefile.h"
#include "taktomaterror.h"
#include "viewmodes.h"

#include <optional>
#include <utility>

using Label = MainWindowView::Label;
using MenuItem = MainWindowView::MenuItem;

namespace
{

bool fileExists(const std::string &path)
{
    const PathKind kind = pathKind(path);
    return kind == PathKind::Folder || kind == PathKind::Other;
}

} // namespace

WindowControl::WindowControl(ProjectBook &book, MainWindowView &view, DocumentOpener &opener,
                             const Clock &clock, std::string programFolder, std::string workFolder)
    : m_book(book), m_view(view), m_opener(opener), m_clock(clock),
      m_programFolder(std::move(programFolder)), m_workFolder(std::move(workFolder)),
      m_place(m_workFolder), m_history(clock, m_place.path()),
      m_billing(billingFilePath(m_workFolder + HistoryFile::fileName)),
      m_away(book, view, clock, *this), m_corrections(book, view, m_billing, *this)
{
}

std::string WindowControl::iniPath() const
{
    return m_programFolder + "projzeit.ini";
}

std::string WindowControl::gridPath() const
{
    return m_workFolder + "gridsave.txt";
}

std::string WindowControl::reportPath() const
{
    return m_programFolder + "auswertg.txt";
}

std::string WindowControl::helpPath() const
{
    return m_workFolder + "taktomathilfe.html";
}

std::string WindowControl::journalPath() const
{
    return m_workFolder + "taktomat.lauf";
}

std::string WindowControl::historyPath() const
{
    return m_history.path();
}

LocalDateTime WindowControl::localTime(std::int64_t seconds) const
{
    return m_history.localTime(seconds);
}

const std::optional<TimingRun> &WindowControl::runningRun() const
{
    return m_book.run();
}

LocalDateTime WindowControl::localNow() const
{
    return localTime(m_clock.now());
}

// --- start-up, saving and closing ---

void WindowControl::FormActivate()
{
    if (m_started)
        return;
    m_started = true;

    // A first start with neither file is a new user, not a lost table: it
    // gets the sample project, as a stored count of 0 does.
    const bool firstStart = !fileExists(iniPath()) && !fileExists(gridPath());
    const Settings settings = inilesen(iniPath());
    applySettings(settings);
    try {
        m_place.take(settings);
    } catch (const TaktomatError &e) {
        // The working folder's history counts until the move is done; the
        // next start tries again.
        followHistoryPlace();
        const std::string before = "Der Verlauf konnte nicht in den gemeinsamen Ordner gebracht "
                                   "werden und bleibt bis zum n\xE4"
                                   "chsten Start im Arbeitsordner:\n";
        m_view.showInformation("Taktomat", before + e.message(),
                               {before.size() + e.path().offset, e.path().length});
    }
    followHistoryPlace();
    if (firstStart)
        m_book.setProjectCount(0);

    // The projects the table file holds: a run on the project after them
    // can only be one entered since the last save.
    std::int32_t savedCount = 0;
    if (m_book.projectCount() != 0) {
        try {
            loadTable();
        } catch (const TaktomatError &e) {
            // No run can start from here, so no tick may count. A table file
            // that exists but could not be opened (a read-only share) is
            // never saved over: each save point tries it again. One that
            // could not be read for its content is kept before a save
            // replaces it.
            m_view.setTimerEnabled(false);
            if (fileExists(gridPath())) {
                if (isAccessRefused(e.systemError()))
                    m_tableRefused = true;
                else
                    m_keepTableAside = true;
            }
            throw;
        }
        savedCount = m_book.projectCount();
    } else {
        m_book.musteranlegen();
    }
    startWithTable(savedCount);
}

void WindowControl::startWithTable(std::int32_t savedCount)
{
    // The lines a journal kept, before the run journal is read: a correction
    // among them may shift that journal back, and a run among them is not
    // booked twice.
    const bool waited = settleDueJournal();
    const bool recovered = recoverRun(savedCount);
    // The table as loaded, with a recovered run booked: what the history is
    // compared with once the window is shown (afterShown).
    m_reconcileDue = true;

    m_view.fillList(m_book.listboxfuellen());
    m_view.setListSelectedIndex(0);
    // The counter is 0: a fresh book has no run, and a recovered one is booked.
    m_view.setTimerEnabled(false);
    showMode(m_view, ViewMode::StartUp);

    // A run booked from its journal is saved at once: the next run would
    // replace the journal, and a second crash before a save would lose it.
    // The lines that waited go to the history with the same save point.
    if (recovered || waited)
        shutdown();
}

void WindowControl::loadTable()
{
    ProjectTable table;
    std::int32_t count = m_book.projectCount();
    try {
        gridladen(table, count, gridPath());
    } catch (const TaktomatError &) {
        m_book.loadTable(std::move(table), count);
        throw;
    }
    m_book.loadTable(std::move(table), count);
}

void WindowControl::requireTable()
{
    if (!m_tableRefused)
        return;
    try {
        loadTable();
    } catch (const TaktomatError &e) {
        if (isAccessRefused(e.systemError()) || !fileExists(gridPath()))
            throw TaktomatError("Die Projekttabelle ", gridPath(),
                                " kann nicht ge\xF6"
                                "ffnet werden: " +
                                    e.message() +
                                    ".\nTaktomat speichert nichts, solange sie nicht ge\xF6"
                                    "ffnet werden kann: weder die Tabelle noch den Verlauf noch "
                                    "die Einstellungen.");
        // Damaged by now: kept aside and replaced, as at start-up.
        m_tableRefused = false;
        m_keepTableAside = true;
        throw;
    }
    m_tableRefused = false;
    startWithTable(m_book.projectCount());
}

void WindowControl::afterShown()
{
    reconcileHistory();
    m_away.windowShown();
}

void WindowControl::reconcileHistory()
{
    if (!m_reconcileDue)
        return;
    m_reconcileDue = false;
    if (const auto notice = m_history.reconcile(m_book))
        m_view.showInformation("Taktomat", *notice);
}

// The settings go where inilesen puts them, in its order: the window's top
// and left edge, panzahl, the check mark of StayonTop. The window keeps its
// on-top style: only the command StayonTop changes that.
void WindowControl::applySettings(const Settings &settings)
{
    m_view.setWindowTop(settings.top);
    m_view.setWindowLeft(settings.left);
    m_book.setProjectCount(settings.count);
    m_view.setChecked(MenuItem::StayonTop, settings.onTop);
    m_away.takeSettings(settings);
}

Settings WindowControl::currentSettings() const
{
    Settings settings;
    settings.top = m_view.windowTop();
    settings.left = m_view.windowLeft();
    settings.count = m_book.projectCount();
    settings.onTop = m_view.isChecked(MenuItem::StayonTop);
    m_away.putInto(settings);
    m_place.putInto(settings);
    return settings;
}

void WindowControl::keepUnreadableTableAside()
{
    if (!m_keepTableAside)
        return;
    // A pipe, a device or an unreadable file has nothing to keep.
    std::optional<std::string> bytes;
    try {
        bytes = readRegularFile(gridPath());
    } catch (const TaktomatError &) {
    }
    if (bytes)
        AtomicFile::write(gridPath() + ".bak", *bytes);
    m_keepTableAside = false;
}

// --- the timing run and its journal ---

void WindowControl::showMonitor(const MonitorTexts &texts)
{
    const std::pair<Label, const std::optional<std::string> *> labels[] = {
        {Label::LPName, &texts.LPName},   {Label::bisher, &texts.bisher},
        {Label::Takte, &texts.Takte},     {Label::LSumRund, &texts.LSumRund},
        {Label::ActTime, &texts.ActTime}, {Label::SumTime, &texts.SumTime}};
    for (const auto &[label, text] : labels) {
        if (*text)
            m_view.setLabelText(label, **text);
    }
}

// Uhrzeit: the first five characters of the local time in the user's long
// time format ("09:05:12" -> "09:05"); it follows the clock only when shown.
void WindowControl::showClock()
{
    m_view.setLabelText(Label::Uhrzeit, m_view.clockText(m_clock.nowMs()).substr(0, 5));
}

// A start stops at its first failing step, and the steps before it stay done:
// a cell that is no number leaves the labels as they were; a work unit or
// step of 0 leaves the five labels of the project filled, no run going, the
// timer off and the panels as they were.
void WindowControl::startRun()
{
    showMonitor(m_book.takeProject(m_view.listSelectedIndex()));
    showMonitor(m_book.startRun(m_clock.now()));
    showClock();
    m_view.setTimerEnabled(true);
    showMode(m_view, ViewMode::ZeitnahmeStarten);
    m_journalWarned = false;
    journalRunningRun();
    m_away.runStarted();
}

// A tick with no run going (a timer left on) counts nothing and writes no
// journal.
void WindowControl::Timer1Timer()
{
    if (!m_book.runActive())
        return;
    m_away.beforeTick();
    const MonitorTexts texts = m_book.Timer1Timer(m_clock.now());
    showClock();
    showMonitor(texts);
    journalRunningRun();
    m_away.afterTick();
}

void WindowControl::writeJournal(const TimingRun &run)
{
    AtomicFile::write(journalPath(), runJournalBytes(run));
}

void WindowControl::journalRunningRun()
{
    try {
        writeJournal(*m_book.run());
        m_journalOwned = true;
    } catch (const TaktomatError &e) {
        // Timing goes on; the user learns once per run that a crash would
        // lose it.
        if (!m_journalWarned) {
            m_journalWarned = true;
            const std::string before =
                "Die laufende Zeitnahme ist nicht gegen Abst\xFCrze gesichert:\n";
            m_view.showInformation("Taktomat", before + journalPath() + ": " + e.message(),
                                   {before.size(), journalPath().size()});
        }
    }
}

void WindowControl::runChanged()
{
    if (m_book.runActive())
        journalRunningRun();
}

void WindowControl::completeHistory()
{
    if (!m_history.due().empty() || m_reconcileDue)
        savePoint(Booking::KeepRunning);
}

void WindowControl::correctionLinesDue(const std::vector<HistoryLine> &lines)
{
    m_history.correctionMade(lines);
    journalDueLines();
}

void WindowControl::absenceSettled(const AbsenceDecision &decision)
{
    m_history.absenceSettled(decision, HistoryKind::Run);
}

void WindowControl::appendHistory()
{
    const auto notice = m_history.write(m_book);
    dropDueJournal();
    if (notice)
        m_view.showInformation("Taktomat", *notice);
}

// The one save point, in this order:
//  0. a table file start-up could not open for access is loaded again; while
//     it cannot be, the save point writes nothing (requireTable);
//  1. the history brought in step with the table as start-up loaded it, if
//     the window has not been shown yet (afterShown);
//  2. BookRun: the timer stops and a running run is booked into its row and
//     ended, its history line due (an absence it holds taken out as "Nicht
//     zählen" takes it out). KeepRunning: the run goes on, and the table
//     keeps the minutes it started from, which is what the journal's
//     recovery expects after a crash; the session save takes an open
//     absence out and closes its question;
//  3. an unreadable table file kept aside as "gridsave.txt.bak";
//  4. the journal of the history's lines due, "taktomat.faellig";
//  5. the table file;
//  6. the history's lines due: only now that the table file holds what they
//     say (a table save that fails writes none of them; they wait); the
//     journal goes once they are in, and stays while they wait;
//  7. the settings file;
//  8. the run journal: written afresh while a run goes on, so it holds the
//     minutes counted so far; removed once the table holds the booking.
// A step that fails ends the save point there.
void WindowControl::savePoint(Booking booking)
{
    if (!m_started)
        return;
    requireTable();
    reconcileHistory();
    if (booking == Booking::BookRun) {
        m_view.setTimerEnabled(false);
        m_away.bookRunWithAbsence(); // a run that held one is booked and ended by now
        if (const std::optional<TimingRun> run = m_book.run()) {
            const TimingRun booked = runAtItsEnd(*run, m_clock.now(), m_away.rules());
            m_book.bookRun(booked);
            m_history.runBooked(booked, HistoryKind::Run);
        }
        m_away.runEnded();
    } else if (booking == Booking::SessionSave) {
        m_away.settleKeepingRun();
    }
    keepUnreadableTableAside();
    journalDueLines();
    datensichern(m_book.table(), m_book.projectCount(), gridPath());
    appendHistory();
    // Once this machine's file stands in the shared folder, it must be
    // there: missing later, the folder is unreachable.
    m_place.noteMade();
    followHistoryPlace();
    inischreiben(currentSettings(), iniPath());
    if (m_book.runActive()) {
        journalRunningRun();
    } else if (m_journalOwned) {
        discardFile(journalPath());
        m_journalOwned = false;
    }
}

void WindowControl::MEndeClick()
{
    try {
        shutdown();
    } catch (const TaktomatError &) {
        // A table never loaded holds nothing to lose: the closing says why
        // nothing was saved, and ends.
        if (!m_tableRefused)
            throw;
    }
    m_view.closeWindow();
}

bool WindowControl::FormClose()
{
    try {
        shutdown();
        return true;
    } catch (const TaktomatError &e) {
        // The run is booked in memory by now; ending the program would lose
        // it and every change since the last save, so the user decides.
        // A stray Enter keeps the window open: Cancel is the default.
        m_view.reportError(e.message(), e.path());
        // Nothing was loaded, so nothing can be lost.
        if (m_tableRefused)
            return true;
        return m_view.askOkCancel("Taktomat beenden",
                                  "Die Daten konnten nicht gespeichert werden.\n"
                                  "Taktomat trotzdem ohne Speichern beenden?",
                                  MainWindowView::DefaultAnswer::Cancel);
    }
}

// "Zeitnachweis…" reads the history: the save point that does not book comes
// first, so every line due is in the file.
bool WindowControl::prepareTimeSheet()
{
    // A table never loaded has no line due: the history is read as it is.
    if (m_tableRefused) {
        try {
            requireTable();
        } catch (const TaktomatError &) {
            return false;
        }
    }
    savePoint(Booking::KeepRunning);
    return m_book.runActive();
}
