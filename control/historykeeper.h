#pragma once

#include "historyconversion.h"
#include "historyline.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Clock;
class ProjectBook;
struct AbsenceDecision;
struct TimingRun;
struct projekt;

// Keeps the run history "taktomat-verlauf.csv" in step with the table file.
// The control tells it each event that changes a project's minutes or its
// identity; the lines wait in memory until the table save that makes them
// true has succeeded, and then go to the file in one append.
//
// The history never stops timing or saving: a failed append is reported once
// per session, and its lines wait, in memory and in the journal of lines due
// the save point keeps (duejournal.h), until an append succeeds, in this
// session or a later one. An append cut short may have left some of them in
// the file: before the lines that waited go out, those the file already
// holds at its end are taken off, so none is written twice.
//
// At start-up reconcile() compares the history with the table: the history's
// booked minutes (nachher − vorher of every line) must add up, row by row, to
// each row's minutes. A history without lines gets one "Eröffnung" line per
// project; a row that disagrees (a crash fell between a table save and its
// lines) gets an "Abgleich" line; a row the table no longer has gets a
// "Löschung" line. Memory grows with the projects, not with the history.
class RowSums;

class HistoryKeeper
{
public:
    HistoryKeeper(const Clock &clock, std::string path);

    const std::string &path() const { return m_path; }
    // The history at another place from now on (a shared folder chosen or
    // left). mayMake: whether a missing file may be made there; where not,
    // a missing file counts as an unreachable folder and the lines wait.
    void moveTo(std::string path, bool mayMake);
    bool mayMake() const { return m_mayMake; }

    // A run booked into its row: "Zeitnahme" at a save point, ending now;
    // "Nachbuchung" at start-up from the run journal, ending at its last
    // tick. A run that booked nothing (its counter never reached 1) has no
    // line.
    void runBooked(const TimingRun &run, HistoryKind kind);
    // A decision on an absence (absence.h): where it was taken out, the part
    // of the run before it as a run line that books nothing (vorher =
    // nachher = bisher); where the run ends, its line as runBooked writes it,
    // from the return (or the start) to the decision's end, booking the
    // whole run. So the sheet shows the break on the day it fell on.
    void absenceSettled(const AbsenceDecision &decision, HistoryKind kind);
    // The lines of a correction of runs (runcorrection.h), due with the
    // table save that sets their row's minutes.
    void correctionMade(const std::vector<HistoryLine> &lines);
    // Lines that waited in the journal of lines due from an earlier session
    // and that the table as loaded holds, before any line of this session:
    // due, less those the file already holds at its end.
    void linesWaited(const std::vector<HistoryLine> &lines);
    // Project p was just entered into its row p.PNr as a new one.
    void projectNew(const projekt &p);
    // A project's values as a line gives them: a cell that holds no number
    // counts as 0.
    struct RowValues {
        std::string name;
        std::int32_t minutes = 0;
        std::int32_t taktRund = 0;
        std::int32_t sumRund = 0;
        bool operator==(const RowValues &o) const;
    };
    static RowValues rowOf(const ProjectBook &book, std::int32_t row);
    // "Änderung(en) übernehmen" just wrote `after` into its row after.PNr;
    // `before` is the row as it stood. No line when nothing changed.
    void projectChanged(const RowValues &before, const projekt &after);
    // Row `row` is about to be deleted.
    void projectDeleted(const ProjectBook &book, std::int32_t row);

    // Whether the history, or the lines due, already hold the run's line
    // (start-up asks this for a journal whose run the table file already
    // holds).
    bool holdsRun(const TimingRun &run) const;

    // Start-up, after the table is loaded and a crashed run recovered:
    // appends the lines that make the history add up to the table as saved
    // (when that fails, they wait in front of the lines due). First a
    // history a spreadsheet saved back is brought into the own form, and a
    // file that is no history is moved aside (historyconversion.h). Returns
    // the notice to show (Windows-1252) when either happened or failed.
    std::optional<std::string> reconcile(const ProjectBook &book);

    // After a table save succeeded: appends the lines due. Returns the
    // notice to show (Windows-1252) the first time an append fails in this
    // session; the lines then wait for the next write. While the history is
    // in a form lines cannot be appended to, the lines wait too: each write
    // tries to bring it into the own form first. A file saved over since the
    // last append (a spreadsheet that saved it as its own CSV while the
    // program ran) is judged again before the lines go into it, and
    // converted back first. A history out of order (historyorder.h) takes no
    // line at all; the notice says so once.
    std::optional<std::string> write(const ProjectBook &book);

    const std::vector<HistoryLine> &due() const { return m_due; }

    // A moment (seconds since 1970) in the user's local time, to the minute,
    // as the history dates its lines.
    LocalDateTime localTime(std::int64_t seconds) const;

private:
    static RowValues valuesOf(const projekt &p);
    void runLine(const TimingRun &run, HistoryKind kind, std::int64_t end);
    // A line of `kind` for `row` with its values, at `when` (Beginn = Ende).
    static HistoryLine line(HistoryKind kind, std::int32_t row, RowValues values,
                            const LocalDateTime &when);
    HistoryLine lineNow(HistoryKind kind, std::int32_t row, const RowValues &values) const;
    using LineSink = std::function<void(const HistoryLine &)>;
    // The lines that bring the history, followed by the lines due, to the
    // table, one by one. `read`: the history's rows as the file's check has
    // just read them, where it did; else it is read here.
    void mendingLines(const ProjectBook &book, const LineSink &sink,
                      const RowSums *read = nullptr) const;
    void queueMendingLines(const ProjectBook &book);
    // The lines due the file already holds at its end, taken off the front.
    void dropLinesTheFileHolds();
    // Brings the file into a form lines may be appended to, once and again
    // whenever it is no longer the file last appended to; sets m_blocked
    // while it is not. The notice for the user, UTF-8. With `read`, the lines
    // the check reads go into it, and `*readWhole` tells whether they are
    // the file's as it stays (checked and appendable as it was: not moved
    // aside, not converted, not left unread).
    std::optional<std::string> prepareFile(RowSums *read = nullptr, bool *readWhole = nullptr);
    // Whether the file is as the last append or check left it, headed by
    // the own header row.
    bool fileUnchanged() const;
    void rememberFile();
    std::optional<std::string> notice(const std::string &utf8);
    static constexpr std::size_t mendingPieceBytes = 256 * 1024;

    const Clock &m_clock;
    std::string m_path;
    std::vector<HistoryLine> m_due;
    bool m_warned = false;
    bool m_fileChecked = false;
    bool m_blocked = false; // a file in another form, or no history: no append
    bool m_mayMake = true;
    // The file must exist and does not: the shared folder is not reachable.
    // Then the lines wait, as they do for a file in another form.
    std::optional<std::string> checkReachable();
    // An append failed, or lines waited from an earlier session: the file's
    // end is compared with the lines due before the next append.
    bool m_checkFileEnd = false;
    // reconcile() could not read the history to work out its mending lines:
    // they are worked out before the next append instead.
    bool m_mendingDue = false;
    std::optional<HistoryFileState> m_lastState;
};
