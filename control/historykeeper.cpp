#include "historykeeper.h"

#include "absence.h"
#include "clock.h"
#include "duejournal.h"
#include "historyappender.h"
#include "historyfile.h"
#include "historyorder.h"
#include "historyreader.h"
#include "int32.h"
#include "numbertext.h"
#include "projectbook.h"
#include "projecttrail.h"
#include "regularfile.h"
#include "runkeys.h"
#include "taktomaterror.h"
#include "textcodec.h"
#include "timingrun.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{

// A cell that holds no number counts as 0 minutes: the history holds numbers
// only, and such a row books nothing.
std::int32_t numberIn(std::string_view cell)
{
    return tryStrToInt(cell).value_or(0);
}

// What the history says of one row: its booked minutes and its last values.
struct RowInHistory {
    std::string name;
    std::int64_t minutes = 0;
    std::int32_t taktRund = 0;
    std::int32_t sumRund = 0;
};

} // namespace

// What the history says of the table's rows: each line goes to its row's
// project as ProjectTrail follows it (a "Löschung" moves the later rows up;
// a row far past the others holds no row of the table, so it costs no memory
// for the rows between and no deletion line for each). Every line adds
// nachher − vorher to its project; a project that takes over a row from
// another one (a "Neu" on a row whose deletion never reached the history)
// starts from that row's minutes, since the history's sums are kept row by
// row: the lines of a row, whatever project they name, add up to its minutes.
class RowSums
{
public:
    void add(const HistoryLine &line)
    {
        anyLine = true;
        const ProjectId held =
            line.kind == HistoryKind::Deletion ? noProject : m_trail.projectAt(line.row);
        const ProjectId id = m_trail.add(line);
        if (id == noProject)
            return;
        if (id == m_projects.size())
            m_projects.push_back(held != noProject && held != id ? m_projects[held] : Sums());
        Sums &sums = m_projects[id];
        sums.minutes += line.booked();
        sums.taktRund = line.taktRund;
        sums.sumRund = line.sumRund;
    }

    // The rows the history has: the table's, and those it no longer has.
    std::int32_t rowCount() const { return m_trail.rowCount(); }
    // Row r's minutes, 0 for a row no line gave a project.
    std::int64_t minutes(std::int32_t r) const
    {
        const ProjectId id = m_trail.projectAt(r);
        return id == noProject ? 0 : m_projects[id].minutes;
    }
    // Row r's last values, for its "Löschung": its name, unit and step.
    RowInHistory values(std::int32_t r) const
    {
        const ProjectId id = m_trail.projectAt(r);
        if (id == noProject)
            return {};
        return {m_trail.projects()[id].newestName(), m_projects[id].minutes,
                m_projects[id].taktRund, m_projects[id].sumRund};
    }

    bool anyLine = false;

private:
    struct Sums {
        std::int64_t minutes = 0;
        std::int32_t taktRund = 0;
        std::int32_t sumRund = 0;
    };
    ProjectTrail m_trail{ProjectTrail::Names::NewestOnly};
    std::vector<Sums> m_projects; // by ProjectId
};

bool HistoryKeeper::RowValues::operator==(const RowValues &o) const
{
    return name == o.name && minutes == o.minutes && taktRund == o.taktRund && sumRund == o.sumRund;
}

HistoryKeeper::HistoryKeeper(const Clock &clock, std::string path)
    : m_clock(clock), m_path(std::move(path))
{
}

void HistoryKeeper::moveTo(std::string path, bool mayMake)
{
    m_path = std::move(path);
    m_mayMake = mayMake;
    m_fileChecked = false;
    m_blocked = false;
    m_lastState.reset();
}

std::optional<std::string> HistoryKeeper::checkReachable()
{
    if (m_mayMake || pathExists(m_path))
        return std::nullopt;
    m_fileChecked = true;
    m_blocked = true;
    auto text = notice("Der gemeinsame Ordner ist nicht erreichbar: " + m_path +
                       " fehlt.\nZeitnahme und Speichern gehen weiter; die Zeilen des Verlaufs "
                       "warten und werden geschrieben, sobald der Ordner wieder da ist.");
    m_warned = true;
    return text ? text : std::optional<std::string>(std::string());
}

