// WindowControl's journal of the history's lines due, "taktomat.faellig"
// (duejournal.h): written before each table save that makes lines due,
// removed once they are in the history, and read at start-up.

#include "windowcontrol.h"

#include "atomicfile.h"
#include "duejournal.h"
#include "int32.h"
#include "numbertext.h"
#include "projectbook.h"
#include "regularfile.h"
#include "runjournal.h"
#include "taktomaterror.h"

#include <map>

std::string WindowControl::dueJournalPath() const
{
    return m_workFolder + "taktomat.faellig";
}

// Where an earlier version kept the lines of a correction alone; read once at
// start-up like the journal of lines due, then removed.
std::string WindowControl::oldCorrectionJournalPath() const
{
    return m_workFolder + "taktomat.korrektur";
}

void WindowControl::journalDueLines()
{
    const std::vector<HistoryLine> &due = m_history.due();
    if (due.empty() || due == m_journaled)
        return;
    try {
        AtomicFile::write(dueJournalPath(), dueJournalBytes(due));
        m_journaled = due;
    } catch (const TaktomatError &) {
        // Saving goes on without it: the lines go to the history right after
        // the table save, as they always did, and only a crash before that
        // would lose them. A journal of an earlier save point must not stay:
        // it lacks these lines, and a start would take the table as holding
        // fewer lines than it does.
        discardFile(dueJournalPath());
        m_journaled.clear();
    }
}

void WindowControl::dropDueJournal()
{
    if (!m_history.due().empty() || m_journaled.empty())
        return;
    discardFile(dueJournalPath());
    m_journaled.clear();
}

// The lines a journal kept, at start-up, after the table is loaded and
// before a crashed run is recovered:
// - the lines the table holds (linesTheTableHolds) are due, less those the
//   history already holds at its end (the kill came during or after the
//   append); the journal is written afresh with them alone;
// - the lines after them never reached the table (the kill came before its
//   save): they are gone, and a run journal that a correction among them
//   had shifted is shifted back, so the recovery finds the minutes the table
//   holds. A run among them is still in its run journal, which books it.
bool WindowControl::settleDueJournal()
{
    std::vector<HistoryLine> lines;
    for (const std::string &path : {oldCorrectionJournalPath(), dueJournalPath()}) {
        try {
            const std::vector<HistoryLine> more = readDueJournal(path);
            lines.insert(lines.end(), more.begin(), more.end());
        } catch (const TaktomatError &) {
            // Not a file of ours (a folder, a pipe) or one that cannot be
            // read: left where it is.
        }
    }
    if (lines.empty()) {
        discardFile(oldCorrectionJournalPath());
        discardFile(dueJournalPath());
        return false;
    }
    const std::size_t held = linesTheTableHolds(lines, m_book);
    shiftRunJournalBack(
        std::vector<HistoryLine>(lines.begin() + static_cast<std::ptrdiff_t>(held), lines.end()));
    lines.resize(held);
    m_history.linesWaited(lines);
    if (m_history.due().empty())
        discardFile(dueJournalPath());
    else
        journalDueLines();
    discardFile(oldCorrectionJournalPath());
    return !m_history.due().empty();
}

// Example: a run on row 1 from bisher 360; a correction takes 120 minutes off
// the row and shifts the run to bisher 240; the table save never happens, so
// the row still holds 360 and the run journal goes back to 360.
void WindowControl::shiftRunJournalBack(const std::vector<HistoryLine> &notSaved)
{
    std::map<std::int32_t, std::int64_t> shift;
    for (const HistoryLine &l : notSaved)
        if (isCorrectionKind(l.kind))
            shift[l.row] += l.booked();
    if (shift.empty())
        return;
    try {
        const auto bytes = readRegularFile(journalPath());
        std::optional<TimingRun> run = bytes ? parseRunJournal(*bytes) : std::nullopt;
        if (!run || !m_book.holdsProject(run->row))
            return;
        const auto found = shift.find(run->row);
        const std::int64_t by = found == shift.end() ? 0 : found->second;
        const std::int32_t minutes = m_book.rowMinutes(run->row);
        if (by == 0 || run->bisher != int32::clamp(minutes + by))
            return;
        writeJournal(run->shiftedBy(-by));
    } catch (const TaktomatError &) {
        // The run journal is recovered or kept aside as it is.
    }
}