LocalDateTime HistoryKeeper::localTime(std::int64_t seconds) const
{
    return localDateTime(m_clock, seconds);
}

HistoryKeeper::RowValues HistoryKeeper::rowOf(const ProjectBook &book, std::int32_t row)
{
    const auto &t = book.table();
    return {t.cell(Column::PName, row), numberIn(t.cellView(Column::PMinuten, row)),
            numberIn(t.cellView(Column::TaktRund, row)),
            numberIn(t.cellView(Column::SumRund, row))};
}

HistoryKeeper::RowValues HistoryKeeper::valuesOf(const projekt &p)
{
    return {p.PName, p.PMinuten, p.TaktRund, p.SumRund};
}

HistoryLine HistoryKeeper::lineNow(HistoryKind kind, std::int32_t row,
                                   const RowValues &values) const
{
    return line(kind, row, values, localTime(m_clock.now()));
}

HistoryLine HistoryKeeper::line(HistoryKind kind, std::int32_t row, RowValues values,
                                const LocalDateTime &when)
{
    HistoryLine l;
    l.begin = l.end = when;
    l.kind = kind;
    l.row = row;
    l.name = std::move(values.name);
    l.taktRund = values.taktRund;
    l.sumRund = values.sumRund;
    return l;
}

void HistoryKeeper::runBooked(const TimingRun &run, HistoryKind kind)
{
    runLine(run, kind, kind == HistoryKind::Run ? m_clock.now() : run.lastTick);
}

void HistoryKeeper::absenceSettled(const AbsenceDecision &decision, HistoryKind kind)
{
    const TimingRun &run = decision.run;
    if (decision.partBefore && run.minutesToBook()) {
        HistoryLine l = line(kind, run.row, {run.name, 0, run.TaktRund, run.SumRund},
                             localTime(decision.partBefore->begin));
        l.end = std::max(l.begin, localTime(decision.partBefore->end));
        l.counted = decision.partBefore->counted;
        l.before = l.after = run.bisher;
        l.note = run.note;
        m_due.push_back(std::move(l));
    }
    if (decision.ends)
        runLine(run, kind, decision.end);
}

void HistoryKeeper::runLine(const TimingRun &run, HistoryKind kind, std::int64_t end)
{
    const auto booked = run.minutesToBook();
    if (!booked)
        return;
    HistoryLine l;
    l.begin = localTime(run.startTime);
    // A clock set back during the run must not give an end before the
    // beginning: every reader would skip such a line.
    l.end = std::max(l.begin, localTime(end));
    l.kind = kind;
    l.row = run.row;
    l.name = run.name;
    // The parts before an absence taken out hold their own minutes.
    l.counted = run.countedSoFar();
    l.before = run.bisher;
    l.after = *booked;
    l.taktRund = run.TaktRund;
    l.sumRund = run.SumRund;
    l.note = run.note;
    m_due.push_back(std::move(l));
}

void HistoryKeeper::correctionMade(const std::vector<HistoryLine> &lines)
{
    m_due.insert(m_due.end(), lines.begin(), lines.end());
}

void HistoryKeeper::linesWaited(const std::vector<HistoryLine> &lines)
{
    m_due.insert(m_due.end(), lines.begin(), lines.end());
    m_checkFileEnd = true;
    // Before start-up compares the history with the table: a line counted
    // there as due and as written would be mended away.
    dropLinesTheFileHolds();
}

void HistoryKeeper::dropLinesTheFileHolds()
{
    if (!m_checkFileEnd)
        return;
    try {
        const std::size_t held = linesAtHistoryEnd(m_path, m_due);
        m_due.erase(m_due.begin(), m_due.begin() + static_cast<std::ptrdiff_t>(held));
        m_checkFileEnd = false;
    } catch (const TaktomatError &) {
        // A history that cannot be read (a folder, a pipe, a device in its
        // place) cannot take lines either: the append that follows reports
        // why, and the check comes again before the next one.
    }
}

void HistoryKeeper::projectNew(const projekt &p)
{
    HistoryLine l = lineNow(HistoryKind::New, p.PNr, valuesOf(p));
    l.after = p.PMinuten;
    m_due.push_back(std::move(l));
}

void HistoryKeeper::projectChanged(const RowValues &before, const projekt &after)
{
    const RowValues values = valuesOf(after);
    if (values == before)
        return;
    HistoryLine l = lineNow(HistoryKind::Change, after.PNr, values);
    l.before = before.minutes;
    l.after = values.minutes;
    m_due.push_back(std::move(l));
}

void HistoryKeeper::projectDeleted(const ProjectBook &book, std::int32_t row)
{
    const RowValues values = rowOf(book, row);
    HistoryLine l = lineNow(HistoryKind::Deletion, row, values);
    l.before = values.minutes;
    m_due.push_back(std::move(l));
}

bool HistoryKeeper::holdsRun(const TimingRun &run) const
{
    const LocalDateTime begin = localTime(run.startTime);
    for (const HistoryLine &l : m_due)
        if (isRunKind(l.kind) && l.row == run.row && l.begin == begin)
            return true;
    try {
        return historyHasRun(m_path, localTime(run.startTime), run.row);
    } catch (const TaktomatError &) {
        // An unreadable history cannot say; its line is written again rather
        // than lost.
        return false;
    }
}

// The lines that make the history, followed by the lines due, add up to the
// table row by row. The lines due at this moment never delete a row; a "Neu"
// among them adds the row after the others.
void HistoryKeeper::mendingLines(const ProjectBook &book, const LineSink &sink,
                                 const RowSums *read) const
{
    std::map<std::int32_t, std::int64_t> dueMinutes;
    std::int32_t added = 0;
    for (const HistoryLine &l : m_due) {
        dueMinutes[l.row] += l.booked();
        if (l.kind == HistoryKind::New)
            ++added;
    }
    const std::int32_t count = std::max(0, book.projectCount() - added);

    RowSums readHere;
    if (!read)
        readHistory(m_path, [&readHere](const HistoryLine &l, std::uint64_t) { readHere.add(l); });
    const RowSums &history = read ? *read : readHere;

    // One reading of the clock for all lines: a table of 100,000 projects
    // meeting a history for the first time gets as many opening lines.
    const LocalDateTime now = localTime(m_clock.now());
    // Rows the table no longer has (a crash fell between a deletion's save
    // and its line, or the table is another one), from the last one up, so
    // no row moves.
    for (std::int32_t r = history.rowCount(); r > count; --r) {
        const RowInHistory old = history.values(r);
        HistoryLine l =
            line(HistoryKind::Deletion, r, {old.name, 0, old.taktRund, old.sumRund}, now);
        l.before = int32::clamp(old.minutes);
        sink(l);
    }
    // One line filled row by row: a table's worth of lines costs no string
    // of its own for each.
    HistoryLine l =
        line(history.anyLine ? HistoryKind::Reconciliation : HistoryKind::Opening, 0, {}, now);
    const ProjectTable &t = book.table();
    for (std::int32_t r = 1; r <= count; ++r) {
        const std::int64_t has = history.minutes(r);
        const auto due = dueMinutes.find(r);
        const std::int64_t target =
            numberIn(t.cellView(Column::PMinuten, r)) - (due == dueMinutes.end() ? 0 : due->second);
        // A row in step needs no line; without any line in the file, only
        // a row the lines due already open (they waited from an earlier
        // session, with the mending lines of then) is in step.
        if ((history.anyLine || due != dueMinutes.end()) && has == target)
            continue;
        l.row = r;
        l.name.assign(t.cellView(Column::PName, r));
        l.taktRund = numberIn(t.cellView(Column::TaktRund, r));
        l.sumRund = numberIn(t.cellView(Column::SumRund, r));
        l.before = int32::clamp(has);
        l.after = int32::clamp(target);
        sink(l);
    }
}

std::optional<std::string> HistoryKeeper::notice(const std::string &utf8)
{
    if (m_warned)
        return std::nullopt;
    std::string text;
    utf8ToCp1252(utf8, text);
    return text;
}

bool HistoryKeeper::fileUnchanged() const
{
    const std::optional<HistoryFileState> now = historyFileState(m_path);
    return now && m_lastState && *now == *m_lastState && (!now->exists || now->ownHeader);
}

void HistoryKeeper::rememberFile()
{
    m_lastState = historyFileState(m_path);
}

// Once a session, again whenever the file is no longer the one last
// appended to, and before each write while it has failed: a file in another
// form is converted, a file that is no history moved aside; a history out of
// order, or one whose lines cannot be read under its own column names, is
// left as it is. Until the file takes lines, nothing is appended (m_blocked).
std::optional<std::string> HistoryKeeper::prepareFile(RowSums *read, bool *readWhole)
{
    if (readWhole)
        *readWhole = false;
    if (auto unreachable = checkReachable())
        return unreachable->empty() ? std::nullopt : unreachable;
    if (m_fileChecked && !m_blocked && fileUnchanged())
        return std::nullopt;
    m_fileChecked = true;
    const std::string keepsGoing =
        "\nZeitnahme und Speichern gehen weiter; Taktomat schreibt nichts in diese Datei, "
        "die Zeilen f\xC3\xBCr den Verlauf warten und werden geschrieben, sobald sie wieder "
        "in Taktomats Form ist.";
    HistoryFileCheck check;
    try {
        check = read ? checkHistoryFile(
                           m_path, [read](const HistoryLine &l, std::uint64_t) { read->add(l); })
                     : checkHistoryFile(m_path);
    } catch (const TaktomatError &) {
        // A history that cannot be read (a folder or a pipe of that name)
        // cannot be written either: the append reports it.
        check.appendable = true;
    }
    if (check.outOfOrder.line != 0) {
        // Neither converted nor appended to: the user's sort, or the
        // ".bak", brings it back, and then the lines go in.
        m_blocked = true;
        auto text = notice(outOfOrderText(check.outOfOrder, m_path) + keepsGoing);
        m_warned = true;
        return text;
    }
    if (check.unreadable && check.namesColumns) {
        // Its header names the history's columns: a history, never moved
        // aside, whatever its lines hold.
        m_blocked = true;
        auto text = notice("Der Verlauf " + m_path +
                           " hat die Spalten eines Taktomat-Verlaufs, aber mehr als die "
                           "H\xC3\xA4lfte der ersten 100 Zeilen l\xC3\xA4sst sich nicht lesen "
                           "(etwa Zeitangaben in einer unbekannten Form)." +
                           keepsGoing);
        m_warned = true;
        return text;
    }
    try {
        if (check.appendable) {
            m_blocked = false;
            rememberFile();
            if (readWhole)
                *readWhole = true;
            return std::nullopt;
        }
        if (check.unreadable) {
            const std::string aside = moveHistoryAside(m_path);
            m_blocked = false;
            rememberFile();
            return notice("Die Datei " + m_path +
                          " ist kein lesbarer Taktomat-Verlauf. Sie liegt jetzt unter " + aside +
                          "; ein neuer Verlauf beginnt mit den Minuten der Projekttabelle.");
        }
        const ConversionResult result = convertHistoryFile(m_path);
        m_blocked = false;
        rememberFile();
        std::string text = "Der Verlauf " + m_path +
                           " war von einem anderen Programm (etwa einer Tabellenkalkulation) "
                           "gespeichert und ist jetzt wieder in Taktomats eigener Form: " +
                           std::to_string(result.linesKept) +
                           (result.linesKept == 1 ? " Zeile" : " Zeilen") +
                           " \xC3\xBC"
                           "bernommen";
        if (result.linesDamaged > 0)
            text += ", " + std::to_string(result.linesDamaged) +
                    " besch\xC3\xA4"
                    "digte nicht";
        return notice(text + ". Die Datei, wie sie war, liegt unter " + result.backupPath + ".");
    } catch (const TaktomatError &e) {
        m_blocked = true;
        auto text =
            notice((check.unreadable ? "Die Datei " + m_path +
                                           " ist kein lesbarer Taktomat-Verlauf und kann nicht "
                                           "beiseitegelegt werden.\n"
                                     : std::string()) +
                   e.message() + keepsGoing);
        m_warned = true;
        return text;
    }
}

std::optional<std::string> HistoryKeeper::reconcile(const ProjectBook &book)
{
    // The check reads every line, and so does the comparison with the
    // table: one reading serves both where the file stays as it is.
    RowSums read;
    bool readWhole = false;
    std::optional<std::string> text = prepareFile(&read, &readWhole);
    // The lines wait; the mending lines are worked out once the file takes
    // lines again.
    if (m_blocked)
        return text;
    // Straight to the file, in pieces: the mending lines are true already
    // (they bring the history to the table as saved), and a table of 100,000
    // projects meeting the history for the first time is not held twice.
    try {
        HistoryAppender appender(m_path, mendingPieceBytes);
        mendingLines(
            book, [&appender](const HistoryLine &l) { appender.add(l); },
            readWhole ? &read : nullptr);
        appender.finish();
        rememberFile();
        return text;
    } catch (const TaktomatError &) {
        // Held instead, in front of the lines due, and tried again with
        // them at the next save. An append cut short may have left some of
        // them in the file.
        m_checkFileEnd = true;
    }
    queueMendingLines(book);
    return text;
}

void HistoryKeeper::queueMendingLines(const ProjectBook &book)
{
    try {
        std::vector<HistoryLine> lines;
        mendingLines(book, [&lines](const HistoryLine &l) { lines.push_back(l); });
        lines.insert(lines.end(), m_due.begin(), m_due.end());
        m_due = std::move(lines);
        m_mendingDue = false;
    } catch (const TaktomatError &) {
        // An unreadable history is reported when the first append fails;
        // the mending lines are worked out once it can be read.
        m_mendingDue = true;
    }
}

std::optional<std::string> HistoryKeeper::write(const ProjectBook &book)
{
    if (m_due.empty())
        return std::nullopt;
    std::optional<std::string> text;
    // Saved over since the last append (a spreadsheet that saved it as its
    // own CSV while the program ran): judged again before the lines go in.
    const bool resaved = m_fileChecked && !m_blocked && !fileUnchanged();
    if (!m_mayMake || !m_fileChecked || m_blocked || resaved) {
        const bool wasBlocked = m_blocked;
        text = prepareFile();
        if (m_blocked)
            return text;
        // Converted, begun anew or saved over since it was checked: what the
        // file holds now is compared with the table before the append.
        m_mendingDue = m_mendingDue || wasBlocked || resaved;
    }
    try {
        dropLinesTheFileHolds();
        // The mending lines go in front of the lines due, once the lines
        // due the file holds are known (they must not be counted twice).
        if (m_mendingDue && !m_checkFileEnd)
            queueMendingLines(book);
        if (!m_due.empty())
            HistoryFile(m_path).append(m_due);
        m_due.clear();
        m_checkFileEnd = false;
        rememberFile();
        return text;
    } catch (const TaktomatError &e) {
        // The lines wait, all of them: the next write takes off those an
        // append cut short has left in the file.
        m_checkFileEnd = true;
        if (m_warned)
            return text;
        m_warned = true;
        std::string text;
        utf8ToCp1252(
            e.message() +
                "\nZeitnahme und Speichern gehen weiter; die Zeilen f\xC3\xBCr den Verlauf "
                "warten und werden geschrieben, sobald die Datei wieder geschrieben "
                "werden kann.",
            text);
        return text;
    }
}
